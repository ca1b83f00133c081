#pragma once

#include "ui/ParameterToggleButton.h"

class VelnorParameterFloat;

// A parameter toggle drawn as a FilledButton: filled while on, brackets while off, in the
// host's highlight colour while the host highlights the parameter.
class FilledToggleButton : public ParameterToggleButton
{
public:
    FilledToggleButton (VelnorParameter* parameter, ManagedTimerSource* timerSource, VelnorParameterFloat* uiScale);
    ~FilledToggleButton() override = default;

    void paintButton (juce::Graphics& g, bool mouseOver, bool buttonDown) override;

    float fontSize = 12.0f;
    float backgroundAlpha = 0.66f;
    VelnorParameterFloat* uiScale = nullptr;
    juce::String offText;

    // The name the pages use for `backgroundAlpha`.
    float& fillAlpha = backgroundAlpha;
};
