#pragma once

#include "dsp/FastSin.h"

#include <emmintrin.h>

#include <cstdint>

namespace vlx::delaylanes
{
// Four consecutive samples of one delay line in the four lanes of an SSE2 register. The
// ring is written at falling indices, so four samples written one after another sit in
// memory newest first: lanes loaded straight from the ring run from the fourth sample to
// the first. Every lane does the scalar code's operations in the same order, so results
// are bit-identical to the per-sample loops.

inline __m128 reverse (__m128 v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3)); }

// (0 + t0 w0 + t1 w1 + t2 w2 + t3 w3) * inverseSum, summed left to right as the scalar read.
inline __m128 weightedSum (__m128 t0, __m128 t1, __m128 t2, __m128 t3, __m128 w0, __m128 w1, __m128 w2, __m128 w3,
                           __m128 inverseSum) noexcept
{
    __m128 sum = _mm_add_ps (_mm_setzero_ps(), _mm_mul_ps (t0, w0));
    sum = _mm_add_ps (sum, _mm_mul_ps (t1, w1));
    sum = _mm_add_ps (sum, _mm_mul_ps (t2, w2));
    sum = _mm_add_ps (sum, _mm_mul_ps (t3, w3));
    return _mm_mul_ps (sum, inverseSum);
}

// phase * next + (1 - phase) * previous, the crossfade of the two heads.
inline __m128 crossfade (__m128 phase, __m128 next, __m128 previous) noexcept
{
    return _mm_add_ps (_mm_mul_ps (phase, next), _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), phase), previous));
}

// Sample m's four taps (lane j: tap j) in lane m of four registers: rows in, columns out.
inline void transpose (__m128& a, __m128& b, __m128& c, __m128& d) noexcept { _MM_TRANSPOSE4_PS (a, b, c, d); }

// fastSin per lane: the same rounding, range guard and table sum.
inline __m128 fastSin (__m128 x) noexcept
{
    __m128 scaled = _mm_mul_ps (x, _mm_set1_ps (10430.378f));
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), scaled);
    scaled = _mm_and_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (2.0e9f)), scaled);
    const __m128 nonNegative = _mm_cmpge_ps (scaled, _mm_setzero_ps());
    const __m128 half = _mm_or_ps (_mm_and_ps (nonNegative, _mm_set1_ps (0.5f)), _mm_andnot_ps (nonNegative, _mm_set1_ps (-0.5f)));
    alignas (16) std::int32_t index[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_cvttps_epi32 (_mm_add_ps (scaled, half)));

    // Each table entry is a (sin, cos) pair: one 8-byte load per lane, then a 2x2 shuffle.
    const auto entry = [] (const detail::SinCosTable& table, std::int32_t k) noexcept {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (&table[static_cast<std::size_t> (k & 255)])));
    };
    const __m128 c01 = _mm_unpacklo_ps (entry (coarseSinCosTable, index[0] >> 8), entry (coarseSinCosTable, index[1] >> 8));
    const __m128 c23 = _mm_unpacklo_ps (entry (coarseSinCosTable, index[2] >> 8), entry (coarseSinCosTable, index[3] >> 8));
    const __m128 f01 = _mm_unpacklo_ps (entry (fineSinCosTable, index[0]), entry (fineSinCosTable, index[1]));
    const __m128 f23 = _mm_unpacklo_ps (entry (fineSinCosTable, index[2]), entry (fineSinCosTable, index[3]));
    const __m128 coarseSin = _mm_movelh_ps (c01, c23), coarseCos = _mm_movehl_ps (c23, c01);
    const __m128 fineSin = _mm_movelh_ps (f01, f23), fineCos = _mm_movehl_ps (f23, f01);
    return _mm_add_ps (_mm_mul_ps (coarseSin, fineCos), _mm_mul_ps (coarseCos, fineSin));
}

// The four-tap interpolation weights of four fractions, as the product-and-reciprocal form
// of InterpolationWeights gives them. Returns a bit per lane whose tap sits on a sample
// (|f| or |f - 1| within the centre): those lanes need the other form.
inline int interpolationWeights (__m128 x, __m128& w0, __m128& w1, __m128& w2, __m128& w3, __m128& inverseSum) noexcept
{
    constexpr float pi = 3.14159265358979f;
    constexpr float centre = 1.0e-4f / pi;
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 s = fastSin (_mm_mul_ps (_mm_set1_ps (pi), x));
    const __m128 halfAngle = _mm_mul_ps (_mm_set1_ps (0.5f * pi), x);
    const __m128 halfSin = fastSin (halfAngle);
    const __m128 halfCos = fastSin (_mm_sub_ps (_mm_set1_ps (1.5707963f), halfAngle));
    const __m128 t0 = _mm_add_ps (x, _mm_set1_ps (1.0f)), t1 = x;
    const __m128 t2 = _mm_sub_ps (x, _mm_set1_ps (1.0f)), t3 = _mm_sub_ps (x, _mm_set1_ps (2.0f));
    const __m128 minusS = _mm_xor_ps (s, _mm_set1_ps (-0.0f));
    const __m128 n0 = _mm_mul_ps (minusS, _mm_sub_ps (half, _mm_mul_ps (half, halfSin)));
    const __m128 n1 = _mm_mul_ps (s, _mm_add_ps (half, _mm_mul_ps (half, halfCos)));
    const __m128 n2 = _mm_mul_ps (minusS, _mm_add_ps (half, _mm_mul_ps (half, halfSin)));
    const __m128 n3 = _mm_mul_ps (s, _mm_sub_ps (half, _mm_mul_ps (half, halfCos)));

    const __m128 sign = _mm_set1_ps (-0.0f), limit = _mm_set1_ps (centre);
    const int onSample = _mm_movemask_ps (_mm_or_ps (_mm_cmple_ps (_mm_andnot_ps (sign, t1), limit),
                                                     _mm_cmple_ps (_mm_andnot_ps (sign, t2), limit)));

    const __m128 p01 = _mm_mul_ps (t0, t1), p23 = _mm_mul_ps (t2, t3);
    const __m128 r = _mm_div_ps (_mm_set1_ps (1.0f), _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (pi), p01), p23));
    w0 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (n0, t1), p23), r);
    w1 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (n1, t0), p23), r);
    w2 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (n2, t3), p01), r);
    w3 = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (n3, t2), p01), r);
    inverseSum = _mm_div_ps (_mm_set1_ps (1.0f), _mm_add_ps (_mm_add_ps (_mm_add_ps (w0, w1), w2), w3));
    return onSample;
}
} // namespace vlx::delaylanes
