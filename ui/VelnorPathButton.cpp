#include "ui/VelnorPathButton.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/UiScale.h"

VelnorPathButton::VelnorPathButton (const juce::Path& shapeToShow, int marginToUse, VelnorParameterFloat* uiScaleParameter)
    : juce::Button ({}), shape (shapeToShow), margin (marginToUse), uiScale (uiScaleParameter)
{
}

void VelnorPathButton::resized()
{
    const auto scale = UiScale::factor (uiScale);
    const auto p = static_cast<int> (static_cast<float> (margin) * scale);
    const auto innerWidth = getWidth() - 2 * p;
    const auto innerHeight = getHeight() - 2 * p;
    const auto shapeBounds = shape.getBounds();

    path = shape;

    // An empty shape or a button smaller than its margins keeps the shape as given.
    if (innerWidth > 0 && innerHeight > 0 && shapeBounds.getWidth() > 0.0f && shapeBounds.getHeight() > 0.0f)
        path.applyTransform (shape.getTransformToScaleToFit (juce::Rectangle<int> (p, p, innerWidth, innerHeight).toFloat(),
                                                             true, juce::Justification::centred));
}
