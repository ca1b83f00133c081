#include "dsp/SVFSEMModuleDSP.h"

#include "dsp/StereoLanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace vlx
{
namespace
{
// tanh(min(a^h, 9))^(1 / h) / a sampled every 1/128 from a = -1/128 (the entry past 0 mirrors
// the one after it) to beyond 13.5; read with Catmull-Rom interpolation the curve stays within
// 2e-6 of the exact value. Built once, from the first constructor, never on the audio thread.
struct ShapingCurve
{
    static constexpr float perUnit = 128.0f;
    static constexpr float end = 13.5f; // past here tanh(a^h) rounds to its limit
    static constexpr int size = 13 * 128 + 128 + 8;

    explicit ShapingCurve (double hardness)
    {
        const auto exact = [hardness] (double a)
        { return std::pow (std::tanh (std::min (std::pow (a, hardness), 9.0)), 1.0 / hardness); };
        for (int i = 1; i < size; ++i)
        {
            const double a = (i - 1) / static_cast<double> (perUnit);
            values[static_cast<std::size_t> (i)] = i == 1 ? 1.0f : static_cast<float> (exact (a) / a);
        }
        values[0] = values[2];
        limit = static_cast<float> (exact (end));

        // Per index k the interpolation's terms that do not depend on the fraction, computed
        // with the operations (and so the roundings) of the full Catmull-Rom expression:
        // p1, p2 - p0, 2 p0 - 5 p1 + 4 p2 - p3 and 3 (p1 - p2) + p3 - p0 of p = values + k - 1.
        for (std::size_t k = 1; k + 2 < values.size(); ++k)
        {
            const float p0 = values[k - 1], p1 = values[k], p2 = values[k + 1], p3 = values[k + 2];
            terms[k] = { p1, p2 - p0, 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3, 3.0f * (p1 - p2) + p3 - p0 };
        }
    }

    std::array<float, size> values {};
    std::array<std::array<float, 4>, size> terms {};
    float limit = 1.0f;
};

const ShapingCurve& shapingCurve (float hardness)
{
    static const ShapingCurve curve (hardness);
    return curve;
}
} // namespace

template <int N>
float SVFSEMModuleDSP<N>::shape (float a) const noexcept
{
    // NaN and infinity land on the limit too, as with the powers.
    if (! (a < ShapingCurve::end))
        return shapeLimit;
    const float t = a * ShapingCurve::perUnit + 1.0f;
    const auto k = static_cast<int> (t);
    const float f = t - static_cast<float> (k);
    const float* c = shapeTerms + 4 * k;
    const float w = c[0] + 0.5f * f * (c[1] + f * (c[2] + f * c[3]));
    return a * w;
}

template <int N>
SVFSEMModuleDSP<N>::SVFSEMModuleDSP (double newSampleRate)
{
    const auto& curve = shapingCurve (hardness);
    shapeTerms = curve.terms[0].data();
    shapeLimit = curve.limit;
    this->addInput ("Input");
    this->addOutput ("Low Pass");
    this->addOutput ("Band Pass");
    this->addOutput ("High Pass");
    this->addParameter ("Frequency", "Hz", 0.0f, maximumFrequency, 1000.0f);
    this->addParameter ("Q", "", minimumQ, maximumQ, 0.707f);
    setSampleRate (newSampleRate);
    setCoefficients (1000.0f, 0.707f);
}

template <int N>
void SVFSEMModuleDSP<N>::setSampleRate (double newSampleRate) noexcept
{
    this->sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    inverseSampleRate = static_cast<float> (1.0 / this->sampleRate);
}

template <int N>
float SVFSEMModuleDSP<N>::getMaximumFrequency() const noexcept
{
    return std::min (maximumFrequency, 0.49f * static_cast<float> (this->sampleRate));
}

template <int N>
void SVFSEMModuleDSP<N>::setCoefficients (float frequencyHz, float q) noexcept
{
    // NaN fails both comparisons and falls back to a safe value.
    const float f = frequencyHz > 0.0f ? std::min (frequencyHz, getMaximumFrequency()) : 0.0f;
    const float clampedQ = q >= minimumQ ? std::min (q, maximumQ) : minimumQ;

    const float t = std::tan ((3.14159265f * inverseSampleRate) * f);
    gain = t * 1.0000001f;
    integratorGain = t * 2.0000002f;
    damping = 1.0f / clampedQ;
    normaliser = 1.0f / (1.0f + gain * (damping + gain));
}

template <int N>
typename SVFSEMModuleDSP<N>::Outputs SVFSEMModuleDSP<N>::process (const Channels& input) noexcept
{
    const Channels ratio = band / feedbackScale;
    Channels shaped;
    for (int c = 0; c < N; ++c)
        shaped (c) = shape (std::abs (ratio (c)));
    const Channels v = input + linearWeight * band + saturatedWeight * ratio.sign() * shaped;

    Outputs out;
    out.high = normaliser * (v - (damping + gain) * s1 - s2);
    out.band = gain * out.high + s1;
    out.low = gain * out.band + s2;

    s1 += integratorGain * out.high;
    s2 += integratorGain * out.band;
    band = out.band;
    return out;
}

template <int N>
void SVFSEMModuleDSP<N>::processMixedRun (const Channels* input, Channels* output, int numFrames, float highWeight,
                                          float lowWeight, float mixWeight, float bandWeight) noexcept
{
    static_assert (N == 2, "the lanes hold one stereo frame");
    static_assert (sizeof (Channels) == 2 * sizeof (float), "frames are two packed floats");

    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    const __m128 scale = _mm_set1_ps (feedbackScale), linear = _mm_set1_ps (linearWeight);
    const __m128 saturated = _mm_set1_ps (saturatedWeight);
    const __m128 end = _mm_set1_ps (ShapingCurve::end), perUnit = _mm_set1_ps (ShapingCurve::perUnit);
    const __m128 limit = _mm_set1_ps (shapeLimit), halfLanes = _mm_set1_ps (0.5f);
    const __m128 g = _mm_set1_ps (gain), dampingGain = _mm_set1_ps (damping + gain), norm = _mm_set1_ps (normaliser);
    const __m128 integrator = _mm_set1_ps (integratorGain);
    const __m128 high = _mm_set1_ps (highWeight), low = _mm_set1_ps (lowWeight);
    const __m128 mix = _mm_set1_ps (mixWeight), bandMix = _mm_set1_ps (bandWeight);
    __m128 state1 = lanes::pair (s1 (0), s1 (1)), state2 = lanes::pair (s2 (0), s2 (1));
    __m128 lastBand = lanes::pair (band (0), band (1));

    for (int i = 0; i < numFrames; ++i)
    {
        const __m128 ratio = _mm_div_ps (lastBand, scale);

        // shape (|ratio|) per lane: the curve read at each lane's own index.
        const __m128 a = lanes::abs (ratio);
        const __m128 inside = _mm_cmplt_ps (a, end);
        const __m128 t = _mm_add_ps (_mm_mul_ps (_mm_and_ps (inside, a), perUnit), one);
        const __m128i k = _mm_cvttps_epi32 (t);
        const __m128 f = _mm_sub_ps (t, _mm_cvtepi32_ps (k));
        const __m128 rowLeft = _mm_loadu_ps (shapeTerms + 4 * _mm_cvtsi128_si32 (k));
        const __m128 rowRight = _mm_loadu_ps (shapeTerms + 4 * _mm_cvtsi128_si32 (_mm_shuffle_epi32 (k, 1)));
        const __m128 c01 = _mm_unpacklo_ps (rowLeft, rowRight); // l0 r0 l1 r1
        const __m128 c23 = _mm_unpackhi_ps (rowLeft, rowRight); // l2 r2 l3 r3
        const __m128 c0 = c01, c1 = _mm_movehl_ps (c01, c01), c2 = c23, c3 = _mm_movehl_ps (c23, c23);
        const __m128 y = _mm_add_ps (c2, _mm_mul_ps (f, c3));
        const __m128 x = _mm_add_ps (c1, _mm_mul_ps (f, y));
        const __m128 w = _mm_add_ps (c0, _mm_mul_ps (_mm_mul_ps (halfLanes, f), x));
        const __m128 shaped = lanes::select (inside, _mm_mul_ps (a, w), limit);

        // Eigen's sign: -1, 0 or 1, and NaN stays NaN.
        const __m128 steps = _mm_sub_ps (_mm_and_ps (_mm_cmpgt_ps (ratio, zero), one), _mm_and_ps (_mm_cmplt_ps (ratio, zero), one));
        const __m128 sign = lanes::select (_mm_cmpord_ps (ratio, ratio), steps, ratio);

        const __m128 in = lanes::loadPair (input[i].data());
        const __m128 v = _mm_add_ps (_mm_add_ps (in, _mm_mul_ps (linear, lastBand)), _mm_mul_ps (_mm_mul_ps (saturated, sign), shaped));

        const __m128 h = _mm_mul_ps (norm, _mm_sub_ps (_mm_sub_ps (v, _mm_mul_ps (dampingGain, state1)), state2));
        const __m128 b = _mm_add_ps (_mm_mul_ps (g, h), state1);
        const __m128 l = _mm_add_ps (_mm_mul_ps (g, b), state2);
        state1 = _mm_add_ps (state1, _mm_mul_ps (integrator, h));
        state2 = _mm_add_ps (state2, _mm_mul_ps (integrator, b));
        lastBand = b;

        const __m128 mixed = _mm_add_ps (_mm_mul_ps (high, h), _mm_mul_ps (low, l));
        lanes::storePair (output[i].data(), _mm_sub_ps (_mm_mul_ps (mix, mixed), _mm_mul_ps (bandMix, b)));
    }

    s1 = Channels (lanes::lane0 (state1), lanes::lane1 (state1));
    s2 = Channels (lanes::lane0 (state2), lanes::lane1 (state2));
    band = Channels (lanes::lane0 (lastBand), lanes::lane1 (lastBand));
}

template <int N>
void SVFSEMModuleDSP<N>::reset() noexcept
{
    s1.setZero();
    s2.setZero();
    band.setZero();
}

template <int N>
void SVFSEMModuleDSP<N>::sanitise() noexcept
{
    constexpr float tiny = 1.0e-30f;
    for (Channels* state : { &s1, &s2, &band })
        for (int c = 0; c < N; ++c)
        {
            float& x = (*state) (c);
            if (! std::isfinite (x))
                reset();
            else if (std::abs (x) < tiny)
                x = 0.0f;
        }
}

template class SVFSEMModuleDSP<2>;
} // namespace vlx
