#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A one-pixel vertical divider in the foreground colour moved towards the background by `shade`.
class VerticalLine : public juce::Component
{
public:
    VerticalLine() = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    float shade = 0.5f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalLine)
};
