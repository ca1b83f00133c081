#include "processor/VelnorParameterBool.h"

#include <cmath>

namespace
{
juce::NormalisableRange<float> makeSwitchRange()
{
    return { 0.0f, 1.0f, 1.0f };
}
} // namespace

VelnorParameterBool::VelnorParameterBool (const juce::ParameterID& parameterID,
                                          const juce::String& parameterName,
                                          bool defaultState)
    : VelnorParameter (parameterID, parameterName, {}, makeSwitchRange()),
      value (defaultState ? 1.0f : 0.0f),
      defaultValue (defaultState ? 1.0f : 0.0f)
{
}

void VelnorParameterBool::setValue (float newValue)
{
    // Stored as received so the host reads back what it wrote; NaN would read as neither.
    const float stored = std::isnan (newValue) ? 0.0f : newValue;
    value.store (stored, std::memory_order_relaxed);
    valueChanged (stored >= 0.5f);
}

juce::String VelnorParameterBool::textFromBool (bool state, int)
{
    return juce::translate (state ? "On" : "Off");
}

juce::String VelnorParameterBool::getText (float normalisedValue, int maximumLength) const
{
    return textFromBool (normalisedValue >= 0.5f, maximumLength);
}

std::optional<bool> VelnorParameterBool::boolFromText (const juce::String& text)
{
    const auto lower = text.toLowerCase();

    for (const char* word : { "on", "yes", "true" })
        if (lower == word)
            return true;

    for (const char* word : { "off", "no", "false" })
        if (lower == word)
            return false;

    if (const auto number = readLeadingInteger (text))
        return *number != 0;

    return std::nullopt;
}

float VelnorParameterBool::getValueForText (const juce::String& text) const
{
    // Unrecognised text leaves the switch as it is.
    if (const auto state = boolFromText (text))
        return *state ? 1.0f : 0.0f;

    return getValue();
}
