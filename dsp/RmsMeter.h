#pragma once

#include "dsp/AudioMeter.h"
#include "dsp/StereoLanes.h"

namespace vlx::RmsMeter
{
template <int Channels, int Width>
using ProcessorParameters = AudioMeterParameters<Channels, Width>;

template <int Channels, int Width>
using ProcessorParametersDefault = AudioMeterParametersDefault<Channels, Width>;

/** Mean square with 1 s attack and release, shown as its square root. */
struct Kind
{
    static constexpr const char* name = "RMS Meter";
    // Attack left, attack right, release left, release right.
    static constexpr std::array<float, 4> times { 1.0f, 1.0f, 1.0f, 1.0f };

    // Both channels side by side in SSE2 lanes, each with the per-channel steps: the attack
    // coefficient where the mean square is below the new square, the release one elsewhere.
    template <typename State, typename Frame>
    static void advance (State& detector, const Frame& x) noexcept
    {
        static_assert (Frame::RowsAtCompileTime == 2 && sizeof (Frame) == 2 * sizeof (float), "stereo float frames");
        const __m128 value = lanes::loadPair (x.data());
        const __m128 s = _mm_mul_ps (value, value);
        const __m128 meanSquare = lanes::loadPair (detector.meanSquare.data());
        const __m128 coefficient = lanes::select (_mm_cmplt_ps (meanSquare, s), lanes::loadPair (detector.coefficients.data()),
                                                  lanes::loadPair (detector.coefficients.data() + 2));
        lanes::storePair (detector.meanSquare.data(), _mm_add_ps (_mm_mul_ps (_mm_sub_ps (meanSquare, s), coefficient), s));
    }

    template <typename State>
    static auto level (const State& detector) noexcept
    {
        return decltype (detector.meanSquare) (detector.meanSquare.sqrt());
    }
};

/** "RMS Meter" node: passes its input through and meters it. */
template <typename T, int Channels, int Width>
using Meter = MeterOfKind<Kind, T, Channels, Width>;

template <typename T, int Channels, int Width>
using Algorithm = typename Meter<T, Channels, Width>::Algorithm;

} // namespace vlx::RmsMeter

namespace vlx
{
extern template class MeterOfKind<RmsMeter::Kind, float, 2, 1>;
} // namespace vlx
