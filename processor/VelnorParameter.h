#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Editor-facing extras every plug-in parameter carries: display name and unit label,
// highlight state and MIDI-controller state. Written and read on the message thread.
struct VelnorParameterExtender
{
    VelnorParameterExtender (const juce::String& parameterName, const juce::String& parameterLabel)
        : name (parameterName), label (parameterLabel) {}

    juce::Colour highlightColour { 0x00ffffffu };
    juce::String name;
    juce::String label;
    int midiController = -1;
    bool learning = false;
    bool highlighted = false;

    // " [CC# n]" when a controller is assigned, then "*" while learning; else empty.
    juce::String getMidiControllerSuffix() const;
};

// Common base of every plug-in parameter: a ranged framework parameter plus the extender.
// `legacyRange` is the linear range older saved states were normalised against.
class VelnorParameter : public juce::RangedAudioParameter,
                        public VelnorParameterExtender
{
public:
    // The extender's fields, not the framework's constant copies.
    using VelnorParameterExtender::name;
    using VelnorParameterExtender::label;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    const juce::NormalisableRange<float>& getLegacyRange() const noexcept { return legacyRange; }

    juce::String getName (int maximumLength) const override;
    juce::String getLabel() const override { return label; }

    virtual void setDefaultValue (float normalisedValue) = 0;

    // A complete host-visible edit: gesture begin, set, notify, gesture end.
    // Message thread only, and only once the parameter belongs to a processor.
    virtual void setValueWithGesture (float normalisedValue);

protected:
    VelnorParameter (const juce::ParameterID& parameterID,
                     const juce::String& parameterName,
                     const juce::String& parameterLabel,
                     const juce::NormalisableRange<float>& parameterRange);

    // The leading decimal number of a text (white space, sign, digits, point, exponent);
    // nothing when the text does not start with a number or reads as NaN.
    static std::optional<double> readLeadingNumber (const juce::String& text);

    // The leading decimal integer (white space and a sign allowed); nothing without digits.
    static std::optional<long long> readLeadingInteger (const juce::String& text);

    juce::NormalisableRange<float> range;
    juce::NormalisableRange<float> legacyRange;
};
