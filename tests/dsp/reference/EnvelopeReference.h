#pragma once

// The envelope follower as it was before its detector skipped the powers it can prove unused:
// the slow reference that the optimised form must match sample for sample.

#include "dsp/AudioEffect.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SingleAlgorithmEffect.h"

namespace reference::envelope
{
using namespace ::vlx;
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

    float sampleRate = 48000.0f;
    float attackSeconds = 0.001f, releaseSeconds = 0.01f;
    float attack = 0.0f, release = 0.0f;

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

} // namespace reference::envelope


#include "dsp/SampleRateClamp.h"
#include "dsp/FastMath.h"
#include "dsp/SafeValue.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace reference::envelope
{
using namespace ::vlx;
namespace detail
{
    constexpr float minimumSeconds = 1.0e-6f;

    // Exponents outside this range only lose precision; 0 would divide by zero.
    inline float limitExponent (float value) noexcept
    {
        return std::isfinite (value) ? std::clamp (value, 0.01f, 100.0f) : 1.0f;
    }
}

template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm() noexcept
{
    tune (48000.0f);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float newSampleRate) noexcept
{
    sampleRate = usableSampleRateOr (newSampleRate);
    setTimes (attackSeconds, releaseSeconds);

    const float c = smoothingCoefficient (0.01f, sampleRate);
    exponent.coefficient = link.coefficient = frequency.coefficient = c;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::setTimes (float attackTime, float releaseTime) noexcept
{
    attackSeconds = attackTime;
    releaseSeconds = releaseTime;
    attack = envelopeCoefficient (attackSeconds, sampleRate);
    release = envelopeCoefficient (releaseSeconds, sampleRate);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    // Laws other than 10 (never written by the mappers) run as the peak law.
    const bool twoStage = dsp.detectorType == twoStageLaw;
    const float toSeconds = twoStage ? 0.0005f : 0.001f;
    setTimes (std::max (clampOrLow (dsp.attackMs, 0.0f, 1.0e7f) * toSeconds, detail::minimumSeconds),
              std::max (clampOrLow (dsp.releaseMs, 0.0f, 1.0e7f) * toSeconds, detail::minimumSeconds));

    exponent.target = detail::limitExponent (dsp.exponent);
    link.target = clampOrLow (dsp.stereoLinkPercent, 0.0f, 100.0f) * 0.01f;
    // Below Nyquist, so the bilinear section keeps its pole inside the unit circle.
    frequency.target = clampOrLow (dsp.filterFrequency, 0.0f, 0.49f * sampleRate);

    if (snap)
    {
        exponent.snap();
        link.snap();
        frequency.snap();
    }

    const float q = 1.0f / std::max (exponent.current, 0.01f);
    const float radiansPerHz = 6.28318531f / sampleRate;
    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    float lastFrequency = -1.0f, b0 = 1.0f, a1 = -1.0f;

    for (int i = 0; i < numFrames; ++i)
    {
        const float e = exponent.next();
        const float l = link.next();
        const float f = frequency.next();

        const Frame x = in[i];
        Frame y;
        if (f > 0.0f)
        {
            if (f != lastFrequency)
            {
                const float w = radiansPerHz * f;
                b0 = 2.0f / (w + 2.0f);
                a1 = (w - 2.0f) / (w + 2.0f);
                lastFrequency = f;
            }
            y = b0 * (x1 - x) - a1 * y1;
        }
        else
        {
            // The section's limit at 0 Hz, taken exactly: its pole would sit on the unit
            // circle and let rounding errors drift.
            y = -x;
        }
        x1 = x;
        y1 = y;

        const Frame z = q == 1.0f ? Frame (y.abs()) : Frame (y.abs().pow (q));

        held = z.max (release * held);
        level = held + attack * (level - held);

        Frame detected;
        if (twoStage)
        {
            const Frame p = level * level;
            for (int c = 0; c < Channels; ++c)
                power (c) = p (c) + (power (c) >= p (c) ? release : attack) * (power (c) - p (c));
            detected = power.sqrt();
        }
        else
        {
            detected = level;
        }

        const Frame base = (1.0f - l) * detected + l * 0.5f * (detected (0) + detected (1));
        out[i] = e == 1.0f ? base : Frame (base.pow (e));
    }

    sanitise();
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::sanitise() noexcept
{
    constexpr float tiny = 1.0e-30f;
    bool finite = true;
    for (Frame* state : { &x1, &y1, &held, &level, &power })
    {
        finite = finite && state->isFinite().all();
        *state = (state->abs() < tiny).select (Frame::Zero(), *state);
    }

    if (! finite)
        for (Frame* state : { &x1, &y1, &held, &level, &power })
            state->setZero();
}

} // namespace reference::envelope
