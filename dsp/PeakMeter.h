#pragma once

#include "dsp/AudioMeter.h"

namespace vlx::PeakMeter
{
template <int Channels, int Width>
using ProcessorParameters = AudioMeterParameters<Channels, Width>;

template <int Channels, int Width>
using ProcessorParametersDefault = AudioMeterParametersDefault<Channels, Width>;

/** Instant-attack peak envelope of the sample values, with a 0.3 s release. It follows the
    values, not their magnitude: negative samples never raise it.
*/
struct Kind
{
    static constexpr const char* name = "Peak Meter";
    // Attack left, attack right (unused: the attack is instant), release left, release right.
    static constexpr std::array<float, 4> times { 0.000001f, 0.000001f, 0.3f, 0.3f };

    template <typename State, typename Frame>
    static void advance (State& detector, const Frame& x) noexcept
    {
        const Frame release { detector.coefficients[2], detector.coefficients[3] };
        detector.peak = x.max (detector.peak * release);
    }

    template <typename State>
    static auto level (const State& detector) noexcept
    {
        return detector.peak;
    }
};

/** "Peak Meter" node: passes its input through and meters it. */
template <typename T, int Channels, int Width>
using Meter = MeterOfKind<Kind, T, Channels, Width>;

template <typename T, int Channels, int Width>
using Algorithm = typename Meter<T, Channels, Width>::Algorithm;

} // namespace vlx::PeakMeter

namespace vlx
{
extern template class MeterOfKind<PeakMeter::Kind, float, 2, 1>;
} // namespace vlx
