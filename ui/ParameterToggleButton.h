#pragma once

#include "ui/ManagedTimer.h"
#include "ui/ParameterControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VelnorParameter;

// A toggle bound to one parameter: a click writes it inside one host gesture, and the
// button follows the parameter by polling on the managed timer (no parameter listener).
class ParameterToggleButton : public juce::ToggleButton,
                              public juce::Button::Listener,
                              public ManagedTimer,
                              public ParameterControl
{
public:
    ParameterToggleButton (VelnorParameter* parameter, ManagedTimerSource* timerSource);
    ~ParameterToggleButton() override;

    virtual void setTooltip (const juce::String& text);
    const juce::String& getBaseTooltip() const noexcept { return baseTooltip; }

    void buttonClicked (juce::Button*) override;
    void managedTimerCallback() override;

    juce::AudioProcessorParameter* getControlledParameter() const override;

    // Not owned; read by the editor to name the parameter under the mouse.
    VelnorParameter* parameter = nullptr;

private:
    void followParameter();

    juce::String baseTooltip;
};
