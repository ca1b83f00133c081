#pragma once

// Colour ids under which VelnorLookAndFeel publishes the active colour scheme. Scoped in a
// namespace so that they never hide the JUCE component ids of the same short names.
namespace VelnorColourIds
{
enum Ids : int
{
    backgroundColourId            = 0x20000000,
    foregroundColourId            = 0x20000001,
    accentColourId                = 0x20000002,
    secondAccentColourId          = 0x20000003,
    thirdAccentColourId           = 0x20000004,
    textColourId                  = 0x20000005,
    meterColour1Id                = 0x20000006,
    meterColour2Id                = 0x20000007,
    meterColour3Id                = 0x20000008,
    meterColour4Id                = 0x20000009,
    surfaceColourId               = 0x2000000a,
    meterColour5Id                = 0x2000000b,
    meterColour6Id                = 0x2000000c,
    meterColour7Id                = 0x2000000d,
    plotColourId                  = 0x2000000e,
    redColourId                   = 0x2000000f,
    greenColourId                 = 0x20000010,
    blueColourId                  = 0x20000011,
    yellowColourId                = 0x20000012,
    alternateForegroundColourId   = 0x20000013,
    buttonBackgroundColourId      = 0x20000014,
    translucentForegroundColourId = 0x20000015,
    rowHighlightColourId          = 0x20000016,
    sectionBackgroundColourId     = 0x20000017,
    backgroundShade1ColourId      = 0x20000018,
    backgroundShade2ColourId      = 0x20000019,
    backgroundShade3ColourId      = 0x2000001a,
    derivedGreenColourId          = 0x2000001b,
    derivedAmberColourId          = 0x2000001c,
    derivedRedColourId            = 0x2000001d
};

// The colour ids of VelnorLabel, published by the look and feel as well.
enum LabelIds : int
{
    labelBackgroundColourId   = 0x2000280,
    labelAccentColourId       = 0x2000286,
    labelSecondAccentColourId = 0x2000287
};
} // namespace VelnorColourIds

// The framework's toggle-button colour ids in the roles the product's buttons give them;
// the look and feel sets them from the colour scheme and a button may override them.
namespace VelnorButtonColourIds
{
enum Ids : int
{
    contentColourId        = 0x1006501, // juce::ToggleButton::textColourId: content, outline of the filled look
    fillColourId           = 0x1006502, // juce::ToggleButton::tickColourId: filled look, corner brackets
    fillBackgroundColourId = 0x1006503  // juce::ToggleButton::tickDisabledColourId: translucent background
};
} // namespace VelnorButtonColourIds
