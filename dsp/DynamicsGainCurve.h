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
    float getKneeEnd() const noexcept { return kneeEnd; }

private:
    float threshold = 0.0f, corner = 0.0f, lower = 1.0f, upper = 1.0f;
    float kneeStart = 0.0f, kneeEnd = 0.0f, kneeStartLevel = 0.0f;
    // Arc relative to its start: half-chord b and the bend sign (+1 bends down).
    float arcB = 0.0f, bend = 1.0f;
};
} // namespace vlx::Dynamics
