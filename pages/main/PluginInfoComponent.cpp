#include "pages/main/PluginInfoComponent.h"

#include "processor/VelnorAudioProcessor.h"
#include "ui/VelnorColourIds.h"

PluginInfoComponent::PluginInfoComponent (const void* svgData, int svgSize, juce::Colour colourToReplace)
    : lastColour (colourToReplace)
{
    if (svgData != nullptr && svgSize > 0)
        drawable = juce::Drawable::createFromImageData (svgData, static_cast<size_t> (svgSize));

    setTooltip (makeTooltip());
}

PluginInfoComponent::~PluginInfoComponent() = default;

juce::String PluginInfoComponent::makeTooltip()
{
    return juce::String ("Orbisk") + " version " + VelnorAudioProcessor::getPluginVersion() + " Intel";
}

void PluginInfoComponent::paint (juce::Graphics& g)
{
    if (drawable == nullptr)
        return;

    const auto ink = findColour (VelnorColourIds::foregroundColourId);
    if (drawable->replaceColour (lastColour, ink))
        lastColour = ink;

    drawable->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void PluginInfoComponent::resized()
{
    repaint();
}
