#include "ui/ParameterToggleButton.h"

#include "processor/VelnorParameter.h"
#include "ui/ParameterEdit.h"

ParameterToggleButton::ParameterToggleButton (VelnorParameter* param, ManagedTimerSource* timerSource)
    : juce::ToggleButton (param != nullptr ? param->getName (256) : juce::String()),
      ManagedTimer (timerSource),
      parameter (param)
{
    setWantsKeyboardFocus (false);
    addListener (this);
    followParameter();
}

ParameterToggleButton::~ParameterToggleButton()
{
    removeListener (this);
}

void ParameterToggleButton::setTooltip (const juce::String& tip)
{
    baseTooltip = tip;
    juce::ToggleButton::setTooltip (tip);
}

juce::AudioProcessorParameter* ParameterToggleButton::getControlledParameter() const
{
    return parameter;
}

void ParameterToggleButton::followParameter()
{
    // A parameter outside a processor has no host to follow.
    if (parameter == nullptr || parameter->getParameterIndex() == -1)
        return;

    const auto v = parameter->getValue();
    if (v != (getToggleState() ? 1.0f : 0.0f))
        setToggleState (v >= 0.5f, juce::dontSendNotification);
}

void ParameterToggleButton::buttonClicked (juce::Button*)
{
    if (parameter == nullptr)
        return;

    ParameterEdit::writeInGesture (*parameter, getToggleState() ? 1.0f : 0.0f);
}

void ParameterToggleButton::managedTimerCallback()
{
    followParameter();
}
