#pragma once

// Meanings of the choice indices the main page reads, and the numbering of its stacked
// controls. The indices are those of the parameters' item lists.

// "delay_mode" items.
enum class OrbiskGridMode
{
    notes = 0,
    steps = 1,
    milliseconds = 2
};

// An index outside the notes and steps items counts as the milliseconds grid.
constexpr OrbiskGridMode gridModeFromIndex (int index) noexcept
{
    return index == 0 ? OrbiskGridMode::notes
                      : (index == 1 ? OrbiskGridMode::steps : OrbiskGridMode::milliseconds);
}

// "delay_snap": the index is a set of these bits; 0 ("OFF") snaps to nothing.
enum OrbiskSnapBit : int
{
    snapNotes = 1,
    snapDotted = 2,
    snapTriplet = 4,
    snapSteps = 8
};

constexpr bool hasSnapBit (int snapIndex, OrbiskSnapBit bit) noexcept { return (snapIndex & bit) != 0; }

// "delay_type" items; any other index is `unknown`.
enum class OrbiskBehaviour
{
    standard = 0,
    pitchWarp = 1,
    granular = 2,
    pingPong = 3,
    unknown
};

constexpr OrbiskBehaviour behaviourFromIndex (int index) noexcept
{
    return index >= 0 && index <= 3 ? static_cast<OrbiskBehaviour> (index) : OrbiskBehaviour::unknown;
}

// The variant of a control stack that depends on all three links: the links as binary digits.
// Stacks that depend on fewer links number their variants the same way over those links.
constexpr int numControlVariants = 8;

constexpr int controlVariantIndex (bool channelLink, bool echoLink, bool feedbackLink) noexcept
{
    return 4 * (channelLink ? 1 : 0) + 2 * (echoLink ? 1 : 0) + (feedbackLink ? 1 : 0);
}
