#include "ui/VelnorResizableCornerComponent.h"

#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

VelnorResizableCornerComponent::VelnorResizableCornerComponent (juce::Component* componentToResize,
                                                                juce::ComponentBoundsConstrainer* sizeLimits)
    : juce::ResizableCornerComponent (componentToResize, sizeLimits)
{
}

juce::Path VelnorResizableCornerComponent::createGripPath (int w, int h)
{
    juce::Path path;
    const auto m = juce::jmin (w, h);

    if (m < 5)
        return path;

    const auto fw = static_cast<float> (w);
    const auto fh = static_cast<float> (h);

    for (int i = 0; i < m / 5; ++i)
    {
        const auto offset = static_cast<float> (5 * i);
        path.startNewSubPath (fw + 0.5f, fh - offset + 0.5f);
        path.lineTo (fw - offset + 0.5f, fh + 0.5f);
    }

    return path;
}

void VelnorResizableCornerComponent::paint (juce::Graphics& g)
{
    const auto path = createGripPath (getWidth(), getHeight());

    if (path.isEmpty())
        return;

    g.setColour (findColour (VelnorColourIds::accentColourId));
    g.strokePath (path, ControlDrawing::stroke (1.0f));
}
