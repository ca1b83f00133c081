#include "ui/VelnorComboBoxLabel.h"

#include <cmath>

VelnorComboBoxLabel::VelnorComboBoxLabel (VelnorParameterFloat* scale)
    : VelnorLabel ({}, {}, scale)
{
}

int VelnorComboBoxLabel::getTextInset (int w, int h, int textWidth) noexcept
{
    const auto inset = juce::jmin (w - textWidth, h - 3);
    return inset < 4 ? 3 : inset;
}

void VelnorComboBoxLabel::paint (juce::Graphics& g)
{
    const auto labelFont = getLookAndFeel().getLabelFont (*this);
    const auto text = getText();
    const auto textWidth = static_cast<int> (std::ceil (getFont().getStringWidthFloat (text)));
    const auto w = getWidth();
    const auto h = getHeight();
    const auto inset = getTextInset (w, h, textWidth);

    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (labelFont);
    g.drawFittedText (text, { inset, 0, w - inset, h }, juce::Justification::centred,
                      juce::jmax (1, static_cast<int> (static_cast<float> (h) / labelFont.getHeight())), getMinimumHorizontalScale());
}
