#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Width in pixels, rounded up, of the label's current text in the font its look and feel
// draws it with (getLabelFont). Pages size labels to their texts with it.
int getLabelTextWidth (const juce::Label& label);
