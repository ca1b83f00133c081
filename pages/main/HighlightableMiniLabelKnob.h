#pragma once

#include "pages/main/OrbiskMiniLabelKnob.h"
#include "ui/VelnorContext.h"

// A compact knob inside a 2-px margin where the page draws the moving highlight frame while
// the stem display points at the knob's parameter. The page writes `highlighted`, resets
// `highlightPhase` and runs the 30 ms timer; the timer only advances the phase.
// The main page names it OrbiskMainPage::HighlightableMiniLabelKnob.
class HighlightableMiniLabelKnob : public juce::Component,
                                   public juce::Timer
{
public:
    HighlightableMiniLabelKnob (juce::RangedAudioParameter* parameter, const VelnorContext& context);
    ~HighlightableMiniLabelKnob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    bool highlighted = false;
    float highlightPhase = 0.0f;
    OrbiskMiniLabelKnob knob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HighlightableMiniLabelKnob)
};
