#pragma once

#include <juce_graphics/juce_graphics.h>

// The one-line tag summary of the preview panes: the longest run of leading tags joined by
// ", " that fits width together with " + N more" for the rest (or alone when it is the
// whole list); later fitting candidates win. Empty when nothing fits.
juce::String summariseTags (const juce::StringArray& tags, int width, const juce::Font& font);

class VelnorLabel;

// A label's text width (whole pixels up) in its look and feel's font, after giving the label
// its font height at scale s, since layouts measure labels before the labels lay themselves out.
int measureScaledLabel (VelnorLabel& label, float s);
