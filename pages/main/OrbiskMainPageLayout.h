#pragma once

#include "ui/UiScale.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where every child of the main page sits for a page size and a UI scale. A pure function
// of its inputs so that the layout can be checked without a window; the page calls it from
// resized with the current "uiscale" value and hands the rectangles to its children.
// Controls that are alternatives of one another share one rectangle.
struct OrbiskMainPageLayout
{
    using Rect = juce::Rectangle<int>;

    // A block of the lower row: title band, section switch, cover, three knob slots and the
    // three control slots under them (left, middle, right; an unused slot stays empty).
    struct LowerBlock
    {
        Rect title, button, overlay;
        std::array<Rect, 3> knobs, controls;
    };

    // Base lengths at UI scale 1, by table index; unused indices hold 0.
    static constexpr std::array<int, 32> baseSizes {
        4, 16, 4, 16, 8, 8, 22, 14, 0, 60, 32, 35, 208, 0, 0, 0,
        0, 0, 0, 0, 80, 24, 0, 0, 85, 300, 0, 70, 70, 23, 64, 18
    };

    // A length at scale 1 times the scale, in single precision, truncated towards zero.
    static int scaled (int base, float uiScale) noexcept
    {
        return UiScale::px (static_cast<float> (base), uiScale);
    }

    // The page's table of fixed lengths: baseSizes, each following the "uiscale" parameter.
    using Sizes = std::array<ScaledSize, 32>;
    static Sizes makeSizes (VelnorParameterFloat* uiScale);

    // The layout reading its lengths from a page's table; uiScale serves the few lengths
    // scaled directly (the logo's spill, the meter gaps, the divider lines).
    static OrbiskMainPageLayout compute (int width, int height, const Sizes& sizes, float uiScale);
    // The same with every table length evaluated at uiScale.
    static OrbiskMainPageLayout compute (int width, int height, float uiScale);

    // Input and output columns.
    Rect inputLabel, inputKnob, inputMeter, inputLine;
    Rect outputLabel, outputKnob, outputMeter, outputLine;

    // Header.
    Rect leftLogo, rightLogo, activeToggle, clearButton;
    Rect bypassOverlay;

    // Controls row.
    Rect gridLabel, gridBox, stepsBox;
    Rect tempoLabel, syncToggle, tempoKnob;   // tempoKnob also holds the host tempo readout
    Rect snapLabel, snapNoteButton, snapDottedButton, snapTripletButton, snapStepButton;
    Rect behaviorLabel, behaviorBox;

    // Stem displays: every left-channel variant is upper, every right-channel variant lower.
    Rect upperDisplay, lowerDisplay;

    // Delay block.
    Rect delayTitle;
    Rect firstEchoTopKnob, firstEchoBottomKnob, firstEchoLabel;
    Rect leftLabel, rightLabel, channelLinkToggle, echoLinkToggle;
    Rect repeatEchoTopKnob, repeatEchoBottomKnob, repeatEchoLabel;

    // Mixer block.
    Rect mixerTitle, drySlider, wetSlider, dryFxKnob, widthKnob;
    Rect feedbackLeftSlider, feedbackRightSlider, feedbackLinkToggle;

    // Filter block.
    Rect filterTitle, filterButton, filterOverlay, filterEditor, highpassModeBox, lowpassModeBox;

    // Lower row: character (drive, -, noise), dynamics (transient, compress, ducking) and
    // soundstage (spread, chorus/mod/spray, reverb).
    LowerBlock character, dynamics, soundstage;
};
