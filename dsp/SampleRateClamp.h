#pragma once

#include <cmath>

namespace vlx
{
// Rates below a few hertz would push the effects' 10 ms smoothing coefficients out of
// fastExp2's range; non-finite rates are refused too.
inline bool isUsableSampleRate (float sampleRate) noexcept
{
    return sampleRate >= 8.0f && std::isfinite (sampleRate);
}

// The rate itself when usable, else the fallback.
inline float usableSampleRateOr (float sampleRate, float fallback = 48000.0f) noexcept
{
    return isUsableSampleRate (sampleRate) ? sampleRate : fallback;
}
} // namespace vlx
