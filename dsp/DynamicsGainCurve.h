#pragma once

#include "dsp/StereoLanes.h"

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

    // outputLevel per lane: each lane takes the branch the scalar form would, computed with
    // the same operations in the same order.
    __m128 outputLevels (__m128 x) const noexcept
    {
        const __m128 offset = _mm_sub_ps (x, _mm_set1_ps (threshold));
        const __m128 below = _mm_add_ps (_mm_set1_ps (corner), _mm_mul_ps (offset, _mm_set1_ps (lower)));
        const __m128 above = _mm_add_ps (_mm_set1_ps (corner), _mm_mul_ps (offset, _mm_set1_ps (upper)));
        const __m128 belowKnee = _mm_cmple_ps (x, _mm_set1_ps (kneeStart));
        const __m128 aboveKnee = _mm_cmpge_ps (x, _mm_set1_ps (kneeEnd));
        // Most keys sit clear of the knee: the arc is then picked by no lane.
        if (_mm_movemask_ps (_mm_or_ps (belowKnee, aboveKnee)) == 15)
            return lanes::select (belowKnee, below, above);
        const __m128 u = _mm_sub_ps (x, _mm_set1_ps (kneeStart));
        const __m128 w = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.0f * lower * arcB), u), _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (bend), u), u));
        const __m128 root = _mm_sqrt_ps (_mm_max_ps (_mm_setzero_ps(), _mm_add_ps (_mm_set1_ps (arcB * arcB), _mm_mul_ps (_mm_set1_ps (bend), w))));
        const __m128 arc = _mm_add_ps (_mm_set1_ps (kneeStartLevel), _mm_div_ps (w, _mm_add_ps (root, _mm_set1_ps (arcB))));
        return lanes::select (belowKnee, below, lanes::select (aboveKnee, above, arc));
    }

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
