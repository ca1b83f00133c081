#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class VelnorParameterFloat;

// An editable text field whose font follows the UI scale. Scale changes may come from any
// thread; they only trigger an update that resizes the font on the message thread.
class VelnorTextEditor : public juce::TextEditor,
                         private juce::AudioProcessorParameter::Listener,
                         private juce::AsyncUpdater
{
public:
    explicit VelnorTextEditor (VelnorParameterFloat* uiScale);
    ~VelnorTextEditor() override;

    void lookAndFeelChanged() override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    void applyScaledFont();

    VelnorParameterFloat* uiScale = nullptr;
    const float fontHeight = 15.0f;
};
