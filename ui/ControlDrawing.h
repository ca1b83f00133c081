#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing shared by VelnorLookAndFeel and ValueLookAndFeel. Outlines are 1-pixel strokes on
// pixel centres (floor (v) + 0.5).
namespace ControlDrawing
{
// floor (v) + 0.5: the centre of the pixel that v falls in.
float pixelCentre (float v) noexcept;

// Mitered joints; butt ends unless asked otherwise.
juce::PathStrokeType stroke (float thickness,
                             juce::PathStrokeType::EndCapStyle ends = juce::PathStrokeType::butt) noexcept;

// Where the lower of two facing brackets starts: combo boxes start it at the box's edge
// (x 0), buttons on the first pixel centre (x 0.5).
enum class LowerBracketStart { edge, pixelCentre };

// The facing brackets of a w x h box on pixel centres: the top edge with the upper quarter
// of both sides, and the bottom edge with the lower quarter. Each is one open sub-path.
juce::Path upperBracket (float w, float h);
juce::Path lowerBracket (float w, float h, LowerBracketStart start);

// Both brackets in one path, upper first.
juce::Path bracketPair (float w, float h, LowerBracketStart start);

// A dot of diameter 0.4 h at the origin, in bounds of at least the unit square.
juce::Path tickShape (float height);

// Ideal popup-menu item size for text in the menu font.
void idealPopupMenuItemSize (const juce::Font& menuFont, const juce::String& text, bool isSeparator,
                             int standardMenuItemHeight, int& idealWidth, int& idealHeight);

// Two facing brackets (upper and lower) in the box's outline colour and a chevron arrow.
void drawBracketComboBox (juce::Graphics& g, int width, int height,
                          int arrowX, int arrowY, int arrowW, int arrowH, juce::ComboBox& box);
} // namespace ControlDrawing
