#pragma once

#include "processor/VelnorParameter.h"

#include <atomic>

// A list of named items; the value is the item index, normalised over the list.
class VelnorParameterChoice : public VelnorParameter
{
public:
    VelnorParameterChoice (const juce::ParameterID& parameterID,
                           const juce::String& parameterName,
                           const juce::StringArray& items,
                           int defaultIndex);

    // The current item index (nearest integer, ties to even); lock-free, audio-thread safe.
    int getIndex() const noexcept;

    float getValue() const override;
    void setValue (float normalisedValue) override;
    float getDefaultValue() const override { return defaultValue; }
    void setDefaultValue (float normalisedValue) override { defaultValue = normalisedValue; }

    int getNumSteps() const override { return choices.size(); }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return false; }

    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    juce::String textFromIndex (int index, int maximumLength) const;

    // Index of the first item equal to the text (exact, case-sensitive), else -1.
    int indexFromText (const juce::String& text) const;

    const juce::StringArray choices;

protected:
    virtual void valueChanged (int /*newIndex*/) {}

private:
    std::atomic<float> value;
    float defaultValue;
};
