#include "pages/main/SectionLabel.h"

#include "ui/VelnorColourIds.h"
#include "ui/VelnorLookAndFeel.h"

#include <cmath>

SectionLabel::SectionLabel (VelnorParameterFloat* uiScaleParameter, const juce::String& name, const juce::String& text,
                            juce::AudioProcessorParameter* parameter)
    : VelnorLabel (name, text, uiScaleParameter),
      sectionParameter (parameter)
{
    if (sectionParameter != nullptr)
        sectionParameter->addListener (this);
}

SectionLabel::~SectionLabel()
{
    if (sectionParameter != nullptr)
        sectionParameter->removeListener (this);
    cancelPendingUpdate();
}

bool SectionLabel::isActive() const
{
    return sectionParameter == nullptr || sectionParameter->getValue() >= 0.5f;
}

void SectionLabel::lookAndFeelChanged()
{
    VelnorLabel::lookAndFeelChanged();

    if (dynamic_cast<VelnorLookAndFeel*> (&getLookAndFeel()) != nullptr)
    {
        setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        setColour (juce::Label::textColourId, getLookAndFeel().findColour (VelnorColourIds::backgroundColourId));
    }
}

juce::ColourGradient SectionLabel::makeBand (juce::Colour accent, int w, int tw, bool active)
{
    const auto edge = accent.withAlpha (static_cast<juce::uint8> (0x80));
    juce::ColourGradient band (edge, 0.0f, 0.0f, edge, static_cast<float> (w), 0.0f, false);

    if (active && w > 0)
    {
        const auto lit = accent.withAlpha (static_cast<juce::uint8> (0xCC));
        const auto dw = static_cast<double> (w);
        band.addColour (juce::jlimit (0.0, 1.0, (dw - tw) / (2.0 * dw)), lit);
        band.addColour (juce::jlimit (0.0, 1.0, (dw + tw) / (2.0 * dw)), lit);
    }

    return band;
}

void SectionLabel::paint (juce::Graphics& g)
{
    const int tw = static_cast<int> (std::ceil (getFont().getStringWidthFloat (getText())));
    g.setGradientFill (makeBand (findColour (VelnorColourIds::accentColourId), getWidth(), tw, isActive()));
    g.fillRect (0, 0, getWidth(), getHeight());
    VelnorLabel::paint (g);
}

void SectionLabel::parameterValueChanged (int, float)
{
    triggerAsyncUpdate();
}

void SectionLabel::handleAsyncUpdate()
{
    repaint();
}
