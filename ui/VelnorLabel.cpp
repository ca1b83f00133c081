#include "ui/VelnorLabel.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/UiScale.h"

namespace
{
juce::Colour withAlphaFactor (juce::Colour colour, float factor)
{
    const auto alpha = juce::jmin (255, juce::roundToInt (colour.getAlpha() * factor));
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}
} // namespace

VelnorLabel::VelnorLabel (const juce::String& labelName, const juce::String& caption, VelnorParameterFloat* scale)
    : juce::Label (labelName, caption), uiScale (scale)
{
    setJustificationType (juce::Justification::centred);
    setEditable (false, false, false);
    setInterceptsMouseClicks (false, false);
    setBorderSize ({ 0, 0, 0, 0 });
    setBufferedToImage (true);
}

VelnorLabel::~VelnorLabel()
{
    // Owners may assign a look and feel that dies with them.
    setLookAndFeel (nullptr);
}

float VelnorLabel::getScaleFactor() const noexcept
{
    return UiScale::factor (uiScale);
}

float VelnorLabel::getAlphaFactor() const
{
    return isEnabled() ? 1.0f : 0.5f;
}

void VelnorLabel::setFontHeight (float height)
{
    fontHeight = height;
    setFont (getFont().withHeight (height * getScaleFactor()));
}

void VelnorLabel::resized()
{
    if (auto* openEditor = getCurrentTextEditor())
        openEditor->setBounds (getLocalBounds());

    if (uiScale != nullptr)
        setFont (getFont().withHeight (fontHeight * uiScale->get()));
}

void VelnorLabel::paint (juce::Graphics& g)
{
    const auto factor = getAlphaFactor();
    paintCaption (g, getText(), getLookAndFeel().getLabelFont (*this),
                  withAlphaFactor (findColour (juce::Label::textColourId), factor));
}

void VelnorLabel::paintCaption (juce::Graphics& g, const juce::String& caption, const juce::Font& captionFont, juce::Colour textColour)
{
    const auto factor = getAlphaFactor();
    g.fillAll (findColour (juce::Label::backgroundColourId));

    if (isBeingEdited())
    {
        if (isEnabled())
            g.setColour (findColour (juce::Label::outlineColourId));
    }
    else
    {
        g.setFont (captionFont);
        g.setColour (textColour);
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        const auto maxLines = juce::jmax (1, static_cast<int> (static_cast<float> (area.getHeight()) / captionFont.getHeight()));
        g.drawFittedText (caption, area, getJustificationType(), maxLines, getMinimumHorizontalScale());
        g.setColour (withAlphaFactor (findColour (juce::Label::outlineColourId), factor));
    }

    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}
