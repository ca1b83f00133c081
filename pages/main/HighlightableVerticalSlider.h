#pragma once

#include "ui/VelnorContext.h"
#include "ui/VerticalVelnorSlider.h"

// A mixer fader inside a 2-px margin for the moving highlight frame, with its name on the
// thumb. Driven by the page like HighlightableMiniLabelKnob.
// The main page names it OrbiskMainPage::HighlightableVerticalSlider.
class HighlightableVerticalSlider : public juce::Component,
                                    public juce::Timer
{
public:
    HighlightableVerticalSlider (juce::RangedAudioParameter* parameter, const VelnorContext& context, const juce::String& name);
    ~HighlightableVerticalSlider() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    bool highlighted = false;
    float highlightPhase = 0.0f;
    VerticalVelnorSlider slider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HighlightableVerticalSlider)
};
