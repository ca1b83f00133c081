#include "pages/main/SectionButton.h"

#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

SectionButton::~SectionButton() = default;

juce::Path SectionButton::makeBrackets (float w, float h)
{
    const float wb = ControlDrawing::pixelCentre (w - 0.5f);
    const float hb = ControlDrawing::pixelCentre (h - 0.5f);
    juce::Path brackets;
    brackets.startNewSubPath (0.25f * w, 0.5f);
    brackets.lineTo (0.5f, 0.5f);
    brackets.lineTo (0.5f, hb);
    brackets.lineTo (0.25f * w, hb);
    brackets.startNewSubPath (0.75f * w, 0.5f);
    brackets.lineTo (wb, 0.5f);
    brackets.lineTo (wb, hb);
    brackets.lineTo (0.75f * w, hb);
    return brackets;
}

void SectionButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (findColour (VelnorColourIds::backgroundColourId));
    g.fillRect (getLocalBounds());

    g.setColour (findColour (VelnorColourIds::accentColourId).withAlpha (static_cast<juce::uint8> (0x80)));
    g.strokePath (makeBrackets (w, h), ControlDrawing::stroke (1.0f));

    if (getToggleState())
    {
        const float D = 0.35f * juce::jmin (w, h);
        g.setColour (findColour (juce::ToggleButton::textColourId));
        g.fillEllipse ((w - D) / 2.0f, (h - D) / 2.0f, D, D);
    }
}
