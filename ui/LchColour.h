#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A colour in CIE LCh(ab) (D65), single precision: lightness 0..100, chroma, hue in degrees.
struct LchColour
{
    float lightness = 0.0f;
    float chroma = 0.0f;
    float hue = 0.0f;

    // sRGB to LCh; alpha is ignored.
    static LchColour rgbToLch (juce::Colour colour) noexcept;

    // LCh to an opaque sRGB colour, channels clamped to the gamut.
    static juce::Colour lchToRgb (float lightness, float chroma, float hueDegrees) noexcept;

    // The colour at position t (0..1 of the hue circle) on the circle through the entries,
    // which must be sorted by hue; lightness and chroma run linearly between neighbours.
    static juce::Colour colourAtHue (const std::vector<LchColour>& sortedByHue, float t);
};
