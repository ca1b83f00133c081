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

void ParameterSlider::writeParameter (float normalisedValue)
{
    if (dragGesture.isOpen())
        ParameterEdit::write (*parameter, normalisedValue);
    else
        ParameterEdit::writeInGesture (*parameter, normalisedValue);
}

void ParameterSlider::resetToDefault()
{
    writeParameter (parameter->getDefaultValue());
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    // The slider opens its drag first (an enabled one does), so the reset lands inside that
    // gesture; a disabled slider still accepts the reset, as an edit of its own.
    juce::Slider::mouseDown (e);

    if (e.mods.isAltDown())
        resetToDefault();
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        // Without an open drag the press has already reset the value.
        if (dragGesture.isOpen())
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
    dragGesture.begin ({ parameter });
}

void ParameterSlider::stoppedDragging()
{
    dragGesture.end();
}

void ParameterSlider::valueChanged()
{
    writeParameter (static_cast<float> (getValue()));
}

double ParameterSlider::getValueFromText (const juce::String& text)
{
    return parameter->getValueForText (text);
}

juce::String ParameterSlider::getTextFromValue (double value)
{
    return parameter->getText (static_cast<float> (value), 1024);
}
