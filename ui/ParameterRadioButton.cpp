#include "ui/ParameterRadioButton.h"

#include "processor/VelnorParameterChoice.h"
#include "ui/ParameterEdit.h"

ParameterRadioButton::ParameterRadioButton (VelnorParameterChoice* param, int item, ManagedTimerSource* timerSource)
    : juce::ToggleButton (param != nullptr ? param->textFromIndex (item, 256) : juce::String()),
      ManagedTimer (timerSource),
      parameter (param),
      itemIndex (item)
{
    setWantsKeyboardFocus (false);
    // The parameter decides the state; a click only asks for the item.
    setClickingTogglesState (false);
    followParameter();
}

ParameterRadioButton::~ParameterRadioButton() = default;

juce::AudioProcessorParameter* ParameterRadioButton::getControlledParameter() const
{
    return parameter;
}

void ParameterRadioButton::followParameter()
{
    if (parameter == nullptr)
        return;

    const auto on = parameter->getIndex() == itemIndex;

    if (on != getToggleState())
        setToggleState (on, juce::dontSendNotification);
}

void ParameterRadioButton::clicked()
{
    if (parameter == nullptr || ! juce::isPositiveAndBelow (itemIndex, parameter->choices.size()))
        return;

    ParameterEdit::writeInGesture (*parameter, parameter->convertTo0to1 (static_cast<float> (itemIndex)));
    followParameter();
}

void ParameterRadioButton::managedTimerCallback()
{
    followParameter();
}
