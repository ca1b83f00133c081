#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Constant grids of the stem display and note values of the beats knobs. Built at compile
// time, read on the message thread only.

struct LevelMark
{
    float level;   // dB
    bool edge;     // top or bottom of the level scale: no grid line
};

struct BeatMark
{
    float beats;   // quarter notes
    int symbol;    // row of the note-symbol strip
};

struct TimeMark
{
    int minor;     // non-zero: minor grid line
    float ms;
    const char* label;
};

struct NoteValue
{
    const char* label;   // empty for a separator
    float beats;         // quarter notes; 0 marks a separator
};

inline constexpr std::array<LevelMark, 7> stemLevelMarks { {
    { 0.0f, true }, { -12.0f, false }, { -24.0f, false }, { -36.0f, false },
    { -48.0f, false }, { -60.0f, false }, { -100.0f, true } } };

inline constexpr std::array<BeatMark, 5> straightBeatMarks { {
    { 0.25f, 0 }, { 0.5f, 1 }, { 1.0f, 2 }, { 2.0f, 3 }, { 4.0f, 4 } } };

inline constexpr std::array<BeatMark, 4> dottedBeatMarks { {
    { 0.375f, 16 }, { 0.75f, 16 }, { 1.5f, 16 }, { 3.0f, 16 } } };

inline constexpr std::array<BeatMark, 4> tripletBeatMarks { {
    { 1.0f / 6.0f, 15 }, { 1.0f / 3.0f, 15 }, { 2.0f / 3.0f, 15 }, { 4.0f / 3.0f, 15 } } };

inline constexpr std::array<TimeMark, 10> delayTimeMarks { {
    { 1, 100.0f, "100ms" }, { 1, 200.0f, "200ms" }, { 1, 300.0f, "300ms" }, { 1, 400.0f, "400ms" },
    { 0, 500.0f, "500ms" }, { 1, 600.0f, "600ms" }, { 1, 700.0f, "700ms" }, { 1, 800.0f, "800ms" },
    { 1, 900.0f, "900ms" }, { 0, 1000.0f, "1s" } } };

inline constexpr std::array<NoteValue, 21> beatsKnobNoteValues { {
    { "1/64", 0.0625f }, { "1/32", 0.125f }, { "1/16", 0.25f }, { "1/8", 0.5f },
    { "1/4", 1.0f }, { "1/2", 2.0f }, { "1/1", 4.0f },
    { "", 0.0f },
    { "1/64*", 0.09375f }, { "1/32*", 0.1875f }, { "1/16*", 0.375f }, { "1/8*", 0.75f },
    { "1/4*", 1.5f }, { "1/2*", 3.0f },
    { "", 0.0f },
    { "1/64T", 1.0f / 24.0f }, { "1/32T", 1.0f / 12.0f }, { "1/16T", 1.0f / 6.0f },
    { "1/8T", 1.0f / 3.0f }, { "1/4T", 2.0f / 3.0f }, { "1/2T", 4.0f / 3.0f } } };

// The record whose beats equal the value exactly (separators never match), or null.
const NoteValue* findNoteValue (float beats) noexcept;

// The note-symbol strip: 17 rows of 70 x 50 pixels, white symbols on a transparent ground,
// drawn as alpha masks. Rows 0-4 sixteenth to whole note, 5-9 dotted, 10-14 triplet,
// 15 a triplet "3", 16 a dot.
namespace NoteSymbolStrip
{
inline constexpr int numRows = 17;
inline constexpr int rowWidth = 70;
inline constexpr int rowHeight = 50;

// The strip drawn into a fresh image; used by noteSymbolStrip() and by the tests.
juce::Image render();
}

// The note-symbol strip beside the tables it belongs to. An accessor rather than a constant:
// the image is drawn on first use (message thread only) and released when the framework
// shuts down, because an image living until the code is unloaded would outlive the
// graphics back end.
juce::Image noteSymbolStrip();
