#pragma once

#include <cmath>

namespace vlx
{
// Guards for values that come from parameter records or the host: NaN never passes.

// Clamp to [low, high] with NaN sent to `low` (infinities clamp to the ends).
inline float clampOrLow (float value, float low, float high) noexcept
{
    return value > low ? (value < high ? value : high) : low;
}

inline float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace vlx
