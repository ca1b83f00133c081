#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>

// The 31 colours of one colour scheme of the editor, as ARGB values. The look and feel
// publishes them under VelnorColourIds; code may also read a field directly.
struct ColourScheme
{
    enum Index
    {
        velnor = 0,
        modern = 1,
        bravolt = 2,
        numSchemes = 3
    };

    juce::Colour background, foreground, accent, secondAccent, thirdAccent, text;
    juce::Colour buttonBackground, translucentForeground, surface;
    juce::Colour meterColour1, meterColour2, meterColour3, meterColour4, meterColour5, meterColour6, meterColour7;
    juce::Colour plot, red, green, blue, yellow, alternateForeground;
    juce::Colour rowHighlight, textEditorBackground, sectionBackground;
    juce::Colour backgroundShade1, backgroundShade2, backgroundShade3;
    juce::Colour derivedGreen, derivedAmber, derivedRed;

    // The stored palette of a scheme; the derived accents are left for the look and feel
    // to complete. An index other than modern or bravolt gives velnor, the same rule the
    // "colorscheme" choice follows.
    static ColourScheme create (int schemeIndex);

    using Field = juce::Colour ColourScheme::*;

    // Each VelnorColourIds id with the field published under it (textEditorBackground
    // has no id of its own).
    static const std::array<std::pair<int, Field>, 30>& getPublishedFields();
};
