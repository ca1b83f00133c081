#include "processor/VelnorParameter.h"

juce::String VelnorParameterExtender::getMidiControllerSuffix() const
{
    juce::String suffix;

    if (midiController != -1)
        suffix << " [CC# " << midiController << "]";

    if (learning)
        suffix << "*";

    return suffix;
}

VelnorParameter::VelnorParameter (const juce::ParameterID& parameterID,
                                  const juce::String& parameterName,
                                  const juce::String& parameterLabel,
                                  const juce::NormalisableRange<float>& parameterRange)
    : juce::RangedAudioParameter (parameterID, parameterName,
                                  juce::AudioProcessorParameterWithIDAttributes().withLabel (parameterLabel)),
      VelnorParameterExtender (parameterName, parameterLabel),
      range (parameterRange),
      legacyRange (parameterRange)
{
}

juce::String VelnorParameter::getName (int maximumLength) const
{
    if (maximumLength <= 0)
        return {};

    return name.substring (0, maximumLength);
}

void VelnorParameter::setValueWithGesture (float normalisedValue)
{
    beginChangeGesture();
    setValue (normalisedValue);
    sendValueChangedMessageToListeners (normalisedValue);
    endChangeGesture();
}

std::optional<double> VelnorParameter::readLeadingNumber (const juce::String& text)
{
    auto start = text.getCharPointer().findEndOfWhitespace();

    // Only text that begins like a number counts; the framework reader would turn
    // "nan" into NaN and anything else into 0, which must not pass for a typed value.
    auto probe = start;
    if (*probe == '-' || *probe == '+')
        ++probe;
    if (*probe == '.')
        ++probe;
    if (! probe.isDigit())
        return std::nullopt;

    const auto number = juce::CharacterFunctions::readDoubleValue (start);

    if (std::isnan (number))
        return std::nullopt;

    return number;
}

std::optional<long long> VelnorParameter::readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    if (! p.isDigit())
        return std::nullopt;

    // Saturates instead of overflowing; only zero versus non-zero matters to callers.
    constexpr long long limit = 1000000000000000000LL;
    long long result = 0;

    while (p.isDigit())
    {
        if (result < limit)
            result = result * 10 + (long long) (p.getAndAdvance() - '0');
        else
            ++p;
    }

    return negative ? -result : result;
}
