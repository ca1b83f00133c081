#include "pages/main/HighlightableMiniLabelKnob.h"

#include "pages/main/HighlightFrame.h"

HighlightableMiniLabelKnob::HighlightableMiniLabelKnob (juce::RangedAudioParameter* parameter, const VelnorContext& context)
    : knob (parameter, context.timerSource, context.uiScale, false)
{
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (knob);
}

HighlightableMiniLabelKnob::~HighlightableMiniLabelKnob()
{
    stopTimer();
}

void HighlightableMiniLabelKnob::paint (juce::Graphics& g)
{
    if (highlighted)
        HighlightFrame::paint (g, *this, highlightPhase);
}

void HighlightableMiniLabelKnob::resized()
{
    knob.setBounds (2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 4));
}

void HighlightableMiniLabelKnob::timerCallback()
{
    highlightPhase = HighlightFrame::advance (highlightPhase);
    repaint();
}
