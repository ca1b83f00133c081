#pragma once

#include <emmintrin.h>

namespace vlx::lanes
{
// The two channels of a stereo frame in the two low lanes of an SSE2 register (float
// lanes 2 and 3 hold zeros). Each lane runs the scalar code's operations in the same
// order, so results are bit-identical to the per-channel loops they replace.

inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
}

inline void storePair (float* p, __m128 v) noexcept
{
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (v));
}

inline __m128 pair (float left, float right) noexcept { return _mm_setr_ps (left, right, 0.0f, 0.0f); }
inline __m128d pairD (double left, double right) noexcept { return _mm_setr_pd (left, right); }

inline float lane0 (__m128 v) noexcept { return _mm_cvtss_f32 (v); }
inline float lane1 (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
inline double lane0 (__m128d v) noexcept { return _mm_cvtsd_f64 (v); }
inline double lane1 (__m128d v) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

// All ones where the lane is finite: x - x is 0 for finite x and NaN for infinities and NaN.
inline __m128 finiteMask (__m128 x) noexcept { return _mm_cmpeq_ps (_mm_sub_ps (x, x), _mm_setzero_ps()); }
inline __m128d finiteMask (__m128d x) noexcept { return _mm_cmpeq_pd (_mm_sub_pd (x, x), _mm_setzero_pd()); }

inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

inline __m128d select (__m128d mask, __m128d a, __m128d b) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
}

inline __m128 abs (__m128 x) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), x); }
inline __m128d abs (__m128d x) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), x); }
inline __m128d negate (__m128d x) noexcept { return _mm_xor_pd (_mm_set1_pd (-0.0), x); }
} // namespace vlx::lanes
