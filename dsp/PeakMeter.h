#pragma once

#include "dsp/AudioMeter.h"
#include "dsp/StereoLanes.h"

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

    // Both channels in SSE2 lanes: max (x, peak * release) as std::max (x, .) takes it,
    // which is max_ps with the operands swapped (NaN included).
    template <typename State, typename Frame>
    static void advance (State& detector, const Frame& x) noexcept
    {
        static_assert (Frame::RowsAtCompileTime == 2 && sizeof (Frame) == 2 * sizeof (float), "stereo float frames");
        const __m128 decayed = _mm_mul_ps (lanes::loadPair (detector.peak.data()), lanes::loadPair (detector.coefficients.data() + 2));
        lanes::storePair (detector.peak.data(), _mm_max_ps (decayed, lanes::loadPair (x.data())));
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
