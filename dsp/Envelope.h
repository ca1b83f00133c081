#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SingleAlgorithmEffect.h"

namespace vlx::Envelope
{
/** Envelope-follower record, filled by its mapper at every 128-frame refresh. */
template <typename T, int Channels, int Width>
struct DspParameters
{
    int detectorType = 0;          // 1: peak with smoothed release; 10: peak then power smoother
    float attackMs = 0.1f;
    float releaseMs = 1.0f;
    float exponent = 1.0f;         // detector runs on |x|^(1/exponent), result raised to exponent
    float filterFrequency = 0.0f;  // Hz, first-order high-pass ahead of the detector; 0 = none
    float stereoLinkPercent = 0.0f; // 0 .. 100
};

struct DspMeters
{
};

template <typename T, int Channels, int Width>
using EffectBase = AudioEffect<T, DspParameters<T, Channels, Width>, DspMeters, Channels, Width>;

template <typename T, int Channels, int Width>
class ProcessorParameters : public EffectBase<T, Channels, Width>::ProcessorParameters
{
};

/** Turns stereo audio into a stereo, non-negative envelope that keys a dynamics node.
    Audio thread only.
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "the follower runs on stereo float frames");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;

    static constexpr int peakLaw = 1;
    static constexpr int twoStageLaw = 10;

    Algorithm() noexcept;

    // New rate: time and smoothing coefficients follow, the levels stay.
    void tune (float sampleRate) noexcept;

    // Levels and filter states survive a node reset.
    void reset() override {}

    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;

    void onTick (Parameters&, DspMeters&) override {}

    float getSampleRate() const noexcept { return sampleRate; }
    float getAttackCoefficient() const noexcept { return attack; }
    float getReleaseCoefficient() const noexcept { return release; }

private:
    void setTimes (float attackSeconds, float releaseSeconds) noexcept;
    void sanitise() noexcept;
    void processSettled (int numFrames, const Frame* in, Frame* out, bool twoStage, float q, double powerLimit,
                         double releasePower, double* heldPower) noexcept;
    // The settled loop with its three switches fixed at compile time, so no frame tests them.
    template <bool Filtered, bool Powered, bool TwoStage>
    void processSettledLoop (int numFrames, const Frame* in, Frame* out, float q, double powerLimit,
                             double releasePower, double* heldPower, float b0, float a1) noexcept;

    float sampleRate = 48000.0f;
    float attackSeconds = 0.001f, releaseSeconds = 0.01f;
    float attack = 0.0f, release = 0.0f;

    // The release power and its proof limit for the last release coefficient and q.
    struct PowerTerms
    {
        float release = 0.0f, q = 0.0f;
        double releasePower = 0.0, powerLimit = 0.0;
        bool valid = false;
    } powerTerms;

    // High-pass memories per channel.
    Frame x1 = Frame::Zero(), y1 = Frame::Zero();
    // Held peak, smoothed level and (law 10) smoothed power per channel.
    Frame held = Frame::Zero(), level = Frame::Zero(), power = Frame::Zero();

    OnePoleSmoother exponent, link, frequency;
};

/** Envelope follower node: input 0 audio, output 0 the envelope; one Algorithm, re-tuned
    to the rate it is processed at.
*/
template <typename T, int Channels, int Width>
class Effect : public SingleAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "Envelope">
{
public:
    using Effect::SingleAlgorithmEffect::SingleAlgorithmEffect;
};

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;
} // namespace vlx::Envelope
