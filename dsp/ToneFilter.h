#pragma once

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
