#pragma once

#include "processor/VelnorParameter.h"

#include <atomic>

// A continuous parameter kept as a plain value in its own unit (Hz, dB, %), with an
// optional skew (symmetric about the middle if asked). Host values are normalised 0..1.
class VelnorParameterFloat : public VelnorParameter
{
public:
    VelnorParameterFloat (const juce::ParameterID& parameterID,
                          const juce::String& parameterName,
                          float minValue,
                          float maxValue,
                          float defaultPlainValue,
                          const juce::String& parameterLabel = {},
                          float skew = 1.0f,
                          bool symmetricSkew = false);

    // The current plain value; lock-free, safe on the audio thread.
    float get() const noexcept { return value.load (std::memory_order_relaxed); }
    float getDefaultPlainValue() const noexcept { return defaultValue; }

    float getValue() const override;
    void setValue (float normalisedValue) override;
    float getDefaultValue() const override;
    void setDefaultValue (float normalisedValue) override;

    int getNumSteps() const override;
    bool isDiscrete() const override { return false; }
    bool isBoolean() const override { return false; }

    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    // Sets a plain value and tells the host, without a gesture. Nothing happens when the
    // value is unchanged or NaN. Message thread (widgets, editor resizing).
    void setPlainValueNotifyingHost (float plainValue);

    // The value text widgets show: the number with `numberOfDecimals` digits (rounded half
    // up), cut to `maximumLength` characters when that is positive, then the label if asked.
    // A negative number of decimals gives the label alone.
    virtual juce::String getDisplayText (float normalisedValue, int maximumLength,
                                         int numberOfDecimals, bool withLabel) const;

    float convertToNormalised (float plainValue) const noexcept;
    float convertFromNormalised (float normalisedValue) const noexcept;

    // The leading number of a text, narrowed to float; nothing when there is none.
    static std::optional<float> valueFromText (const juce::String& text);

protected:
    // Called by setValue with the new plain value, on the caller's thread.
    virtual void valueChanged (float /*newPlainValue*/) {}

    void storePlainValue (float plainValue) noexcept { value.store (plainValue, std::memory_order_relaxed); }

private:
    std::atomic<float> value;
    float defaultValue;
};
