#pragma once

#include "ui/ManagedTimer.h"
#include "ui/ParameterControl.h"
#include "ui/ParameterEdit.h"
#include "ui/VelnorLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ManagedTimerSource;

// A slider on one parameter's normalised value (0..1). Every user edit reaches the parameter
// inside a host gesture: a drag's (wheel and keys count as drags) or one of its own (Alt-click
// reset, typed value). Outside changes are picked up by polling on the shared UI timer, never by
// parameter listeners. Message thread only.
class ParameterSlider : public juce::Slider,
                        public ManagedTimer,
                        public ParameterControl,
                        public VelnorLookAndFeel::ThumbNameSource
{
public:
    ParameterSlider (juce::RangedAudioParameter* parameterToControl, ManagedTimerSource* timerSourceToUse);
    ~ParameterSlider() override;

    virtual void setTooltip (const juce::String& newTooltip) override;
    void managedTimerCallback() override;

    // Pulls the parameter's value into the slider without notification; true when it differed.
    virtual bool updateFromParameter();

    juce::AudioProcessorParameter* getControlledParameter() const override { return parameter; }
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    juce::String getThumbName() const override { return parameter->getName (15); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

protected:
    juce::RangedAudioParameter* const parameter;
    ManagedTimerSource* const timerSource;
    juce::String baseTooltip;

private:
    // Inside the drag's gesture when one is open, else a complete edit of its own.
    void resetToDefault();
    void writeParameter (float normalisedValue);

    ParameterGesture dragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
