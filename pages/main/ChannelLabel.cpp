#include "pages/main/ChannelLabel.h"

#include "ui/VelnorColourIds.h"

ChannelLabel::~ChannelLabel() = default;

void ChannelLabel::paint (juce::Graphics& g)
{
    VelnorLabel::paint (g);

    const auto w = static_cast<float> (getWidth());
    const auto y = static_cast<float> (getHeight()) / 2.0f;
    const float tw = getFont().getStringWidthFloat (getText());

    g.setColour (findColour (VelnorColourIds::textColourId).withAlpha (static_cast<juce::uint8> (0xBF)));
    g.drawLine (3.0f, y, (w - tw) / 2.0f - 3.0f, y, 1.0f);
    g.drawLine ((w + tw) / 2.0f + 3.0f, y, w - 3.0f, y, 1.0f);
}
