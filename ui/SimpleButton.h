#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VelnorParameterFloat;

// A text button framed by four corner brackets, drawn the same in every state. Serves the
// preset installation problem overlay.
class SimpleButton : public juce::Button
{
public:
    SimpleButton (const juce::String& buttonText, VelnorParameterFloat* uiScale);
    ~SimpleButton() override = default;

    void lookAndFeelChanged() override {}
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    VelnorParameterFloat* uiScale = nullptr;    // null means a scale of 1
    float fontHeight = 14.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleButton)
};
