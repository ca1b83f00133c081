#include "pages/main/HighlightableControl.h"

#include "pages/main/HighlightFrame.h"

HighlightableControl::HighlightableControl()
{
    setInterceptsMouseClicks (false, true);
}

HighlightableControl::~HighlightableControl()
{
    stopTimer();
}

void HighlightableControl::paint (juce::Graphics& g)
{
    if (highlighted)
        HighlightFrame::paint (g, *this, highlightPhase);
}

void HighlightableControl::timerCallback()
{
    highlightPhase = HighlightFrame::advance (highlightPhase);
    repaint();
}

juce::Rectangle<int> HighlightableControl::controlBounds() const
{
    return { 2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 4) };
}
