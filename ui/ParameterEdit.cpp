#include "ui/ParameterEdit.h"

namespace ParameterEdit
{
void write (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.setValue (normalisedValue);
    parameter.sendValueChangedMessageToListeners (normalisedValue);
}

void writeInGesture (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    write (parameter, normalisedValue);
    parameter.endChangeGesture();
}

void resetToDefault (juce::AudioProcessorParameter& parameter)
{
    writeInGesture (parameter, parameter.getDefaultValue());
}
}

void ParameterGesture::begin (std::initializer_list<juce::AudioProcessorParameter*> parameters)
{
    end();
    jassert (parameters.size() <= maximumParameters);

    for (auto* parameter : parameters)
    {
        if (parameter == nullptr || count == maximumParameters)
            continue;

        parameter->beginChangeGesture();
        open[count++] = parameter;
    }
}

void ParameterGesture::end()
{
    for (size_t i = 0; i < count; ++i)
        open[i]->endChangeGesture();

    count = 0;
}

bool ParameterGesture::holds (const juce::AudioProcessorParameter* parameter) const noexcept
{
    for (size_t i = 0; i < count; ++i)
        if (open[i] == parameter)
            return true;

    return false;
}
