#pragma once

// The transient shaper as it was before its bounded-error maths: the slow reference that the optimised
// form must match within the bound its test states.

#include "dsp/AudioEffect.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SingleAlgorithmEffect.h"

namespace reference::transient
{
using namespace ::vlx;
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

    float sampleRate = 48000.0f;
    Follower fast, slow;
    OnePoleSmoother outputGain, transientGain, sustainGain, sharpness, slowGain;
    float lastShapingGain = 1.0f;
};

/** Transient shaper node; one Algorithm, re-tuned to the rate it is processed at. */
template <typename T, int Channels, int Width, AlgType Type = AlgType::adaptive>
class Effect : public SingleAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "Transient">
{
    static_assert (Type == AlgType::adaptive, "only the adaptive shaper exists");

public:
    using Effect::SingleAlgorithmEffect::SingleAlgorithmEffect;
};

} // namespace reference::transient


#include "dsp/FastMath.h"
#include "dsp/SafeValue.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace reference::transient
{
using namespace ::vlx;
namespace
{
    constexpr float ratioGuard = 0.00001f;
    constexpr float levelGuard = 1.0e-9f;
    constexpr float minimumSeconds = 1.0e-6f;

    // 2^y with y kept where fastExp2 is valid.
    float boundedExp2 (float y) noexcept { return fastExp2 (clampOrLow (y, -126.0f, 126.0f)); }
}

template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm() noexcept
{
    outputGain.current = transientGain.current = sustainGain.current = 1.0f;
    outputGain.target = transientGain.target = sustainGain.target = 1.0f;
    sampleRate = 0.0f;
    tune (48000.0f);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float newSampleRate) noexcept
{
    if (! (newSampleRate >= 8.0f && std::isfinite (newSampleRate)) || std::abs (newSampleRate - sampleRate) <= 0.001f)
        return;

    sampleRate = newSampleRate;
    const float c = smoothingCoefficient (0.01f, sampleRate);
    for (auto* s : { &outputGain, &transientGain, &sustainGain, &sharpness, &slowGain })
        s->coefficient = c;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::Follower::follow (float level, float inverseReleaseSamples,
                                                      float inverseAttackSamples) noexcept
{
    const float r = std::max ({ peak / (level + ratioGuard), level / (envelope + ratioGuard), 1.0f });
    const float k = -3.1739292f * r / (r + 4.0f);
    peak = std::max ((peak - level) * boundedExp2 (k * inverseReleaseSamples) + level, level);
    envelope = (envelope - peak) * boundedExp2 (k * inverseAttackSamples) + peak;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    // 20 log10 d = amount / 100 * range.
    const float amount = clampOrLow (dsp.amount, -100.0f, 100.0f);
    const float d = boundedExp2 (amount * 0.00166096399f * finiteOrZero (dsp.rangeDb));
    const float n = dsp.normalise ? 1.0f / std::max (d, 1.0f) : 1.0f;
    transientGain.target = d * n;
    sustainGain.target = n;
    outputGain.target = finiteOrZero (dsp.outputGain);
    sharpness.target = finiteOrZero (dsp.sharpness);
    slowGain.target = boundedExp2 (finiteOrZero (dsp.slowLevelDb) * 0.166096404f);

    if (snap)
        for (auto* s : { &outputGain, &transientGain, &sustainGain, &sharpness, &slowGain })
            s->snap();

    const auto inverseSamples = [this] (float seconds) {
        return 1.0f / (std::max (clampOrLow (seconds, 0.0f, 1.0e6f), minimumSeconds) * sampleRate);
    };
    const float fastRelease = inverseSamples (dsp.fastRelease), fastAttack = inverseSamples (dsp.fastAttack);
    const float slowRelease = inverseSamples (dsp.slowRelease), slowAttack = inverseSamples (dsp.slowAttack);

    if (dsp.resetEnvelopes)
        fast = slow = Follower {};

    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    for (int i = 0; i < numFrames; ++i)
    {
        const float gainOut = outputGain.next();
        const float gainTransient = transientGain.next();
        const float gainSustain = sustainGain.next();
        const float sharp = sharpness.next();
        const float slowLevel = slowGain.next();

        float shaping = 1.0f;
        if (dsp.enabled)
        {
            const Frame x = in[i];
            const float level = std::max (std::abs (x (0)), std::abs (x (1)));
            fast.follow (level, fastRelease, fastAttack);
            slow.follow (level, slowRelease, slowAttack);

            // Softmax of sharpness * (S, T) / |(S, T)|.
            const float s = (slow.envelope + levelGuard) * slowLevel;
            const float t = fast.envelope + levelGuard;
            const float scale = sharp / std::sqrt (s * s + t * t);
            const float a = scale * s, b = scale * t;
            const float m = std::max (a, b);
            const float ea = fastExp (std::max (a - m, -87.0f));
            const float eb = fastExp (std::max (b - m, -87.0f));
            shaping = (ea * gainSustain + eb * gainTransient) / (ea + eb);
        }

        out[i] = in[i] * (shaping * gainOut);
        lastShapingGain = shaping;
    }

    sanitise();
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::sanitise() noexcept
{
    for (auto* f : { &fast, &slow })
        if (! std::isfinite (f->peak) || ! std::isfinite (f->envelope))
            *f = Follower {};
}

} // namespace reference::transient
