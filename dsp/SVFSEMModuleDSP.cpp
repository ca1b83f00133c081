#include "dsp/SVFSEMModuleDSP.h"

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
    }

    std::array<float, size> values {};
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
    const float* p = shapeCurve + (k - 1);
    const float w = p[1] + 0.5f * f * (p[2] - p[0] + f * (2.0f * p[0] - 5.0f * p[1] + 4.0f * p[2] - p[3]
                                                        + f * (3.0f * (p[1] - p[2]) + p[3] - p[0])));
    return a * w;
}

template <int N>
SVFSEMModuleDSP<N>::SVFSEMModuleDSP (double newSampleRate)
{
    const auto& curve = shapingCurve (hardness);
    shapeCurve = curve.values.data();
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
