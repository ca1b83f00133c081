#pragma once

#include "ui/VelnorSliderBase.h"

// The main page's compact knob: a rectangle outline open at the bottom centre, with the
// value drawn as a stretch of that outline from `arcOrigin` to the value and a small square
// marker at the value; the value (or the name) is written inside.
class OrbiskMiniLabelKnob : public VelnorSliderBase
{
public:
    OrbiskMiniLabelKnob (juce::RangedAudioParameter* parameter, ManagedTimerSource* timerSource,
                         VelnorParameterFloat* uiScale, bool showName);
    ~OrbiskMiniLabelKnob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshValueText() override;

    // The open outline for a knob of the given size, traced clockwise from the gap's left end.
    static juce::Path makeOutline (float width, float height);

    // The proportion of the travel the current value stands at.
    float getValueProportion() const;

    float getActiveAlpha() const noexcept { return alpha; }

    // When set and it returns a non-empty text, the value caption shows that text instead of
    // the formatted value (the beats knob's note names).
    std::function<juce::String()> valueTextOverride;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskMiniLabelKnob)
};
