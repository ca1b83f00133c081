#include "ui/VelnorExitButton.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/ControlDrawing.h"
#include "ui/UiScale.h"

VelnorExitButton::VelnorExitButton (int insetInLineWidthsToUse, VelnorParameterFloat* uiScaleParameter)
    : juce::Button ("EXIT"), insetInLineWidths (insetInLineWidthsToUse), uiScale (uiScaleParameter)
{
}

juce::Rectangle<int> VelnorExitButton::getCrossSquare() const
{
    const auto lineUnit = 2.0f * UiScale::factor (uiScale);
    const auto inset = static_cast<float> (insetInLineWidths) * lineUnit;
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = static_cast<int> (static_cast<float> (juce::jmin (w, h)) - inset);
    return juce::Rectangle<int>::leftTopRightBottom ((w - s) / 2, (h - s) / 2, (w + s) / 2, (h + s) / 2);
}

void VelnorExitButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto square = getCrossSquare().toFloat();
    juce::Path cross;
    cross.startNewSubPath (square.getBottomLeft());
    cross.lineTo (square.getTopRight());
    cross.startNewSubPath (square.getBottomRight());
    cross.lineTo (square.getTopLeft());

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.strokePath (cross, ControlDrawing::stroke (shouldDrawButtonAsHighlighted ? 1.5f : 1.0f));
}
