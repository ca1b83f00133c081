#include "dsp/DynamicsGainCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vlx::Dynamics
{
namespace
{
    float limit (float value, float low, float high, float fallback) noexcept
    {
        return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
    }
}

GainCurve GainCurve::make (float thresholdDb, float lowerSlope, float upperSlope,
                           float kneeDb, float makeupDb) noexcept
{
    GainCurve c;
    c.threshold = limit (thresholdDb, -1000.0f, 1000.0f, 0.0f);
    c.corner = c.threshold + limit (makeupDb, -1000.0f, 1000.0f, 0.0f);
    c.lower = limit (lowerSlope, -1000.0f, 1000.0f, 1.0f);
    c.upper = limit (upperSlope, -1000.0f, 1000.0f, 1.0f);

    const float knee = std::abs (c.lower - c.upper) < 1.0e-10f ? 0.0f : limit (kneeDb, 0.0f, 200.0f, 0.0f);

    // Unit-direction factors of both slopes.
    const float invLower = 1.0f / std::sqrt (1.0f + c.lower * c.lower);
    const float invUpper = 1.0f / std::sqrt (1.0f + c.upper * c.upper);
    c.kneeStart = c.threshold - knee * invLower;
    c.kneeEnd = c.threshold + knee * invUpper;
    c.kneeStartLevel = c.corner - knee * c.lower * invLower;

    if (knee > 0.0f)
    {
        // Sine and cosine of the turn between the slopes; the arc's radius is
        // knee * (1 + cos) / |sin|, kept here as its vertical projection at the start.
        const float sine = (c.upper - c.lower) * invLower * invUpper;
        const float cosine = (1.0f + c.lower * c.upper) * invLower * invUpper;
        c.arcB = knee * (1.0f + cosine) * invLower / std::abs (sine);
        c.bend = c.upper < c.lower ? 1.0f : -1.0f;
    }
    return c;
}

float GainCurve::exactIdentityCeiling() const noexcept
{
    // x - 0 == x, x * 1 == x and 0 + x == x hold exactly for every float.
    if (lower != 1.0f || threshold != 0.0f || corner != 0.0f)
        return -std::numeric_limits<float>::infinity();
    return upper == 1.0f ? std::numeric_limits<float>::infinity() : kneeStart;
}

float GainCurve::outputLevel (float x) const noexcept
{
    if (x <= kneeStart)
        return corner + (x - threshold) * lower;
    if (x >= kneeEnd)
        return corner + (x - threshold) * upper;

    // Circle through the knee start, written as sqrt(b^2 + w) - b = w / (sqrt(b^2 + w) + b)
    // so that nearly equal slopes (a huge radius) keep their precision.
    const float u = x - kneeStart;
    const float w = 2.0f * lower * arcB * u - bend * u * u;
    const float root = std::sqrt (std::max (arcB * arcB + bend * w, 0.0f));
    return kneeStartLevel + w / (root + arcB);
}
} // namespace vlx::Dynamics
