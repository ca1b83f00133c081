#include "pages/main/HighlightFrame.h"

#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

namespace HighlightFrame
{
std::array<float, 4> dashPattern (float L, float d)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    const float f = L / 16.0f;

    if (d < pi)
        return { d * f / pi, f, f - d * f / pi, 0.0f };

    return { 0.0f, (d - pi) * f / pi, f, f - (d - pi) * f / pi };
}

void paint (juce::Graphics& g, juce::Component& owner, float phase)
{
    juce::Path frame;
    frame.addRectangle (0.0f, 0.0f, static_cast<float> (owner.getWidth()), static_cast<float> (owner.getHeight()));
    const float L = frame.getLength();
    if (! (L > 0.0f))
        return;

    const auto pattern = dashPattern (L, phase);
    juce::Path dashed;
    ControlDrawing::stroke (2.0f)
        .createDashedStroke (dashed, frame, pattern.data(), 4);

    g.setColour (owner.findColour (VelnorColourIds::accentColourId).withAlpha (static_cast<juce::uint8> (0xBF)));
    g.fillPath (dashed);
}

float advance (float phase)
{
    return std::fmod (phase + juce::MathConstants<float>::twoPi / 25.0f, juce::MathConstants<float>::twoPi);
}
} // namespace HighlightFrame
