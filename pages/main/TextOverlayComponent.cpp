#include "pages/main/TextOverlayComponent.h"

#include "ui/VelnorColourIds.h"

TextOverlayComponent::TextOverlayComponent (const juce::String& overlayText) : text (overlayText) {}

TextOverlayComponent::~TextOverlayComponent() = default;

void TextOverlayComponent::lookAndFeelChanged()
{
    repaint();
}

void TextOverlayComponent::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    const int a = alpha <= 0.0f ? 0 : (alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f));
    g.setColour (lf.findColour (VelnorColourIds::backgroundColourId).withAlpha (static_cast<juce::uint8> (a)));
    g.fillAll();

    g.setColour (lf.findColour (VelnorColourIds::foregroundColourId));
    g.setFont (lf.getAlertWindowFont().withHeight (40.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}
