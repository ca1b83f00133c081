#include "ui/ParameterSlider.h"

ParameterSlider::ParameterSlider (juce::RangedAudioParameter* parameterToControl, ManagedTimerSource* timerSourceToUse)
    : juce::Slider (parameterToControl->getName (256)),
      ManagedTimer (timerSourceToUse),
      parameter (parameterToControl),
      timerSource (timerSourceToUse)
{
    jassert (parameter != nullptr);
    setRange (0.0, 1.0, 0.0);
    ParameterSlider::updateFromParameter();
}

ParameterSlider::~ParameterSlider() = default;

void ParameterSlider::setTooltip (const juce::String& newTooltip)
{
    baseTooltip = newTooltip;
    juce::Slider::setTooltip (newTooltip);
}

void ParameterSlider::managedTimerCallback()
{
    updateFromParameter();
}

bool ParameterSlider::updateFromParameter()
{
    const auto parameterValue = parameter->getValue();

    if (parameterValue == static_cast<float> (getValue()))
        return false;

    setValue (parameterValue, juce::dontSendNotification);
    return true;
}

void ParameterSlider::resetToDefault()
{
    const auto defaultValue = parameter->getDefaultValue();
    parameter->setValue (defaultValue);
    parameter->sendValueChangedMessageToListeners (defaultValue);
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    // Also when disabled: the reset is the one edit a disabled control still accepts.
    if (e.mods.isAltDown())
        resetToDefault();

    juce::Slider::mouseDown (e);
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        resetToDefault();
        return;
    }

    juce::Slider::mouseDrag (e);
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
}

void ParameterSlider::startedDragging()
{
    parameter->beginChangeGesture();
}

void ParameterSlider::stoppedDragging()
{
    parameter->endChangeGesture();
}

void ParameterSlider::valueChanged()
{
    const auto newValue = static_cast<float> (getValue());
    parameter->setValue (newValue);
    parameter->sendValueChangedMessageToListeners (newValue);
}

double ParameterSlider::getValueFromText (const juce::String& text)
{
    return parameter->getValueForText (text);
}

juce::String ParameterSlider::getTextFromValue (double value)
{
    return parameter->getText (static_cast<float> (value), 1024);
}
