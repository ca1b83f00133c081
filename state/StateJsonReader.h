#pragma once

#include <juce_core/juce_core.h>

/** Parses JSON that comes from outside (host state blocks, stored property texts) without
    exposing the framework's recursive parser to deep nesting or its number readers to
    overlong literals. Also converts stored values to float without overflow. */
struct StateJsonReader
{
    struct Limits
    {
        int maxBytes = 4 * 1024 * 1024;
        int maxDepth = 32;
    };

    // Why a text was refused before parsing; empty when it may be parsed.
    static juce::String checkText (const juce::String& text, const Limits& limits);

    // The parsed object or array, or void (with error set) when the text is refused or does
    // not parse.
    static juce::var parse (const juce::String& text, const Limits& limits, juce::String* error = nullptr);

    // Pairs of surrogate escapes inside strings replaced by the character they encode; the
    // framework's reader would decode each half on its own.
    static juce::String joinSurrogatePairs (const juce::String& text);

    // Every decimal literal outside strings that has a point or an exponent rewritten in the
    // shortest scientific form of its correctly rounded double, which the framework's reader
    // takes in exactly; other literals as they are.
    static juce::String withExactNumbers (const juce::String& text);

    // A stored value as float: numbers and bools as they are, texts by their leading decimal
    // number (0 when there is none), anything else 0. NaN gives 0; magnitudes beyond the
    // float range saturate at the largest finite float.
    static float toFloat (const juce::var& value) noexcept;

    // A stored value as text; objects and arrays, which have no text form, give "".
    static juce::String toText (const juce::var& value);

    // A stored switch: bools as they are, numbers and numeric texts when not zero, the text
    // "true" in any case.
    static bool toBool (const juce::var& value);
};
