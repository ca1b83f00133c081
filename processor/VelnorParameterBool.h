#pragma once

#include "processor/VelnorParameter.h"

#include <atomic>

// A switch. The stored value is whatever the host set (normally 0 or 1); it counts as
// on from 0.5 upwards.
class VelnorParameterBool : public VelnorParameter
{
public:
    VelnorParameterBool (const juce::ParameterID& parameterID,
                         const juce::String& parameterName,
                         bool defaultState);

    // On at 0.5 or more; lock-free, safe on the audio thread.
    bool get() const noexcept { return value.load (std::memory_order_relaxed) >= 0.5f; }

    float getValue() const override { return value.load (std::memory_order_relaxed); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    void setDefaultValue (float newDefault) override { defaultValue = newDefault; }

    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }

    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    static juce::String textFromBool (bool state, int maximumLength);

    // "on"/"yes"/"true" and "off"/"no"/"false" in any case, else a leading integer
    // (non-zero is on); nothing when the text is neither.
    static std::optional<bool> boolFromText (const juce::String& text);

protected:
    virtual void valueChanged (bool /*newState*/) {}

private:
    std::atomic<float> value;
    float defaultValue;
};
