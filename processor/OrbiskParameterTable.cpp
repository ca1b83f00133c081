#include "processor/OrbiskParameterTable.h"

#include "processor/OrbiskParameterIds.h"

#include <iterator>
#include <unordered_map>

namespace
{
namespace Ids = OrbiskParameterIds;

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
    toggle (Ids::mixLock, Lock::always, true, "Mix Lock", false),
    toggle (Ids::echoLock, Lock::always, true, "Echo Lock", false),
    toggle (Ids::toneLock, Lock::always, true, "Tone Lock", false),
    toggle (Ids::buss, Lock::always, false, "Buss", false),
    toggle (Ids::clear, Lock::always, false, "Clear", false),
    choice (Ids::delayMode, Lock::echo, "Delay Grid", delayModes, 0),
    choice (Ids::delayNumSteps, Lock::echo, "Num Steps", stepItems, 14),
    toggle (Ids::tempoSync, Lock::echo, true, "Tempo Sync", true),
    number (Ids::manualTempo, Lock::echo, "Tempo", 40.0f, 400.0f, 120.0f, " BPM", 1.0f),
    choice (Ids::delaySnap, Lock::echo, "Delay Snap", snapItems, 3),
    choice (Ids::delayType, Lock::tone, "Delay Behavior", delayTypes, 0),
    mapped (Ids::inputLevel, Lock::mix),
    mapped (Ids::outputLevel, Lock::mix),
    mapped (Ids::dry, Lock::mix),
    mapped (Ids::wet, Lock::mix),
    // Falls in the mix group through "dry" as well.
    mapped (Ids::dryFx, Lock::mix, false),
    mapped (Ids::feedbackLeft, Lock::echo),
    mapped (Ids::feedbackRight, Lock::echo),
    mapped (Ids::width, Lock::mix),
    toggle (Ids::feedbackLink, Lock::tone, true, "Feedback Link", true),
    mapped (Ids::firstEchoBeatsLeft, Lock::echo),
    mapped (Ids::firstEchoBeatsRight, Lock::echo),
    mapped (Ids::firstEchoTimeLeft, Lock::echo),
    mapped (Ids::firstEchoTimeRight, Lock::echo),
    mapped (Ids::repeatEchoBeatsLeft, Lock::echo),
    mapped (Ids::repeatEchoBeatsRight, Lock::echo),
    mapped (Ids::repeatEchoTimeLeft, Lock::echo),
    mapped (Ids::repeatEchoTimeRight, Lock::echo),
    toggle (Ids::channelLink, Lock::echo, true, "Channel Link", true),
    toggle (Ids::echoLink, Lock::echo, true, "Echo Link", false),
    toggle (Ids::filterSectionActive, Lock::tone, true, "Filter Active", true),
    number (Ids::highpassFilterFreq, Lock::tone, "HP Freq", 20.0f, 20000.0f, 20.0f, "Hz", 0.25f, false, Kind::orderedNumber),
    number (Ids::lowpassFilterFreq, Lock::tone, "LP Freq", 20.0f, 20000.0f, 20000.0f, "Hz", 0.25f, false, Kind::orderedNumber),
    choice (Ids::highpassFilterMode, Lock::tone, "HP Mode", filterModes, 0),
    number (Ids::highpassFilterShape, Lock::tone, "HP Shape", -100.0f, 100.0f, 0.0f, "%", 1.0f),
    choice (Ids::lowpassFilterMode, Lock::tone, "LP Mode", filterModes, 0),
    number (Ids::lowpassFilterShape, Lock::tone, "LP Shape", -100.0f, 100.0f, 0.0f, "%", 1.0f),
    toggle (Ids::dynamicsSectionActive, Lock::tone, true, "Dynamics Active", true),
    mapped (Ids::transientAmount, Lock::tone),
    mapped (Ids::transientLength, Lock::tone),
    number (Ids::compressorAmount, Lock::tone, "Compression", 0.0f, 100.0f, 0.0f, "%", 1.0f),
    mapped (Ids::duckerAmount, Lock::tone),
    mapped (Ids::duckerGate, Lock::tone),
    mapped (Ids::duckerSpeed, Lock::tone),
    toggle (Ids::characterSectionActive, Lock::tone, true, "Character Active", true),
    number (Ids::characterDrive, Lock::tone, "Drive", 0.0f, 36.0f, 0.0f, "dB", 1.0f),
    choice (Ids::clipperType, Lock::tone, "Character Type", clipperTypes, 1),
    mapped (Ids::noiseAmount, Lock::tone),
    mapped (Ids::noiseType, Lock::tone),
    toggle (Ids::soundstageSectionActive, Lock::tone, true, "Soundstage Active", true),
    number (Ids::spread, Lock::echo, "Spread", -100.0f, 100.0f, 0.0f, "%", 0.35f, true),
    mapped (Ids::crossmixAngle, Lock::tone),
    mapped (Ids::pingPongPan, Lock::tone),
    number (Ids::modAmount, Lock::tone, "Chorus Amount", 0.0f, 100.0f, 0.0f, "%", 1.0f),
    number (Ids::delayModAmount, Lock::tone, "Mod Amount", 0.0f, 100.0f, 30.0f, "%", 1.0f),
    number (Ids::modRate, Lock::tone, "Chorus Speed", 0.1f, 10.0f, 1.0f, "Hz", 0.33f),
    number (Ids::grainSpray, Lock::tone, "Grain Spray", 0.0f, 100.0f, 30.0f, "%", 1.0f),
    number (Ids::grainSize, Lock::tone, "Grain Size", 10.0f, 1000.0f, 100.0f, "mS", 0.33f),
    mapped (Ids::drenchelMix, Lock::tone),
    mapped (Ids::drenchelFeedback, Lock::tone),

    // Keys of states written by older versions, converted into the filters.
    { Ids::legacyFilterCentre, Kind::legacyKey, Lock::tone, false },
    { Ids::legacyFilterWidth, Kind::legacyKey, Lock::tone, false },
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
