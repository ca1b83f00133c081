#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>

// The lock switch that protects a parameter from presets, state loads and A/B switching.
enum class OrbiskLockGroup { none, always, mix, echo, tone };

// Who creates a row's parameter: the processor from the row itself, a mapper of the audio
// graph (which defines the range), or nobody (a key of older states).
enum class OrbiskParameterKind { toggle, choice, number, orderedNumber, mapped, legacyKey };

/** One row per product parameter, in the order the host sees them (after the six global
    parameters of the base), plus the keys of older states that a lock still covers.
*/
struct OrbiskParameterRow
{
    const char* id;
    OrbiskParameterKind kind;
    OrbiskLockGroup lockGroup;
    // An unknown key (older or foreign states) that contains this id falls in its group.
    bool matchesContaining;

    // Processor-owned rows only; a choice uses `choices` and takes `defaultValue` as index.
    const char* name = nullptr;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    const char* unit = "";
    float skew = 1.0f;
    bool symmetricSkew = false;
    juce::StringArray (*choices)() = nullptr;
};

namespace OrbiskParameterTable
{
    const OrbiskParameterRow* begin() noexcept;
    const OrbiskParameterRow* end() noexcept;

    // The row with exactly this id, or nullptr.
    const OrbiskParameterRow* find (const juce::String& id) noexcept;

    // The group of a key: its own row's, else the group of the first id it contains, tried
    // in the order always, mix, echo, tone. Never allocates for ids of the table.
    OrbiskLockGroup lockGroupOf (const juce::String& key);
}
