#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SingleAlgorithmEffect.h"

namespace vlx::Transient
{
/** Transient-shaper record, filled by its mapper at every 128-frame refresh. Times in seconds. */
template <typename T, int Channels, int Width>
struct DspParameters
{
    bool enabled = true;              // false: only outputGain applies
    float convertedLengthMs = 200.0f; // kept by the mapper; not read here
    float fastAttack = 0.0001f;
    float fastRelease = 0.001f;
    float slowAttack = 0.001f;
    float slowRelease = 0.01f;
    bool resetEnvelopes = false;      // both envelopes restart from 0 at the block start
    float outputGain = 1.0f;          // linear
    float sharpness = 5.0f;
    float slowLevelDb = 0.0f;         // gain on the slow envelope before the comparison
    float amount = 100.0f;            // -100 .. 100; positive emphasises transients
    float rangeDb = 12.0f;            // transient/sustain difference at amount 100
    bool normalise = true;            // the louder of the two gains is scaled to 1
};

struct DspMeters
{
};

// Algorithm families of the shaper; this system has one.
enum class AlgType
{
    adaptive = 1
};

template <typename T, int Channels, int Width>
using EffectBase = AudioEffect<T, DspParameters<T, Channels, Width>, DspMeters, Channels, Width>;

template <typename T, int Channels, int Width>
class ProcessorParameters : public EffectBase<T, Channels, Width>::ProcessorParameters
{
};

/** Fast and slow signal-adaptive envelopes whose relation weights a transient gain against
    a sustain gain; one gain for both channels. Audio thread only.
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "the shaper runs on stereo float frames");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;

    Algorithm() noexcept;

    // New rate (beyond 0.001 Hz): the 10 ms smoothing coefficient follows.
    void tune (float sampleRate) noexcept;

    // Envelopes survive a node reset.
    void reset() override {}

    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;

    void onTick (Parameters&, DspMeters&) override {}

    float getSampleRate() const noexcept { return sampleRate; }
    float getTransientGain() const noexcept { return transientGain.current; }
    float getSustainGain() const noexcept { return sustainGain.current; }
    // Shaping gain of the last processed frame (1 while disabled).
    float getLastShapingGain() const noexcept { return lastShapingGain; }
    float getFastEnvelope() const noexcept { return fast.envelope; }
    bool wasWeighingSkipped() const noexcept { return weighingSkipped; }

private:
    struct Follower
    {
        float peak = 0.0f;
        float envelope = 0.0f;

        // Signal-adaptive step: the further level and envelope are apart, the closer the
        // time constants get to their nominal values (five times slower at rest).
        void follow (float level, float inverseReleaseSamples, float inverseAttackSamples) noexcept;
    };

    void sanitise() noexcept;
    // Followers and weighing of a call whose glides all rest (the followers as SSE2 lanes).
    template <typename Lanes>
    void weighRestingRun (const Frame* in, Frame* out, int numFrames, Lanes& followers) noexcept;

    float sampleRate = 48000.0f;
    Follower fast, slow;
    OnePoleSmoother outputGain, transientGain, sustainGain, sharpness, slowGain;
    float lastShapingGain = 1.0f;
    bool weighingSkipped = false; // the last block's gains made the weighing exactly 1
};

/** Transient shaper node; one Algorithm, re-tuned to the rate it is processed at. */
template <typename T, int Channels, int Width, AlgType Type = AlgType::adaptive>
class Effect : public SingleAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "Transient">
{
    static_assert (Type == AlgType::adaptive, "only the adaptive shaper exists");

public:
    using Effect::SingleAlgorithmEffect::SingleAlgorithmEffect;
};

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;
} // namespace vlx::Transient
