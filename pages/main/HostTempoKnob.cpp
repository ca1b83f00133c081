#include "pages/main/HostTempoKnob.h"

#include <cmath>

HostTempoKnob::HostTempoKnob (ManagedTimerSource* timerSource, const std::atomic<float>* tempo,
                              VelnorParameterFloat* uiScale)
    : ManagedTimer (timerSource),
      knob (&hostTempoParameter, timerSource, uiScale, false),
      hostTempo (tempo)
{
    knob.numDecimals = 1;
    addAndMakeVisible (knob);
    knob.setEnabled (false);
    setEnabled (false);
    follow();
}

HostTempoKnob::~HostTempoKnob() = default;

void HostTempoKnob::resized()
{
    knob.setBounds (0, 0, getWidth(), getHeight());
}

void HostTempoKnob::follow()
{
    const float tempo = hostTempo->load (std::memory_order_relaxed);
    if (! std::isfinite (tempo))
        return;

    // Compared in the parameter's range: a tempo outside it would otherwise differ from the
    // stored (limited) value on every tick and write every time.
    const float shown = hostTempoParameter.getNormalisableRange().snapToLegalValue (tempo);
    if (shown != hostTempoParameter.get())
        hostTempoParameter.setPlainValueNotifyingHost (shown);
}

void HostTempoKnob::managedTimerCallback()
{
    if (isVisible())
        follow();
}
