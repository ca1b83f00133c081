#pragma once

#include <emmintrin.h>

#include <cmath>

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

// fastExp2 per lane (valid for -127 < y < 129), the same operations in the same order.
inline __m128 fastExp2 (__m128 y) noexcept
{
    const __m128 t = _mm_add_ps (y, _mm_set1_ps (127.0f));
    const __m128i i = _mm_cvttps_epi32 (t);
    const __m128 f = _mm_sub_ps (t, _mm_cvtepi32_ps (i));
    __m128 p = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.0018791007f), f), _mm_set1_ps (0.0089916978f));
    p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (0.0558179095f));
    p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (0.240159601f));
    p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (0.693151712f));
    p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (1.0f));
    return _mm_mul_ps (p, _mm_castsi128_ps (_mm_slli_epi32 (i, 23)));
}

// approxLog2 per lane (normal, finite x > 0), the same operations in the same order.
inline __m128 approxLog2 (__m128 x) noexcept
{
    const __m128i bits = _mm_castps_si128 (x);
    __m128 exponent = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff)),
                                                      _mm_set1_epi32 (127)));
    __m128 m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f800000)));
    const __m128 high = _mm_cmpgt_ps (m, _mm_set1_ps (1.41421356f));
    m = select (high, _mm_mul_ps (m, _mm_set1_ps (0.5f)), m);
    exponent = _mm_add_ps (exponent, _mm_and_ps (high, _mm_set1_ps (1.0f)));
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 t = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    const __m128 t2 = _mm_mul_ps (t, t);
    __m128 series = _mm_add_ps (_mm_set1_ps (0.412198583f), _mm_mul_ps (t2, _mm_set1_ps (0.320598898f)));
    series = _mm_add_ps (_mm_set1_ps (0.577078016f), _mm_mul_ps (t2, series));
    series = _mm_add_ps (_mm_set1_ps (0.961796694f), _mm_mul_ps (t2, series));
    series = _mm_add_ps (_mm_set1_ps (2.88539008f), _mm_mul_ps (t2, series));
    return _mm_add_ps (exponent, _mm_mul_ps (t, series));
}

// x^e per lane for the two low float lanes, e > 0 finite: fastExp2 (e approxLog2 x). The
// logarithm's error (6e-8 of the result) times e and the exponential's own give a relative
// error below 2e-5 over the whole float range; results under 2^-126 come out as 0. Lanes
// that are not normal, finite and positive take std::pow.
inline __m128 power (__m128 x, float e) noexcept
{
    const __m128 normal = _mm_and_ps (_mm_cmpge_ps (x, _mm_set1_ps (1.17549435e-38f)), _mm_cmplt_ps (x, _mm_set1_ps (HUGE_VALF)));
    if ((_mm_movemask_ps (normal) & 3) != 3)
        return pair (std::pow (lane0 (x), e), std::pow (lane1 (x), e));

    // Below -127 the result is 0 and above 128.5 infinity either way; inside, fastExp2 is valid.
    const __m128 y = _mm_mul_ps (_mm_set1_ps (e), approxLog2 (x));
    return fastExp2 (_mm_min_ps (_mm_max_ps (y, _mm_set1_ps (-127.0f)), _mm_set1_ps (128.5f)));
}
// power on all four lanes (two stereo frames): each lane exactly as power gives it; a
// register with any lane that is not normal, finite and positive goes pair by pair.
inline __m128 powerQuad (__m128 x, float e) noexcept
{
    const __m128 normal = _mm_and_ps (_mm_cmpge_ps (x, _mm_set1_ps (1.17549435e-38f)), _mm_cmplt_ps (x, _mm_set1_ps (HUGE_VALF)));
    if (_mm_movemask_ps (normal) != 15)
        return _mm_movelh_ps (power (x, e), power (_mm_movehl_ps (x, x), e));

    const __m128 y = _mm_mul_ps (_mm_set1_ps (e), approxLog2 (x));
    return fastExp2 (_mm_min_ps (_mm_max_ps (y, _mm_set1_ps (-127.0f)), _mm_set1_ps (128.5f)));
}
} // namespace vlx::lanes
