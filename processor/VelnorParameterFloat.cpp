#include "processor/VelnorParameterFloat.h"

#include <cmath>
#include <limits>

namespace
{
juce::NormalisableRange<float> makeLinearRange (float minValue, float maxValue)
{
    juce::NormalisableRange<float> r;
    r.start = minValue;
    r.end = std::max (minValue, maxValue);
    r.interval = 0.0f;
    r.skew = 1.0f;
    r.symmetricSkew = false;
    return r;
}
} // namespace

VelnorParameterFloat::VelnorParameterFloat (const juce::ParameterID& parameterID,
                                            const juce::String& parameterName,
                                            float minValue,
                                            float maxValue,
                                            float defaultPlainValue,
                                            const juce::String& parameterLabel,
                                            float skew,
                                            bool symmetricSkew)
    : VelnorParameter (parameterID, parameterName, parameterLabel, makeLinearRange (minValue, maxValue)),
      value (defaultPlainValue),
      defaultValue (defaultPlainValue)
{
    // Only the live range is skewed; legacy states were stored against the linear one.
    jassert (skew > 0.0f);
    range.skew = skew > 0.0f ? skew : 1.0f;
    range.symmetricSkew = symmetricSkew;
}

float VelnorParameterFloat::convertToNormalised (float plainValue) const noexcept
{
    float p = (plainValue - range.start) / (range.end - range.start);

    if (! (p >= 0.0f))
        p = 0.0f;
    else if (p > 1.0f)
        p = 1.0f;

    const float k = range.skew;

    if (k == 1.0f)
        return p;

    if (! range.symmetricSkew)
        return std::pow (p, k);

    const float d = 2.0f * p - 1.0f;
    const float sign = d < 0.0f ? -1.0f : (d > 0.0f ? 1.0f : 0.0f);
    return 0.5f + 0.5f * sign * std::pow (std::abs (d), k);
}

float VelnorParameterFloat::convertFromNormalised (float normalisedValue) const noexcept
{
    float p = normalisedValue;

    if (! (p >= 0.0f))
        p = 0.0f;
    else if (p > 1.0f)
        p = 1.0f;

    const float k = range.skew;
    const float s = range.start;
    const float e = range.end;

    if (! range.symmetricSkew)
    {
        if (k != 1.0f && p > 0.0f)
            p = std::exp (std::log (p) / k);

        return s + (e - s) * p;
    }

    float d = 2.0f * p - 1.0f;

    if (k != 1.0f && d != 0.0f)
        d = (d < 0.0f ? -1.0f : 1.0f) * std::exp (std::log (std::abs (d)) / k);

    return s + (e - s) * (0.5f * d + 0.5f);
}

float VelnorParameterFloat::getValue() const
{
    return convertToNormalised (get());
}

void VelnorParameterFloat::setValue (float normalisedValue)
{
    const float plain = convertFromNormalised (normalisedValue);
    storePlainValue (plain);
    valueChanged (plain);
}

float VelnorParameterFloat::getDefaultValue() const
{
    return convertToNormalised (defaultValue);
}

void VelnorParameterFloat::setDefaultValue (float normalisedValue)
{
    defaultValue = convertFromNormalised (normalisedValue);
}

int VelnorParameterFloat::getNumSteps() const
{
    return std::numeric_limits<int>::max();
}

juce::String VelnorParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    return getDisplayText (normalisedValue, maximumLength, 2, false);
}

juce::String VelnorParameterFloat::getDisplayText (float normalisedValue, int maximumLength,
                                                   int numberOfDecimals, bool withLabel) const
{
    if (numberOfDecimals < 0)
        return getLabel();

    const float plain = convertFromNormalised (normalisedValue);
    juce::String text;

    if (numberOfDecimals > 0)
    {
        // Rounds half up on a grid of 10^-decimals before formatting.
        const float step = std::exp2 (-(float) numberOfDecimals * 3.321928f);
        const float steps = std::floor ((plain + step * 0.5f) / step);
        float shown = plain;

        if (steps >= (float) std::numeric_limits<int>::min() && steps < (float) std::numeric_limits<int>::max())
            shown = (float) static_cast<int> (steps) * step;

        text = juce::String ((double) shown, numberOfDecimals);
    }
    else
    {
        const float rounded = std::floor (std::floor (plain + 0.5f) + 0.5f);

        if (rounded >= (float) std::numeric_limits<int>::min() && rounded < (float) std::numeric_limits<int>::max())
            text = juce::String (static_cast<int> (rounded));
        else
            text = juce::String ((double) rounded, 0);
    }

    if (maximumLength > 0)
        text = text.substring (0, maximumLength);

    if (withLabel)
        text << getLabel();

    return text;
}

std::optional<float> VelnorParameterFloat::valueFromText (const juce::String& text)
{
    if (const auto number = readLeadingNumber (text))
        return static_cast<float> (*number);

    return std::nullopt;
}

float VelnorParameterFloat::getValueForText (const juce::String& text) const
{
    // Text without a number leaves the value as it is; out-of-range numbers clamp.
    if (const auto plain = valueFromText (text))
        return convertToNormalised (*plain);

    return getValue();
}

void VelnorParameterFloat::setPlainValueNotifyingHost (float plainValue)
{
    const float current = get();

    if (plainValue == current || std::isnan (plainValue) || std::isnan (current))
        return;

    const float normalised = convertToNormalised (plainValue);
    setValue (normalised);
    sendValueChangedMessageToListeners (normalised);
}
