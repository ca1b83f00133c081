#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** Writes JSON in the host-state text layout: multi-line objects indented by two spaces,
    CR LF line breaks, plain ASCII (\uXXXX escapes) and every number as a double in a fixed
    decimal format. Kept independent of the framework's writer so saved projects stay
    byte-identical across framework versions. */
struct StateJsonWriter
{
    // The whole value as text.
    static juce::String toText (const juce::var& value);

    static void write (juce::OutputStream& out, const juce::var& value);

    // One number: scientific for magnitudes >= 1e6 or <= 1e-5 (zero included), "N.0" for
    // other whole numbers, else fixed with 15 significant decimals, shortened.
    // Non-finite values give "null".
    static std::string formatNumber (double value);
};
