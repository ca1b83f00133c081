#pragma once

namespace vlx::Dynamics
{
// Static curve of the dynamics node in decibels: two straight slopes meeting at the
// threshold, joined by a circular arc tangent to both, `knee` dB along each slope
// from the corner. Built once per change of the smoothed values, evaluated per sample.
class GainCurve
{
public:
    // Slopes are limited to +-1000 and the knee to 0 .. 200 dB; equal slopes have no knee.
    static GainCurve make (float thresholdDb, float lowerSlope, float upperSlope,
                           float kneeDb, float makeupDb) noexcept;

    // Output level in dB for an input level in dB.
    float outputLevel (float inputDb) const noexcept;

    float getKneeStart() const noexcept { return kneeStart; }

    // Input level in dB at or below which outputLevel(x) returns x bit for bit (unit lower
    // slope through 0 dB with no make-up); -infinity when there is none, +infinity when the
    // whole curve is that identity.
    float exactIdentityCeiling() const noexcept;

    // Both slopes 1 and no make-up: the output equals the input up to the rounding of
    // (x - threshold) + threshold, a few millionths of a dB.
    bool isUnitSlope() const noexcept { return lower == 1.0f && upper == 1.0f && corner == threshold; }
    float getKneeEnd() const noexcept { return kneeEnd; }

private:
    float threshold = 0.0f, corner = 0.0f, lower = 1.0f, upper = 1.0f;
    float kneeStart = 0.0f, kneeEnd = 0.0f, kneeStartLevel = 0.0f;
    // Arc relative to its start: half-chord b and the bend sign (+1 bends down).
    float arcB = 0.0f, bend = 1.0f;
};
} // namespace vlx::Dynamics
