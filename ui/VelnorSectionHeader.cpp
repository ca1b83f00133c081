#include "ui/VelnorSectionHeader.h"

VelnorSectionHeader::VelnorSectionHeader (const juce::String& name, const juce::String& text, VelnorParameterFloat* uiScaleParameter)
    : VelnorLabel (name, text, uiScaleParameter)
{
}

void VelnorSectionHeader::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = getHeight();
    // Measured and drawn in the label's own font, so the rule meets the title exactly.
    const auto headerFont = getFont();

    g.setColour (findColour (juce::Label::textColourId));
    g.drawLine (0.0f, static_cast<float> (h) / 2.0f, 12.0f, static_cast<float> (h) / 2.0f, 1.0f);

    const auto textWidth = headerFont.getStringWidthFloat (getText());
    g.setFont (headerFont);
    g.drawText (getText(), juce::Rectangle<float> (14.0f, 0.0f, textWidth, static_cast<float> (h)),
                juce::Justification::centred, true);

    const auto middle = static_cast<float> (h / 2);
    g.drawLine (textWidth + 16.0f, middle, w, middle, 1.0f);
}
