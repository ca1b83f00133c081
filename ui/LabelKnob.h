#pragma once

#include "ui/VelnorSliderBase.h"

// The product's knob: a rectangular track with a gap at the bottom centre, a value arc from
// `arcOrigin` to the value and a dot at the value, with the name or the value inside.
class LabelKnob : public VelnorSliderBase
{
public:
    LabelKnob (juce::RangedAudioParameter* parameterToControl, const VelnorContext& context, const juce::String& name);
    ~LabelKnob() override;

    // Draws into (x, y, width, height); slider positions are not used.
    virtual void drawKnob (juce::Graphics& g, float x, float y, float width, float height);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void managedTimerCallback() override;
    void refreshValueText() override;
    void showValue() override;
    void setActive (bool shouldBeActive) override;

    // As the base: the name caption changes, captionLabel keeps its text.
    void setShortName (const juce::String& text) override;

    VelnorLabel captionLabel;

protected:
    int inset = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelKnob)
};
