#pragma once

#include <juce_graphics/juce_graphics.h>

// The one-line tag summary of the preview panes: the longest run of leading tags joined by
// ", " that fits width together with " + N more" for the rest (or alone when it is the
// whole list); later fitting candidates win. Empty when nothing fits.
juce::String summariseTags (const juce::StringArray& tags, int width, const juce::Font& font);
