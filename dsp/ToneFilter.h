#pragma once

#include "dsp/StereoLanes.h"

#include <cmath>

namespace vlx
{
// One channel of a trapezoidal state-variable filter with five responses; gain (dB),
// frequency (Hz) and Q are given per sample so they can follow smoothed controls.
class ToneFilter
{
public:
    enum class Response
    {
        highPass,
        lowShelf,
        bell,
        highShelf,
        lowPass
    };

    void setResponse (Response r) noexcept;
    Response getResponse() const noexcept { return response; }

    // Stores 1 / rate and clears the integrators.
    void setSampleRate (double sampleRate) noexcept;
    void reset() noexcept { s1 = s2 = 0.0f; }

    // Per-sample coefficients for one setting; channels with the same response and
    // settings can share one computation.
    struct Coefficients
    {
        float g = 0.0f, k = 1.0f, hpWeight = 0.0f, bpWeight = 0.0f, lpWeight = 0.0f;
    };

    Coefficients computeCoefficients (float gainDb, float frequencyHz, float q) const noexcept;

    // As computeCoefficients, but reuses the last result while the settings stay the same
    // (smoothed controls at rest), which saves the tan and the power.
    const Coefficients& coefficientsFor (float gainDb, float frequencyHz, float q) noexcept
    {
        if (gainDb != cachedGainDb || frequencyHz != cachedFrequencyHz || q != cachedQ)
        {
            cached = computeCoefficients (gainDb, frequencyHz, q);
            cachedGainDb = gainDb;
            cachedFrequencyHz = frequencyHz;
            cachedQ = q;
        }
        return cached;
    }

    float process (float v, const Coefficients& c) noexcept
    {
        const float hp = (v - (c.g + c.k) * s1 - s2) / (1.0f + c.g * (c.g + c.k));
        const float bp = c.g * hp + s1;
        const float lp = c.g * bp + s2;
        s1 = c.g * hp + bp;
        s2 = c.g * bp + lp;
        return hp * c.hpWeight + bp * c.bpWeight + lp * c.lpWeight;
    }

    float process (float v, float gainDb, float frequencyHz, float q) noexcept
    {
        return process (v, computeCoefficients (gainDb, frequencyHz, q));
    }

    // Two filters with shared coefficients stepped together, one per lane: the arithmetic
    // of process, lane by lane. store() writes the integrators back.
    class Pair
    {
    public:
        Pair (ToneFilter& leftFilter, ToneFilter& rightFilter, const Coefficients& c) noexcept
            : left (leftFilter), right (rightFilter),
              s1 (lanes::pair (leftFilter.s1, rightFilter.s1)), s2 (lanes::pair (leftFilter.s2, rightFilter.s2))
        {
            setCoefficients (c);
        }

        // For coefficients that follow a moving control frame by frame.
        void setCoefficients (const Coefficients& c) noexcept
        {
            g = _mm_set1_ps (c.g);
            gk = _mm_set1_ps (c.g + c.k);
            denominator = _mm_set1_ps (1.0f + c.g * (c.g + c.k));
            hpWeight = _mm_set1_ps (c.hpWeight);
            bpWeight = _mm_set1_ps (c.bpWeight);
            lpWeight = _mm_set1_ps (c.lpWeight);
        }

        __m128 process (__m128 v) noexcept
        {
            const __m128 hp = _mm_div_ps (_mm_sub_ps (_mm_sub_ps (v, _mm_mul_ps (gk, s1)), s2), denominator);
            const __m128 bp = _mm_add_ps (_mm_mul_ps (g, hp), s1);
            const __m128 lp = _mm_add_ps (_mm_mul_ps (g, bp), s2);
            s1 = _mm_add_ps (_mm_mul_ps (g, hp), bp);
            s2 = _mm_add_ps (_mm_mul_ps (g, bp), lp);
            return _mm_add_ps (_mm_add_ps (_mm_mul_ps (hp, hpWeight), _mm_mul_ps (bp, bpWeight)), _mm_mul_ps (lp, lpWeight));
        }

        // process, except that lanes set in `hold` give 0 and keep their integrators.
        __m128 processUnless (__m128 hold, __m128 v) noexcept
        {
            const __m128 keep1 = s1, keep2 = s2;
            const __m128 y = process (v);
            s1 = lanes::select (hold, keep1, s1);
            s2 = lanes::select (hold, keep2, s2);
            return _mm_andnot_ps (hold, y);
        }

        // All ones in the lanes whose integrators are both exactly zero (isClear per lane).
        __m128 clearLanes() const noexcept
        {
            const __m128 zero = _mm_setzero_ps();
            return _mm_and_ps (_mm_cmpeq_ps (s1, zero), _mm_cmpeq_ps (s2, zero));
        }

        void store() noexcept
        {
            left.s1 = lanes::lane0 (s1);
            left.s2 = lanes::lane0 (s2);
            right.s1 = lanes::lane1 (s1);
            right.s2 = lanes::lane1 (s2);
        }

    private:
        ToneFilter& left;
        ToneFilter& right;
        __m128 s1, s2;
        __m128 g, gk, denominator, hpWeight, bpWeight, lpWeight;
    };

    // True when both integrators are exactly zero: a zero input then yields exactly zero
    // and leaves them at zero, for any finite coefficients.
    bool isClear() const noexcept { return s1 == 0.0f && s2 == 0.0f; }

    static bool isFinite (const Coefficients& c) noexcept
    {
        return std::isfinite (c.g) && std::isfinite (c.k) && std::isfinite (c.hpWeight)
               && std::isfinite (c.bpWeight) && std::isfinite (c.lpWeight);
    }

    // Clears integrators that a non-finite input left behind.
    void sanitise() noexcept
    {
        if (! (std::isfinite (s1) && std::isfinite (s2)))
            reset();
    }

private:
    // Per-response weights: g = tan * (1, sqrt A, 1/sqrt A) . gTerms, k = (1, 1/A) . kTerms / Q,
    // outputs (hp, bp, lp) weighted by (1, A^2), (1, A/Q), (1, A^2).
    struct Weights
    {
        float gTerms[3];
        float kTerms[2];
        float hpTerms[2];
        float bpTerms[2];
        float lpTerms[2];
    };

    static const Weights& weightsFor (Response r) noexcept;

    Weights weights = weightsFor (Response::bell);
    Response response = Response::bell;
    float inverseSampleRate = 1.0f / 48000.0f;
    float nyquistLimitHz = 0.49f * 48000.0f;
    float s1 = 0.0f;
    float s2 = 0.0f;

    void invalidateCache() noexcept { cachedQ = -1.0f; }

    Coefficients cached;
    float cachedGainDb = 0.0f, cachedFrequencyHz = 0.0f, cachedQ = -1.0f; // Q < 0: nothing cached
};
} // namespace vlx
