#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing shared by VelnorLookAndFeel and ValueLookAndFeel. Outlines are 1-pixel strokes on
// pixel centres (floor (v) + 0.5).
namespace ControlDrawing
{
// floor (v) + 0.5: the centre of the pixel that v falls in.
float pixelCentre (float v) noexcept;

// Mitered joints, butt ends.
juce::PathStrokeType stroke (float thickness) noexcept;

// A dot of diameter 0.4 h at the origin, in bounds of at least the unit square.
juce::Path tickShape (float height);

// Ideal popup-menu item size for text in the menu font.
void idealPopupMenuItemSize (const juce::Font& menuFont, const juce::String& text, bool isSeparator,
                             int standardMenuItemHeight, int& idealWidth, int& idealHeight);

// Two facing brackets (upper and lower) in the box's outline colour and a chevron arrow.
void drawBracketComboBox (juce::Graphics& g, int width, int height,
                          int arrowX, int arrowY, int arrowW, int arrowH, juce::ComboBox& box);
} // namespace ControlDrawing
