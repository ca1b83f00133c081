#pragma once

#include "dsp/ModuleDSPBase.h"

#include <Eigen/Core>

namespace vlx
{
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
    explicit SVFSEMModuleDSP (double initialSampleRate = 48000.0);

    void setSampleRate (double newSampleRate) noexcept;
    float getInverseSampleRate() const noexcept { return inverseSampleRate; }

    // Highest usable cut-off: the tangent must stay finite, so it sits below Nyquist.
    float getMaximumFrequency() const noexcept;

    // Frequency is limited to 0 .. getMaximumFrequency(), q to 0.1 .. 66.6.
    void setCoefficients (float frequencyHz, float q) noexcept;
    float getDamping() const noexcept { return damping; }

    Outputs process (const Channels& input) noexcept;

    // process over a run of stereo frames with the outputs mixed as
    // mixWeight * (highWeight * high + lowWeight * low) - bandWeight * band; both channels
    // run together, one per SSE2 lane, with the arithmetic of process (N = 2 only).
    void processMixedRun (const Channels* input, Channels* output, int numFrames, float highWeight, float lowWeight,
                          float mixWeight, float bandWeight) noexcept;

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

    // sign(r) tanh(min(|r|^h, 9))^(1 / h) through a sampled curve (the per-sample powers
    // were most of the filter's cost).
    float shape (float magnitude) const noexcept;

    const float* shapeTerms = nullptr; // four interpolation terms per curve index
    float shapeLimit = 1.0f;
    float inverseSampleRate = 1.0f / 48000.0f;
    float gain = 0.0f, integratorGain = 0.0f, damping = 1.0f / 0.707f, normaliser = 1.0f;
    Channels s1 = Channels::Zero(), s2 = Channels::Zero(), band = Channels::Zero();
};

extern template class SVFSEMModuleDSP<2>;
} // namespace vlx
