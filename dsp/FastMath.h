#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vlx
{
// Polynomial approximation of 2^y, used for every smoothing and time coefficient.
// Valid for y > -127; callers clamp where an input could push it below.
inline float fastExp2 (float y) noexcept
{
    const float t = y + 127.0f;
    const auto i = static_cast<std::int32_t> (t);  // truncation toward zero
    const float f = t - static_cast<float> (i);
    const float p = ((((0.0018791007f * f + 0.0089916978f) * f + 0.0558179095f) * f
                      + 0.240159601f) * f + 0.693151712f) * f + 1.0f;
    const auto bits = static_cast<std::uint32_t> (i) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

// log2 x for normal, finite x > 0: exponent plus the atanh series of the mantissa folded
// into [0.707, 1.414); the series error is below 2e-9, so what remains is float rounding
// (about 6e-8 of the result).
inline float approxLog2 (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    auto exponent = static_cast<int> ((bits >> 23) & 0xffu) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &bits, sizeof (m));
    if (m > 1.41421356f)
    {
        m *= 0.5f;
        ++exponent;
    }
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = t * (2.88539008f + t2 * (0.961796694f + t2 * (0.577078016f + t2 * (0.412198583f + t2 * 0.320598898f))));
    return static_cast<float> (exponent) + series;
}

// e^x through fastExp2.
inline float fastExp (float x) noexcept { return fastExp2 (x * 1.44269502f); }

// One-pole coefficient that covers 90 % of a step in `seconds`: 1 - 10^(-1 / (T * rate)).
inline float smoothingCoefficient (float seconds, float sampleRate) noexcept
{
    return 1.0f - fastExp2 ((-2.302585093f / (seconds * sampleRate)) * 1.442695f);
}

// Envelope time law e^(-2.2 / (t * rate)).
inline float envelopeCoefficient (float seconds, float sampleRate) noexcept
{
    const float samples = seconds * sampleRate;
    return fastExp2 (-3.1739292f / (samples > 1.0f ? samples : 1.0f));
}
} // namespace vlx
