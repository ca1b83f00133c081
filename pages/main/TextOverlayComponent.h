#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A translucent cover over a switched-off section (no text) or the whole bypassed page
// ("BYPASSED"); it takes the mouse, so the controls under it are seen but not used.
class TextOverlayComponent : public juce::Component
{
public:
    explicit TextOverlayComponent (const juce::String& text);
    ~TextOverlayComponent() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    juce::String text;
    float alpha = 0.5f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextOverlayComponent)
};
