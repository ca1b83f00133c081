#pragma once

#include <emmintrin.h>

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
} // namespace vlx::delaylanes
