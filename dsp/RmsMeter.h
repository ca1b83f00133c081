#pragma once

#include "dsp/AudioMeter.h"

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

    template <typename State, typename Frame>
    static void advance (State& detector, const Frame& x) noexcept
    {
        const Frame s = x * x;
        for (int c = 0; c < Frame::RowsAtCompileTime; ++c)
        {
            // Attack lanes first, then release lanes.
            const auto lane = static_cast<size_t> (detector.meanSquare (c) < s (c) ? c : Frame::RowsAtCompileTime + c);
            const float coefficient = detector.coefficients[lane];
            detector.meanSquare (c) = (detector.meanSquare (c) - s (c)) * coefficient + s (c);
        }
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
