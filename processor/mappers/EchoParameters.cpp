#include "processor/mappers/EchoParameters.h"

#include <algorithm>

template <int Channels, int Width>
EchoParameters<Channels, Width>::EchoParameters (const char* ids, const char* names)
    : idPrefix (ids), namePrefix (names)
{
}

template <int Channels, int Width>
void EchoParameters<Channels, Width>::createParameters (const juce::String&)
{
    if (beatsLeft != nullptr)
        return;

    const auto beats = [this] (const char* side, const char* sideName)
    {
        return store.make<VelnorParameterFloat> (juce::ParameterID { idPrefix + "_beats_" + side, 1 },
                                                 namePrefix + " Beats " + sideName,
                                                 0.001f, 4.0f, 0.5f, juce::String(), 1.0f, false);
    };
    const auto time = [this] (const char* side, const char* sideName)
    {
        return store.make<VelnorParameterFloat> (juce::ParameterID { idPrefix + "_time_" + side, 1 },
                                                 namePrefix + " Time " + sideName,
                                                 10.0f, 1000.0f, 250.0f, "mS", 1.0f, false);
    };

    beatsLeft = beats ("left", "L");
    beatsRight = beats ("right", "R");
    timeLeft = time ("left", "L");
    timeRight = time ("right", "R");
}

template <int Channels, int Width>
void EchoParameters<Channels, Width>::addParameters (ParameterList& destination)
{
    store.moveInto (destination);
}

template <int Channels, int Width>
void EchoParameters<Channels, Width>::fillRecord (Record& out, const EchoParameters& timeSource) const noexcept
{
    using namespace mapping;

    out.useMilliseconds = index (delayMode) >= 2 ? 1 : 0;

    // Per behaviour (standard, pitch warp, granular, ping pong): module read mode, slew,
    // modulation ceiling, left inversion and whether "delay_mod_amount" sets the amount.
    struct Behaviour { int moduleType; bool slew; float modRangeMs; bool invertLeft; bool delayModSetsAmount; };
    static constexpr Behaviour behaviours[] = {
        { 5, false, 10.0f, true, false },
        { 4, true, 100.0f, false, true },
        { 0, false, 100000.0f, true, true },
        { 5, false, 10.0f, false, false },
    };

    const auto& behaviour = behaviours[std::clamp (index (delayType), 0, 3)];
    out.delayType = behaviour.moduleType;
    out.slew = behaviour.slew;
    out.modRangeMs = behaviour.modRangeMs;
    out.invertLeftModulation = behaviour.invertLeft;
    const VelnorParameterFloat* amountSource = behaviour.delayModSetsAmount ? delayModAmount : modAmount;

    const bool soundstage = isOn (soundstageActive);
    out.modAmount = soundstage ? value (amountSource) : 0.0f;
    out.grainSpray = soundstage ? value (grainSpray) : 0.0f;
    out.modRate = value (modRate);
    out.grainSize = value (grainSize);

    // Spread offsets always come from this echo's own times; the caps keep both sides
    // at or above zero for any spread within -100..100 %.
    const float g = soundstage ? value (spread) * 0.01f : 0.0f;
    const float ownTimeLeft = value (timeLeft), ownTimeRight = value (timeRight);
    const float ownBeatsLeft = value (beatsLeft), ownBeatsRight = value (beatsRight);
    const float timeOffset = std::min ({ ownTimeRight, ownTimeLeft, 50.0f }) * g;
    const float beatOffset = std::min ({ ownBeatsRight, ownBeatsLeft, 0.1f }) * g;

    const bool linked = isOn (channelLink);
    const float sourceTimeLeft = value (timeSource.timeLeft);
    const float sourceBeatsLeft = value (timeSource.beatsLeft);
    const float sourceTimeRight = linked ? sourceTimeLeft : value (timeSource.timeRight);
    const float sourceBeatsRight = linked ? sourceBeatsLeft : value (timeSource.beatsRight);

    out.timeMs[0] = sourceTimeLeft + timeOffset;
    out.timeMs[1] = sourceTimeRight - timeOffset;
    out.beats[0] = sourceBeatsLeft + beatOffset;
    out.beats[1] = sourceBeatsRight - beatOffset;
}

template class EchoParameters<2, 1>;
