#include "pages/main/HighlightableMiniLabelKnob.h"

HighlightableMiniLabelKnob::HighlightableMiniLabelKnob (juce::RangedAudioParameter* parameter, const VelnorContext& context)
    : knob (parameter, context.timerSource, context.uiScale, false)
{
    addAndMakeVisible (knob);
}

HighlightableMiniLabelKnob::~HighlightableMiniLabelKnob() = default;

void HighlightableMiniLabelKnob::resized()
{
    knob.setBounds (controlBounds());
}
