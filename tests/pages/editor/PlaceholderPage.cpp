#include "pages/editor/PlaceholderPage.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/VelnorColourIds.h"

namespace
{
float scaleOf (const VelnorParameterFloat* uiScale) noexcept
{
    return uiScale != nullptr ? uiScale->get() : 1.0f;
}

int scaled (float length, const VelnorParameterFloat* uiScale) noexcept
{
    return static_cast<int> (length * scaleOf (uiScale));
}
} // namespace

PlaceholderPage::PlaceholderPage (const juce::String& title, bool withPresetBar, int stripWidth, VelnorParameterFloat* scale)
    : presetBar (withPresetBar), strip (title, stripWidth, scale), uiScale (scale)
{
    setName (title);
}

PlaceholderPage::~PlaceholderPage() = default;

void PlaceholderPage::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::backgroundColourId));

    const auto bounds = getLocalBounds().reduced (scaled (5.0f, uiScale));
    g.setColour (findColour (VelnorColourIds::foregroundColourId));
    g.drawRect (bounds, 1);

    g.setColour (findColour (VelnorColourIds::textColourId));
    g.setFont (getLookAndFeel().getAlertWindowFont().withHeight (static_cast<float> (scaled (24.0f, uiScale))));
    g.drawText (getName(), bounds, juce::Justification::centred, false);
}

PlaceholderPage::Strip::Strip (juce::String text, int width, VelnorParameterFloat* scale)
    : caption (std::move (text)), preferredWidth (width), uiScale (scale)
{
}

void PlaceholderPage::Strip::paint (juce::Graphics& g)
{
    g.setColour (findColour (VelnorColourIds::textColourId).withMultipliedAlpha (0.5f));
    g.setFont (getLookAndFeel().getAlertWindowFont().withHeight (static_cast<float> (scaled (12.0f, uiScale))));
    g.drawText (caption, getLocalBounds().reduced (scaled (6.0f, uiScale), 0), juce::Justification::centredRight, true);
}
