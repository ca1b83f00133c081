#pragma once

#include "dsp/DelayLanes.h"
#include "dsp/FastSin.h"
#include "dsp/GuardedDelayLine.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vlx
{
// Four-tap windowed-sinc interpolation of a guarded line: taps at offsets n-1..n+2
// for a position n + f, weight sinc(t) * (0.5 + 0.5 cos(pi t / 2)) at distance t,
// normalised by the weight sum (the fade gain scales samples, not weights).
struct InterpolationWeights
{
    static constexpr float pi = 3.14159265358979f;

    std::array<float, 4> w {};
    float inverseSum = 1.0f;

    explicit InterpolationWeights (float f) noexcept
    {
        // The four distances are f + 1, f, f - 1, f - 2: sin(pi t) and the window only
        // change sign between them, so three table look-ups serve all four taps.
        const float s = fastSin (pi * f);
        const float halfSin = fastSin (0.5f * pi * f);
        const float halfCos = fastCos (0.5f * pi * f);
        const std::array<float, 4> t { f + 1.0f, f, f - 1.0f, f - 2.0f };
        const std::array<float, 4> numerator { -s * (0.5f - 0.5f * halfSin),
                                                s * (0.5f + 0.5f * halfCos),
                                               -s * (0.5f + 0.5f * halfSin),
                                                s * (0.5f - 0.5f * halfCos) };

        constexpr float centre = 1.0e-4f / pi; // |pi t| <= 1e-4: the tap sits on the sample
        const bool onFirst = std::abs (t[1]) <= centre;
        const bool onSecond = std::abs (t[2]) <= centre;

        if (! onFirst && ! onSecond)
        {
            // One reciprocal of the product instead of four divisions.
            const float p01 = t[0] * t[1], p23 = t[2] * t[3];
            const float r = 1.0f / (pi * p01 * p23);
            w[0] = numerator[0] * t[1] * p23 * r;
            w[1] = numerator[1] * t[0] * p23 * r;
            w[2] = numerator[2] * t[3] * p01 * r;
            w[3] = numerator[3] * t[2] * p01 * r;
        }
        else
        {
            for (std::size_t i = 0; i < 4; ++i)
                w[i] = std::abs (t[i]) <= centre ? 1.0f : numerator[i] / (pi * t[i]);
        }

        inverseSum = 1.0f / (w[0] + w[1] + w[2] + w[3]);
    }
};

// The weights of the last fraction asked for: a steady position (no modulation) keeps its
// fraction, so the weights are built once instead of every sample. NaN never matches.
struct InterpolationWeightCache
{
    float fraction = std::numeric_limits<float>::quiet_NaN();
    InterpolationWeights weights { 0.0f };

    const InterpolationWeights& get (float f) noexcept
    {
        if (! (f == fraction))
        {
            weights = InterpolationWeights (f);
            fraction = f;
        }
        return weights;
    }
};

// Weights for a run of fractions, one array per tap: the values InterpolationWeights (f[i])
// gives, with the same operations, four fractions per register without the cache's compare
// and copy; the rare tap that sits on a sample is redone alone.
inline void interpolationWeightsRun (const float* f, int n, float* w0, float* w1, float* w2, float* w3,
                                     float* inverseSum) noexcept
{
    constexpr float centre = 1.0e-4f / InterpolationWeights::pi;
    int anyOnSample = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 a, b, c, d, inverse;
        anyOnSample |= delaylanes::interpolationWeights (_mm_loadu_ps (f + i), a, b, c, d, inverse);
        _mm_storeu_ps (w0 + i, a);
        _mm_storeu_ps (w1 + i, b);
        _mm_storeu_ps (w2 + i, c);
        _mm_storeu_ps (w3 + i, d);
        _mm_storeu_ps (inverseSum + i, inverse);
    }
    if (i < n)
    {
        // The last one to three fractions, padded with a harmless 0.5.
        alignas (16) float x[4] = { 0.5f, 0.5f, 0.5f, 0.5f }, a[4], b[4], c[4], d[4], inverse[4];
        for (int j = i; j < n; ++j)
            x[j - i] = f[j];
        __m128 va, vb, vc, vd, vi;
        anyOnSample |= delaylanes::interpolationWeights (_mm_load_ps (x), va, vb, vc, vd, vi);
        _mm_store_ps (a, va);
        _mm_store_ps (b, vb);
        _mm_store_ps (c, vc);
        _mm_store_ps (d, vd);
        _mm_store_ps (inverse, vi);
        for (int j = i; j < n; ++j)
        {
            w0[j] = a[j - i];
            w1[j] = b[j - i];
            w2[j] = c[j - i];
            w3[j] = d[j - i];
            inverseSum[j] = inverse[j - i];
        }
    }

    if (anyOnSample != 0)
    {
        // A position held on a sample (clamped at the line's start, say) repeats its
        // fraction: the last set is reused for the same bits.
        std::uint32_t lastBits = 0;
        InterpolationWeights w (0.0f);
        for (int j = 0; j < n; ++j)
        {
            if (std::abs (f[j]) <= centre || std::abs (f[j] - 1.0f) <= centre)
            {
                const auto bits = std::bit_cast<std::uint32_t> (f[j]);
                if (bits != lastBits)
                {
                    w = InterpolationWeights (f[j]);
                    lastBits = bits;
                }
                w0[j] = w.w[0];
                w1[j] = w.w[1];
                w2[j] = w.w[2];
                w3[j] = w.w[3];
                inverseSum[j] = w.inverseSum;
            }
        }
    }
}

// Interpolated read at a position p >= 1 (callers clamp).
inline float interpolatedRead (GuardedDelayLine<float>& line, float p) noexcept
{
    const int n = static_cast<int> (p);
    const InterpolationWeights weights (p - static_cast<float> (n));
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += line.read (n - 1 + i) * weights.w[static_cast<std::size_t> (i)];
    return sum * weights.inverseSum;
}

// The same read with the weights taken from a cache.
inline float interpolatedRead (GuardedDelayLine<float>& line, float p, InterpolationWeightCache& cache) noexcept
{
    const int n = static_cast<int> (p);
    const InterpolationWeights& weights = cache.get (p - static_cast<float> (n));
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += line.read (n - 1 + i) * weights.w[static_cast<std::size_t> (i)];
    return sum * weights.inverseSum;
}

// Two interpolated reads sharing one line, taps taken alternately (a0, b0, a1, b1, ...)
// so the shared fade gain steps in that order.
inline void interpolatedReadPair (GuardedDelayLine<float>& line, float pa, float pb, float& a, float& b) noexcept
{
    const int na = static_cast<int> (pa), nb = static_cast<int> (pb);
    const float fa = pa - static_cast<float> (na), fb = pb - static_cast<float> (nb);
    // The two heads usually share their fraction (same time, same modulation).
    const InterpolationWeights wa (fa);
    const InterpolationWeights wb = fb == fa ? wa : InterpolationWeights (fb);
    float sumA = 0.0f, sumB = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        sumA += line.read (na - 1 + i) * wa.w[static_cast<std::size_t> (i)];
        sumB += line.read (nb - 1 + i) * wb.w[static_cast<std::size_t> (i)];
    }
    a = sumA * wa.inverseSum;
    b = sumB * wb.inverseSum;
}

// The pair read with cached weights; two heads at one position on a settled line (the
// usual case between crossfades) read the taps once, with the same arithmetic.
inline void interpolatedReadPair (GuardedDelayLine<float>& line, float pa, float pb, float& a, float& b,
                                  InterpolationWeightCache& cache) noexcept
{
    const int na = static_cast<int> (pa), nb = static_cast<int> (pb);
    const float fa = pa - static_cast<float> (na), fb = pb - static_cast<float> (nb);
    const InterpolationWeights& wa = cache.get (fa);

    if (pa == pb && line.isSettledOpen (na + 2))
    {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
            sum += line.tap (na - 1 + i) * wa.w[static_cast<std::size_t> (i)];
        a = b = sum * wa.inverseSum;
        return;
    }

    const InterpolationWeights wb = fb == fa ? wa : InterpolationWeights (fb);
    float sumA = 0.0f, sumB = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        sumA += line.read (na - 1 + i) * wa.w[static_cast<std::size_t> (i)];
        sumB += line.read (nb - 1 + i) * wb.w[static_cast<std::size_t> (i)];
    }
    a = sumA * wa.inverseSum;
    b = sumB * wb.inverseSum;
}
} // namespace vlx
