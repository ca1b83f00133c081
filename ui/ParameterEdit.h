#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <initializer_list>

// The one way editor controls write a parameter. Every user edit reaches the host inside a
// begin/end gesture, so hosts record it as automation: either a gesture a `ParameterGesture`
// holds open for a press-to-release drag, or one of the edit's own. Message thread only.
namespace ParameterEdit
{
// Sets the normalised value and notifies the listeners (the host among them). The caller
// holds a gesture open on the parameter.
void write (juce::AudioProcessorParameter& parameter, float normalisedValue);

// One complete edit: gesture begin, write, gesture end.
void writeInGesture (juce::AudioProcessorParameter& parameter, float normalisedValue);

// One complete edit to the parameter's default value.
void resetToDefault (juce::AudioProcessorParameter& parameter);
}

// Holds a host gesture open on a few parameters from a press to its release; ends whatever
// is still open when it goes away, so a control deleted mid-drag leaves no gesture dangling.
class ParameterGesture
{
public:
    static constexpr size_t maximumParameters = 4;

    ParameterGesture() = default;
    ~ParameterGesture() { end(); }

    // Ends any open gesture first; null entries are skipped. Begins in the order given.
    void begin (std::initializer_list<juce::AudioProcessorParameter*> parameters);

    // Ends the open gestures in the order they began; nothing when none is open.
    void end();

    bool isOpen() const noexcept { return count > 0; }
    bool holds (const juce::AudioProcessorParameter* parameter) const noexcept;

private:
    std::array<juce::AudioProcessorParameter*, maximumParameters> open {};
    size_t count = 0;

    JUCE_DECLARE_NON_COPYABLE (ParameterGesture)
};
