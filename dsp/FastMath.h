#pragma once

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
