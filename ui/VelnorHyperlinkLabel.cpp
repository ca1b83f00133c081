#include "ui/VelnorHyperlinkLabel.h"

#include "ui/VelnorColourIds.h"

VelnorHyperlinkLabel::VelnorHyperlinkLabel (const juce::URL& address, const juce::String& labelName,
                                            const juce::String& caption, VelnorParameterFloat* scale)
    : VelnorLabel (labelName, caption, scale), url (address)
{
    setInterceptsMouseClicks (true, false);
}

void VelnorHyperlinkLabel::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void VelnorHyperlinkLabel::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void VelnorHyperlinkLabel::mouseDown (const juce::MouseEvent&)
{
    if (isWebAddress (url))
        openUrl (url);
}

bool VelnorHyperlinkLabel::isWebAddress (const juce::URL& address)
{
    // Addresses come from preset files: never hand the system opener a file or app scheme.
    const auto text = address.toString (true).trim().toLowerCase();
    return text.startsWith ("http://") || text.startsWith ("https://");
}

void VelnorHyperlinkLabel::openUrl (const juce::URL& address)
{
    address.launchInDefaultBrowser();
}

void VelnorHyperlinkLabel::paint (juce::Graphics& g)
{
    const auto address = url.toString (true);
    const bool live = address.isNotEmpty() && isEnabled();

    auto captionFont = getLookAndFeel().getLabelFont (*this);
    if (live)
        captionFont.setUnderline (true);

    auto colour = findColour (juce::Label::textColourId);
    if (live && hovered)
        colour = findColour (VelnorColourIds::accentColourId);
    else
        colour = colour.withAlpha (static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (colour.getAlpha() * getAlphaFactor()))));

    paintCaption (g, address, captionFont, colour);
}
