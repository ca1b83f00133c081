#include "ui/ColourScheme.h"

#include "ui/VelnorColourIds.h"

namespace
{
juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }

ColourScheme makeVelnor()
{
    ColourScheme s;
    s.background = argb (0xfffafaf7);
    s.foreground = argb (0xff58423a);
    s.accent = argb (0xffc44e28);
    s.secondAccent = argb (0xff14643b);
    s.thirdAccent = argb (0xff14643b);
    s.text = argb (0xff58423a);
    s.buttonBackground = s.foreground.withAlpha ((juce::uint8) 0x00);
    s.translucentForeground = s.foreground.withAlpha ((juce::uint8) 0x33);
    s.surface = s.background.interpolatedWith (s.foreground, 0.05f);
    s.meterColour1 = argb (0xffc44e28);
    s.meterColour2 = argb (0xffc44e28);
    s.meterColour3 = argb (0xff6bb124);
    s.meterColour4 = argb (0xff0e482a);
    s.meterColour5 = argb (0xff14643b);
    s.meterColour6 = argb (0xffc44e28);
    s.meterColour7 = argb (0xff1f5a7d);
    s.plot = argb (0xff1f5a7d);
    s.red = argb (0xffc44e28);
    s.green = argb (0xff0e482a);
    s.blue = argb (0xff1f5a7d);
    s.yellow = argb (0xff6bb124);
    s.backgroundShade1 = argb (0xfffbfbf9);
    s.backgroundShade2 = argb (0xfffcfcfa);
    s.backgroundShade3 = juce::Colours::white;
    return s;
}

ColourScheme makeModern()
{
    ColourScheme s;
    s.background = argb (0xff1a1a1a);
    s.foreground = argb (0xffc1c1c1);
    s.accent = argb (0xff00a0b0);
    s.secondAccent = argb (0xffedc951);
    s.thirdAccent = argb (0xffeb6841);
    s.text = argb (0xffc1c1c1);
    s.buttonBackground = s.foreground.withAlpha ((juce::uint8) 0x04);
    s.translucentForeground = s.foreground.withAlpha ((juce::uint8) 0x66);
    s.surface = s.background.interpolatedWith (s.foreground, 0.3f);
    s.meterColour1 = argb (0xfff5e19e);
    s.meterColour2 = argb (0xffedc951);
    s.meterColour3 = argb (0xff00a0b0);
    s.meterColour4 = argb (0xff00353a);
    s.meterColour5 = argb (0xff00a0b0);
    s.meterColour6 = argb (0xffedc951);
    s.meterColour7 = argb (0xffeb6841);
    s.plot = argb (0xffedc951);
    s.backgroundShade1 = argb (0xff141414);
    s.backgroundShade2 = argb (0xff101010);
    return s;
}

ColourScheme makeBravolt()
{
    ColourScheme s;
    s.background = argb (0xff000000);
    s.foreground = argb (0xff78d9ce);
    s.accent = argb (0xff78d9ce);
    s.secondAccent = argb (0xffdeeae8);
    s.thirdAccent = argb (0xfff9f6ff);
    s.text = argb (0xffdeeae8);
    s.buttonBackground = s.accent.withAlpha ((juce::uint8) 0x26);
    s.translucentForeground = s.foreground.withAlpha ((juce::uint8) 0x66);
    s.surface = s.background.interpolatedWith (s.foreground, 0.3f);
    s.meterColour1 = argb (0xfff9f6ff);
    s.meterColour2 = argb (0xfff9f6ff);
    s.meterColour3 = argb (0xffb49dd7);
    s.meterColour4 = argb (0xffa066ca);
    s.meterColour5 = argb (0xffb49dd7);
    s.meterColour6 = argb (0xfff9f6ff);
    s.meterColour7 = argb (0xff78d9ce);
    s.plot = argb (0xffa066ca);
    s.backgroundShade1 = argb (0xff000000);
    s.backgroundShade2 = argb (0xff000000);
    return s;
}
} // namespace

ColourScheme ColourScheme::create (int schemeIndex)
{
    auto s = schemeIndex == modern ? makeModern() : schemeIndex == bravolt ? makeBravolt() : makeVelnor();

    if (schemeIndex == modern || schemeIndex == bravolt)
    {
        s.red = juce::Colours::red;
        s.green = juce::Colours::green;
        s.blue = juce::Colours::blue;
        s.yellow = juce::Colours::yellow;
        s.backgroundShade3 = juce::Colours::black;
    }

    s.alternateForeground = s.foreground;
    s.rowHighlight = s.accent.withAlpha ((juce::uint8) 0x33);
    s.textEditorBackground = s.accent.withAlpha ((juce::uint8) 0x1a);
    s.sectionBackground = s.background.interpolatedWith (s.accent, 0.1f);
    return s;
}

const std::array<std::pair<int, ColourScheme::Field>, 30>& ColourScheme::getPublishedFields()
{
    using namespace VelnorColourIds;
    using S = ColourScheme;

    static const std::array<std::pair<int, Field>, 30> fields { {
        { backgroundColourId, &S::background },
        { foregroundColourId, &S::foreground },
        { accentColourId, &S::accent },
        { secondAccentColourId, &S::secondAccent },
        { thirdAccentColourId, &S::thirdAccent },
        { textColourId, &S::text },
        { buttonBackgroundColourId, &S::buttonBackground },
        { translucentForegroundColourId, &S::translucentForeground },
        { surfaceColourId, &S::surface },
        { meterColour1Id, &S::meterColour1 },
        { meterColour2Id, &S::meterColour2 },
        { meterColour3Id, &S::meterColour3 },
        { meterColour4Id, &S::meterColour4 },
        { meterColour5Id, &S::meterColour5 },
        { meterColour6Id, &S::meterColour6 },
        { meterColour7Id, &S::meterColour7 },
        { plotColourId, &S::plot },
        { redColourId, &S::red },
        { greenColourId, &S::green },
        { blueColourId, &S::blue },
        { yellowColourId, &S::yellow },
        { alternateForegroundColourId, &S::alternateForeground },
        { rowHighlightColourId, &S::rowHighlight },
        { sectionBackgroundColourId, &S::sectionBackground },
        { backgroundShade1ColourId, &S::backgroundShade1 },
        { backgroundShade2ColourId, &S::backgroundShade2 },
        { backgroundShade3ColourId, &S::backgroundShade3 },
        { derivedGreenColourId, &S::derivedGreen },
        { derivedAmberColourId, &S::derivedAmber },
        { derivedRedColourId, &S::derivedRed },
    } };
    return fields;
}
