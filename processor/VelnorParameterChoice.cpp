#include "processor/VelnorParameterChoice.h"

#include <cmath>

namespace
{
float clampToRange (float v, float start, float end)
{
    return juce::jlimit (start, end, v);
}

juce::NormalisableRange<float> makeItemRange (int numItems)
{
    const auto last = (float) juce::jmax (0, numItems - 1);

    juce::NormalisableRange<float> r { 0.0f, last,
             [] (float start, float end, float normalised)
             {
                 return clampToRange (start + (end - start) * normalised, start, end);
             },
             [] (float start, float end, float plain)
             {
                 const float p = juce::jlimit (0.0f, 1.0f, (plain - start) / (end - start));
                 return p >= 0.0f ? p : 0.0f;
             },
             [] (float start, float end, float plain)
             {
                 // Nearest item, ties to even (the default floating-point rounding mode).
                 return std::nearbyint (clampToRange (plain, start, end));
             } };
    r.interval = 1.0f;
    return r;
}
} // namespace

VelnorParameterChoice::VelnorParameterChoice (const juce::ParameterID& parameterID,
                                              const juce::String& parameterName,
                                              const juce::StringArray& items,
                                              int defaultIndex)
    : VelnorParameter (parameterID, parameterName, {}, makeItemRange (items.size())),
      choices (items),
      value ((float) defaultIndex),
      defaultValue (0.0f)
{
    defaultValue = convertTo0to1 ((float) defaultIndex);
}

int VelnorParameterChoice::getIndex() const noexcept
{
    return (int) std::nearbyint (value.load (std::memory_order_relaxed));
}

float VelnorParameterChoice::getValue() const
{
    return convertTo0to1 (value.load (std::memory_order_relaxed));
}

void VelnorParameterChoice::setValue (float normalisedValue)
{
    const float index = convertFrom0to1 (std::isnan (normalisedValue) ? 0.0f : normalisedValue);
    value.store (index, std::memory_order_relaxed);
    valueChanged ((int) std::nearbyint (index));
}

juce::String VelnorParameterChoice::textFromIndex (int index, int) const
{
    return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String();
}

juce::String VelnorParameterChoice::getText (float normalisedValue, int maximumLength) const
{
    if (std::isnan (normalisedValue))
        return {};

    return textFromIndex ((int) convertFrom0to1 (normalisedValue), maximumLength);
}

int VelnorParameterChoice::indexFromText (const juce::String& text) const
{
    return choices.indexOf (text, false);
}

float VelnorParameterChoice::getValueForText (const juce::String& text) const
{
    // Text that names no item leaves the choice as it is.
    const int index = indexFromText (text);

    if (index < 0)
        return getValue();

    return convertTo0to1 ((float) index);
}
