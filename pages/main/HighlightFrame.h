#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The moving dashed frame of the main page's highlightable controls: eight dashes and eight
// gaps around the bounds, shifted along the outline by the phase (radians).
namespace HighlightFrame
{
// The dash pattern (on, off, on, off) for an outline of the given length and phase.
std::array<float, 4> dashPattern (float outlineLength, float phase);

// Draws the frame, 2 px wide and centred on the edge, in the accent colour at alpha 0xBF.
void paint (juce::Graphics& g, juce::Component& owner, float phase);

// The phase after one 30 ms tick: a full turn in 25 ticks.
float advance (float phase);
} // namespace HighlightFrame
