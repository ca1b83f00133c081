#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing shared by the look and feels and the widgets that outline themselves with brackets.
// Outlines are 1-pixel strokes on pixel centres (floor (v) + 0.5).
namespace ControlDrawing
{
// floor (v) + 0.5: the centre of the pixel that v falls in.
float pixelCentre (float v) noexcept;

// Mitered joints; butt ends unless asked otherwise.
juce::PathStrokeType stroke (float thickness,
                             juce::PathStrokeType::EndCapStyle ends = juce::PathStrokeType::butt) noexcept;

// One bracket: an open path from the end of one arm round two corners to the end of the
// other, in that order (stroked dashes and points along it follow the order).
juce::Path bracket (juce::Point<float> armEnd, juce::Point<float> corner,
                    juce::Point<float> otherCorner, juce::Point<float> otherArmEnd);

// "[ ]": the left and right sides of a box, their arms along the top and bottom edges
// reaching in to leftArmEnd and rightArmEnd. Left bracket first.
juce::Path sideBrackets (float left, float top, float right, float bottom, float leftArmEnd, float rightArmEnd);

// The top and bottom edges of a box, their arms running down the sides to upperArmEnd and up
// them to lowerArmEnd. Both run left to right, upper first.
juce::Path edgeBrackets (float left, float top, float right, float bottom, float upperArmEnd, float lowerArmEnd);

// A box open in the middle of its bottom edge, run clockwise from the gap's left end to its
// right end.
juce::Path frameOpenAtBottom (float left, float top, float right, float bottom, float gapLeft, float gapRight);

// A downward chevron across the middle half of a combo box's button area, on pixel centres.
juce::Path comboBoxChevron (int x, int y, int w, int h);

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
