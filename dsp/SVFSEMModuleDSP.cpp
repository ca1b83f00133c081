#include "dsp/SVFSEMModuleDSP.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vlx
{
template <int N>
SVFSEMModuleDSP<N>::SVFSEMModuleDSP (double newSampleRate)
{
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
    const Channels shaped = ratio.abs().pow (hardness).min (tanhLimit).tanh().pow (1.0f / hardness);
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
