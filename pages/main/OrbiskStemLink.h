#pragma once

#include "pages/main/OrbiskDelayComponent.h"

// What a stem display's highlight does to the rest of the main page: the other channel's
// displays show the same stem as linked, and the controls of the parameters that stem edits
// get the moving highlight frame. Message thread only.
class OrbiskStemLink
{
public:
    // Copies the source's dragged and hovered stems onto each target's linked stems and
    // redraws the targets that changed.
    static void mirror (const OrbiskDelayComponent& source, const juce::Array<OrbiskDelayComponent*>& targets);

    // The parameters the source's dragged (else hovered) stem edits; dry and wet are shared
    // by both channels, so the page passes them in.
    static juce::Array<const juce::AudioProcessorParameter*> parametersOf (const OrbiskDelayComponent& source,
                                                                          const juce::AudioProcessorParameter* dry,
                                                                          const juce::AudioProcessorParameter* wet);

    // Frames a highlightable control (or clears its frame) by whether its parameter is among
    // the stem's; the frame starts from phase 0 on its 30 ms timer.
    template <typename Control>
    static void mark (Control& control, const juce::AudioProcessorParameter* parameter,
                      const juce::Array<const juce::AudioProcessorParameter*>& stemParameters)
    {
        const bool found = stemParameters.contains (parameter);
        if (found == control.highlighted)
            return;

        control.highlighted = found;
        if (found)
        {
            control.highlightPhase = 0.0f;
            control.startTimer (frameTickMs);
        }
        else
        {
            control.stopTimer();
        }
        control.repaint();
    }

    static constexpr int frameTickMs = 30;
};
