#pragma once

#include "pages/main/OrbiskMiniLabelKnob.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/ManagedTimer.h"

#include <atomic>

// A read-only compact knob showing the host's tempo, through a display parameter of its own
// that belongs to no processor. Follows the processor's tempo on the shared timer while
// visible, writing only when the shown value would change.
// The main page names it OrbiskMainPage::HostTempoKnob.
class HostTempoKnob : public juce::Component,
                      public ManagedTimer
{
public:
    // hostTempo: the processor's tempo, written by the audio thread; outlives the knob.
    // uiScale sizes the readout's text like its neighbours'; null keeps scale 1.
    HostTempoKnob (ManagedTimerSource* timerSource, const std::atomic<float>* hostTempo,
                   VelnorParameterFloat* uiScale = nullptr);
    ~HostTempoKnob() override;

    void resized() override;
    void managedTimerCallback() override;

    VelnorParameterFloat hostTempoParameter { juce::ParameterID { "host_tempo", 1 }, "Host Tempo", 40.0f, 400.0f, 120.0f, " BPM", 1.0f, false };
    OrbiskMiniLabelKnob knob;
    const std::atomic<float>* const hostTempo;

private:
    void follow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostTempoKnob)
};
