#pragma once

#include "ui/ManagedTimer.h"
#include "ui/ParameterControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VelnorParameterChoice;

// One item of a choice parameter as a toggle: on while the parameter holds that item; a
// click selects the item inside one host gesture. Follows the parameter by polling on the
// managed timer, like the other parameter controls.
class ParameterRadioButton : public juce::ToggleButton,
                             public ManagedTimer,
                             public ParameterControl
{
public:
    ParameterRadioButton (VelnorParameterChoice* parameter, int itemIndex, ManagedTimerSource* timerSource);
    ~ParameterRadioButton() override;

    void clicked() override;
    void managedTimerCallback() override;

    juce::AudioProcessorParameter* getControlledParameter() const override;

    VelnorParameterChoice* const parameter;
    const int itemIndex;

private:
    void followParameter();
};
