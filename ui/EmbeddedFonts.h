#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces embedded in the program, parsed once per process on first use and kept
// until exit; every look and feel shares them. Message thread only (no lock).
class EmbeddedFonts
{
public:
    // Lato Regular, Bold and Hairline at the default height (14).
    static const juce::Font& getRegular();
    static const juce::Font& getBold();
    static const juce::Font& getHairline();

    // The display face of value read-outs: the detailed outline variant on displays of
    // scale 2 or more, else the standard one. Falls back to Lato Regular while the
    // program embeds no display face.
    static const juce::Font& getDisplay();

    // Typeface names that select the display face.
    static constexpr const char* displayFaceName = "Kelvaro";
    static constexpr const char* displayFaceAlias = "Redevezo";

    // Resource file names of the display face's two outline variants.
    static constexpr const char* displayFaceFile = "Kelvaro-Regular.ttf";
    static constexpr const char* displayFaceDetailedFile = "Kelvaro-Regular-HD.ttf";

    // A typeface from an embedded file, or null when the file is missing or unreadable.
    static juce::Typeface::Ptr loadTypeface (const char* originalFileName);
};
