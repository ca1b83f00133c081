#include "processor/OrbiskParameterTable.h"

#include <iterator>
#include <unordered_map>

namespace
{
// "OFF", then the grid kinds whose bit is set in the index, joined by ", ".
juce::StringArray snapItems()
{
    static constexpr const char* kinds[] = { "NOTES", "DOTTED", "TRIPLET", "STEP" };

    juce::StringArray items { "OFF" };
    for (int i = 1; i < 16; ++i)
    {
        juce::StringArray parts;
        for (int bit = 0; bit < 4; ++bit)
            if ((i & (1 << bit)) != 0)
                parts.add (kinds[bit]);
        items.add (parts.joinIntoString (", "));
    }
    return items;
}

juce::StringArray stepItems()
{
    juce::StringArray items;
    for (int steps = 2; steps <= 16; ++steps)
        items.add (juce::String (steps));
    return items;
}

juce::StringArray delayModes() { return { "NOTES", "STEPS", "MILLISECONDS" }; }
juce::StringArray delayTypes() { return { "STANDARD", "PITCH WARP", "GRANULAR", "PING PONG" }; }
juce::StringArray filterModes() { return { "SLOPE", "RESO", "NOTCH", "COMBO", "SCOOP" }; }
juce::StringArray clipperTypes() { return { "NONE", "HOT", "CRUNCH", "BITE", "WARM", "DARK", "DIRTY" }; }

using Kind = OrbiskParameterKind;
using Lock = OrbiskLockGroup;

OrbiskParameterRow toggle (const char* id, Lock lock, bool containing, const char* name, bool on)
{
    return { id, Kind::toggle, lock, containing, name, 0.0f, 1.0f, on ? 1.0f : 0.0f };
}

OrbiskParameterRow choice (const char* id, Lock lock, const char* name, juce::StringArray (*items)(), int defaultIndex)
{
    OrbiskParameterRow row { id, Kind::choice, lock, true, name };
    row.defaultValue = static_cast<float> (defaultIndex);
    row.choices = items;
    return row;
}

OrbiskParameterRow number (const char* id, Lock lock, const char* name, float minimum, float maximum, float defaultValue,
                           const char* unit, float skew, bool symmetricSkew = false,
                           Kind kind = Kind::number)
{
    return { id, kind, lock, true, name, minimum, maximum, defaultValue, unit, skew, symmetricSkew };
}

// Made by a mapper of the audio graph, which defines its name and range.
OrbiskParameterRow mapped (const char* id, Lock lock, bool containing = true)
{
    return { id, Kind::mapped, lock, containing };
}

const OrbiskParameterRow rows[] = {
    toggle ("mix_lock", Lock::always, true, "Mix Lock", false),
    toggle ("echo_lock", Lock::always, true, "Echo Lock", false),
    toggle ("tone_lock", Lock::always, true, "Tone Lock", false),
    toggle ("buss", Lock::always, false, "Buss", false),
    toggle ("clear", Lock::always, false, "Clear", false),
    choice ("delay_mode", Lock::echo, "Delay Grid", delayModes, 0),
    choice ("delay_num_steps", Lock::echo, "Num Steps", stepItems, 14),
    toggle ("tempo_sync", Lock::echo, true, "Tempo Sync", true),
    number ("manual_tempo", Lock::echo, "Tempo", 40.0f, 400.0f, 120.0f, " BPM", 1.0f),
    choice ("delay_snap", Lock::echo, "Delay Snap", snapItems, 3),
    choice ("delay_type", Lock::tone, "Delay Behavior", delayTypes, 0),
    mapped ("inputlevel", Lock::mix),
    mapped ("outputlevel", Lock::mix),
    mapped ("dry", Lock::mix),
    mapped ("wet", Lock::mix),
    // Falls in the mix group through "dry" as well.
    mapped ("dry_fx", Lock::mix, false),
    mapped ("feedback_left", Lock::echo),
    mapped ("feedback_right", Lock::echo),
    mapped ("width", Lock::mix),
    toggle ("feedback_link", Lock::tone, true, "Feedback Link", true),
    mapped ("first_echo_beats_left", Lock::echo),
    mapped ("first_echo_beats_right", Lock::echo),
    mapped ("first_echo_time_left", Lock::echo),
    mapped ("first_echo_time_right", Lock::echo),
    mapped ("repeat_echo_beats_left", Lock::echo),
    mapped ("repeat_echo_beats_right", Lock::echo),
    mapped ("repeat_echo_time_left", Lock::echo),
    mapped ("repeat_echo_time_right", Lock::echo),
    toggle ("channel_link", Lock::echo, true, "Channel Link", true),
    toggle ("echo_link", Lock::echo, true, "Echo Link", false),
    toggle ("filter_section_active", Lock::tone, true, "Filter Active", true),
    number ("highpass_filter_freq", Lock::tone, "HP Freq", 20.0f, 20000.0f, 20.0f, "Hz", 0.25f, false, Kind::orderedNumber),
    number ("lowpass_filter_freq", Lock::tone, "LP Freq", 20.0f, 20000.0f, 20000.0f, "Hz", 0.25f, false, Kind::orderedNumber),
    choice ("highpass_filter_active", Lock::tone, "HP Mode", filterModes, 0),
    number ("highpass_filter_shape", Lock::tone, "HP Shape", -100.0f, 100.0f, 0.0f, "%", 1.0f),
    choice ("lowpass_filter_active", Lock::tone, "LP Mode", filterModes, 0),
    number ("lowpass_filter_shape", Lock::tone, "LP Shape", -100.0f, 100.0f, 0.0f, "%", 1.0f),
    toggle ("dynamics_section_active", Lock::tone, true, "Dynamics Active", true),
    mapped ("transientamount", Lock::tone),
    mapped ("transientlength", Lock::tone),
    number ("compressor_amount", Lock::tone, "Compression", 0.0f, 100.0f, 0.0f, "%", 1.0f),
    mapped ("ducker_amount", Lock::tone),
    mapped ("ducker_gate", Lock::tone),
    mapped ("ducker_speed", Lock::tone),
    toggle ("character_section_active", Lock::tone, true, "Character Active", true),
    number ("character_drive", Lock::tone, "Drive", 0.0f, 36.0f, 0.0f, "dB", 1.0f),
    choice ("clipper_type", Lock::tone, "Character Type", clipperTypes, 1),
    mapped ("Noiseamount", Lock::tone),
    mapped ("Noisetype", Lock::tone),
    toggle ("soundstage_section_active", Lock::tone, true, "Soundstage Active", true),
    number ("spread", Lock::echo, "Spread", -100.0f, 100.0f, 0.0f, "%", 0.35f, true),
    mapped ("crossmix_angle", Lock::tone),
    mapped ("ping_pong_pan", Lock::tone),
    number ("mod_amount", Lock::tone, "Chorus Amount", 0.0f, 100.0f, 0.0f, "%", 1.0f),
    number ("delay_mod_amount", Lock::tone, "Mod Amount", 0.0f, 100.0f, 30.0f, "%", 1.0f),
    number ("mod_rate", Lock::tone, "Chorus Speed", 0.1f, 10.0f, 1.0f, "Hz", 0.33f),
    number ("grain_spray", Lock::tone, "Grain Spray", 0.0f, 100.0f, 30.0f, "%", 1.0f),
    number ("grain_size", Lock::tone, "Grain Size", 10.0f, 1000.0f, 100.0f, "mS", 0.33f),
    mapped ("drenchel_mix", Lock::tone),
    mapped ("drenchel_feedback", Lock::tone),

    // Keys of states written by older versions, converted into the filters.
    { "filter_center_freq", Kind::legacyKey, Lock::tone, false },
    { "filter_width", Kind::legacyKey, Lock::tone, false },
};

// Looked up from any thread, the audio thread included: built at load time, so that a
// lookup of a known id neither searches nor allocates.
const std::unordered_map<juce::String, const OrbiskParameterRow*> rowById = []
{
    std::unordered_map<juce::String, const OrbiskParameterRow*> table;
    for (const auto& row : rows)
        table.emplace (row.id, &row);
    return table;
}();
} // namespace

const OrbiskParameterRow* OrbiskParameterTable::begin() noexcept { return std::begin (rows); }
const OrbiskParameterRow* OrbiskParameterTable::end() noexcept { return std::end (rows); }

const OrbiskParameterRow* OrbiskParameterTable::find (const juce::String& id) noexcept
{
    const auto found = rowById.find (id);
    return found != rowById.end() ? found->second : nullptr;
}

OrbiskLockGroup OrbiskParameterTable::lockGroupOf (const juce::String& key)
{
    if (const auto* row = find (key))
        return row->lockGroup;

    for (const auto group : { Lock::always, Lock::mix, Lock::echo, Lock::tone })
        for (const auto& row : rows)
            if (row.lockGroup == group && row.matchesContaining && key.contains (row.id))
                return group;

    return Lock::none;
}
