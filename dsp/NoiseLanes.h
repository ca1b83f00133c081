#pragma once

#include "dsp/StereoLanes.h"

namespace vlx::lanes
{
// Per-lane forms of the scalar steps of the character noise; each gives, lane by lane,
// the bits its scalar counterpart gives.

inline __m128 signBits (__m128 x) noexcept { return _mm_and_ps (x, _mm_set1_ps (-0.0f)); }

// std::trunc: whole-number part with the sign of x kept (so -0.5 gives -0); from 2^23 up,
// and for infinities and NaN, x itself.
inline __m128 truncate (__m128 x) noexcept
{
    const __m128 small = _mm_cmplt_ps (abs (x), _mm_set1_ps (8388608.0f));
    const __m128 whole = _mm_or_ps (_mm_cvtepi32_ps (_mm_cvttps_epi32 (x)), signBits (x));
    return select (small, whole, x);
}

// 1, -1 or 0 (NaN gives 0), as t > 0 ? 1 : (t < 0 ? -1 : 0).
inline __m128 sign (__m128 x) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    return _mm_or_ps (_mm_and_ps (_mm_cmpgt_ps (x, zero), _mm_set1_ps (1.0f)),
                      _mm_and_ps (_mm_cmplt_ps (x, zero), _mm_set1_ps (-1.0f)));
}

// All ones where |x| < limit; NaN and infinities fail.
inline __m128 below (__m128 x, float limit) noexcept { return _mm_cmplt_ps (abs (x), _mm_set1_ps (limit)); }

// Odd polynomial clipper: +-1 beyond +-1, else x p(x^2) with p in Horner form from
// coefficient `top` down (NaN stays NaN).
inline __m128 clipOdd (__m128 x, const float* coefficients, int top) noexcept
{
    const __m128 x2 = _mm_mul_ps (x, x);
    __m128 acc = _mm_set1_ps (coefficients[top]);
    for (int j = top - 1; j >= 0; --j)
        acc = _mm_add_ps (_mm_mul_ps (acc, x2), _mm_set1_ps (coefficients[j]));
    __m128 y = _mm_mul_ps (x, acc);
    y = select (_mm_cmpgt_ps (x, _mm_set1_ps (1.0f)), _mm_set1_ps (1.0f), y);
    return select (_mm_cmplt_ps (x, _mm_set1_ps (-1.0f)), _mm_set1_ps (-1.0f), y);
}
} // namespace vlx::lanes
