#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the main page's highlightable wrappers share: a 2-px margin around one child control,
// where the moving dashed frame is drawn while the stem display points at the control's
// parameter. The page writes `highlighted`, resets `highlightPhase` and runs the 30 ms
// timer; the timer only advances the phase. The wrapper itself ignores clicks and passes
// them to its children.
class HighlightableControl : public juce::Component,
                             public juce::Timer
{
public:
    ~HighlightableControl() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    bool highlighted = false;
    float highlightPhase = 0.0f;

protected:
    HighlightableControl();

    // Where the wrapped control goes: the wrapper less the frame's margin, never negative.
    juce::Rectangle<int> controlBounds() const;

private:
    JUCE_DECLARE_NON_COPYABLE (HighlightableControl)
};
