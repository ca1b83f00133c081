#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A logo drawn from SVG data, its ink recoloured to the scheme's strong foreground at every
// paint; the tooltip names the product and version. Data that does not parse draws nothing.
class PluginInfoComponent : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    PluginInfoComponent (const void* svgData, int svgSize, juce::Colour colourToReplace);
    ~PluginInfoComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static juce::String makeTooltip();

    std::unique_ptr<juce::Drawable> drawable;
    juce::Colour lastColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginInfoComponent)
};
