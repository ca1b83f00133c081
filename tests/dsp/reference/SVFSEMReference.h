#pragma once

// The saturating state-variable filter as it was before its bounded-error powers: the slow
// reference that the optimised form must match within the bound its test states.

#include "dsp/ModuleDSPBase.h"

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace reference::svfsem
{
using namespace ::vlx;
// Two-pole trapezoidal state-variable filter whose input is fed back from the
// band-pass output through a saturating curve, which tames the resonance at high
// levels. N channels share one set of coefficients; one frame per call, audio thread.
template <int N>
class SVFSEMModuleDSP : public ModuleDSPBase<N, SVFSEMModuleDSP<N>>
{
public:
    using Channels = Eigen::Array<float, N, 1>;

    struct Outputs
    {
        Channels low, band, high;
    };

    // Builds the descriptive tables; allocates, so not on the audio thread.
    explicit SVFSEMModuleDSP (double sampleRate = 48000.0);

    void setSampleRate (double newSampleRate) noexcept;
    float getInverseSampleRate() const noexcept { return inverseSampleRate; }

    // Highest usable cut-off: the tangent must stay finite, so it sits below Nyquist.
    float getMaximumFrequency() const noexcept;

    // Frequency is limited to 0 .. getMaximumFrequency(), q to 0.1 .. 66.6.
    void setCoefficients (float frequencyHz, float q) noexcept;
    float getDamping() const noexcept { return damping; }

    Outputs process (const Channels& input) noexcept;

    void reset() noexcept;

    // Clears state that became non-finite or denormal, so one bad input cannot
    // leave the feedback path stuck.
    void sanitise() noexcept;

    static constexpr float minimumQ = 0.1f;
    static constexpr float maximumQ = 66.6f;
    static constexpr float maximumFrequency = 20000.0f;

private:
    // Feedback shaping: scale, saturated weight, linear weight and hardness.
    static constexpr float feedbackScale = -2.3573170f;
    static constexpr float saturatedWeight = -0.37750545f;
    static constexpr float linearWeight = -0.1621f;
    static constexpr float hardness = 0.83941f;
    static constexpr float tanhLimit = 9.0f;

    float inverseSampleRate = 1.0f / 48000.0f;
    float gain = 0.0f, integratorGain = 0.0f, damping = 1.0f / 0.707f, normaliser = 1.0f;
    Channels s1 = Channels::Zero(), s2 = Channels::Zero(), band = Channels::Zero();
};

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

} // namespace reference::svfsem
