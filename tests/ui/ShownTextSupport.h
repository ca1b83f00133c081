#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How much of a text a widget shows on one line: the number n for which the text's first n
// glyphs, placed as they stand in the whole text laid out at the font's own width, followed by
// `tail` (say "...") where the next glyph would have started, then moved into `area` with
// `justification` and drawn over `background` in `ink`, give exactly the picture's pixels inside
// `compared`. -1 when no beginning does, for instance when the text was squeezed.
inline int shownBeginning (const juce::Image& picture, juce::Rectangle<int> compared, juce::Rectangle<int> area,
                           const juce::Font& font, juce::Colour background, juce::Colour ink,
                           const juce::String& text, const juce::String& tail, juce::Justification justification)
{
    juce::GlyphArrangement whole;
    whole.addLineOfText (font, text, 0.0f, 0.0f);

    for (int n = whole.getNumGlyphs(); n > 0; --n)
    {
        juce::GlyphArrangement glyphs;
        for (int i = 0; i < n; ++i)
            glyphs.addGlyph (whole.getGlyph (i));

        const auto tailX = n < whole.getNumGlyphs() ? whole.getGlyph (n).getLeft() : whole.getGlyph (n - 1).getRight();
        glyphs.addLineOfText (font, tail, tailX, 0.0f);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), static_cast<float> (area.getX()), static_cast<float> (area.getY()),
                              static_cast<float> (area.getWidth()), static_cast<float> (area.getHeight()), justification);

        juce::Image expected (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
        {
            juce::Graphics g (expected);
            g.fillAll (background);
            g.setColour (ink);
            glyphs.draw (g);
        }

        bool same = true;
        for (int y = compared.getY(); same && y < compared.getBottom(); ++y)
            for (int x = compared.getX(); same && x < compared.getRight(); ++x)
                same = picture.getPixelAt (x, y) == expected.getPixelAt (x, y);

        if (same)
            return n;
    }

    return -1;
}
