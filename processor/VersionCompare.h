#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Major, minor and patch numbers of a dotted version text. */
using VersionNumbers = std::array<int, 3>;

/** Reads "major.minor.patch" with atoi rules per field (leading white space and sign,
    stops at the first non-digit, no digits gives 0, a missing field gives 0).
    Numbers beyond the int range saturate instead of overflowing. */
VersionNumbers parseVersion (const juce::String& text) noexcept;

/** True when version a is older than version b, comparing the fields as numbers. */
bool isVersionLessThan (const juce::String& a, const juce::String& b) noexcept;
