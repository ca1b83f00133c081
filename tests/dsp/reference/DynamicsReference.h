#pragma once

// The dynamics gain stage as it was before its bounded-error maths: the slow reference that the optimised
// form must match within the bound its test states.

#include "dsp/AudioEffect.h"
#include "dsp/DynamicsGainCurve.h"
#include "dsp/LinearRamp.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SingleAlgorithmEffect.h"

namespace reference::dynamics
{
using namespace ::vlx;
using ::vlx::Dynamics::GainCurve;
/** Dynamics record (static curve in dB), filled by its mapper at every 128-frame refresh. */
template <typename T, int Channels, int Width>
struct DspParameters
{
    float thresholdDb = 0.0f;
    float lowerSlope = 1.0f; // output dB per input dB below the threshold
    float upperSlope = 1.0f; // output dB per input dB above the threshold
    float kneeDb = 0.0f;     // distance along each slope from the corner to the arc's end
    float makeupDb = 0.0f;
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

/** Feed-forward gain computer: the envelope on input 1 goes through the static curve and
    the resulting gain is applied, per channel, to the audio on input 0. Audio thread only.
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "the dynamics run on stereo float frames");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;

    Algorithm() noexcept;

    // New rate: the slew step (100 dB/s) and the 10 ms slope glide follow.
    void tune (float sampleRate) noexcept;

    // The smoothed curve survives a node reset.
    void reset() override {}

    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;

    void onTick (Parameters&, DspMeters&) override {}

    float getSampleRate() const noexcept { return sampleRate; }
    float getThreshold() const noexcept { return threshold.current; }
    float getKnee() const noexcept { return knee.current; }
    float getMakeup() const noexcept { return makeup.current; }

private:
    float sampleRate = 48000.0f;
    LinearRamp threshold, knee, makeup;
    OnePoleSmoother lowerSlope, upperSlope;

    // The curve of the last smoothed values; rebuilt only when one of them moves.
    GainCurve curve = GainCurve::make (0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    float curveValues[5] {};
};

/** Dynamics node: input 0 audio, input 1 envelope; one Algorithm, re-tuned to the rate
    it is processed at.
*/
template <typename T, int Channels, int Width>
class Effect : public SingleAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "Dynamics", 2>
{
public:
    using Effect::SingleAlgorithmEffect::SingleAlgorithmEffect;
};

} // namespace reference::dynamics


#include "dsp/FastMath.h"
#include "dsp/SafeValue.h"

#include <algorithm>
#include <cmath>

namespace reference::dynamics
{
using namespace ::vlx;
template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm() noexcept
{
    tune (48000.0f);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float newSampleRate) noexcept
{
    // Rates below a few hertz would push the 10 ms coefficient out of fastExp2's range.
    sampleRate = newSampleRate >= 8.0f && std::isfinite (newSampleRate) ? newSampleRate : 48000.0f;
    threshold.step = knee.step = makeup.step = 100.0f / sampleRate;
    lowerSlope.coefficient = upperSlope.coefficient = smoothingCoefficient (0.01f, sampleRate);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    // Targets that are not finite keep the previous ones; the curve limits the rest.
    const auto target = [] (float value, float previous) { return std::isfinite (value) ? value : previous; };
    threshold.target = target (dsp.thresholdDb, threshold.target);
    lowerSlope.target = target (dsp.lowerSlope, lowerSlope.target);
    upperSlope.target = target (dsp.upperSlope, upperSlope.target);
    knee.target = target (dsp.kneeDb, knee.target);
    makeup.target = target (dsp.makeupDb, makeup.target);

    if (snap)
    {
        threshold.snap();
        lowerSlope.snap();
        upperSlope.snap();
        knee.snap();
        makeup.snap();
    }

    const Frame* audio = inputs[0];
    const Frame* envelope = inputs[1];
    Frame* out = outputs[0];

    for (int i = 0; i < numFrames; ++i)
    {
        const float values[5] { threshold.next(), lowerSlope.next(), upperSlope.next(), knee.next(), makeup.next() };
        if (! std::equal (values, values + 5, curveValues))
        {
            curve = GainCurve::make (values[0], values[1], values[2], values[3], values[4]);
            std::copy (values, values + 5, curveValues);
        }

        Frame gain;
        for (int c = 0; c < Channels; ++c)
        {
            // The envelope is non-negative; abs keeps a raw audio key from reaching a NaN.
            float x = 20.0f * std::log10 (std::abs (envelope[i] (c)) + 1.0e-10f);
            x = x < 400.0f ? x : 400.0f; // also catches NaN
            const float y = curve.outputLevel (x);
            // 10^((y - x) / 20); the limits keep fastExp2 inside its valid range.
            gain (c) = fastExp2 (clampOrLow ((y - x) * 0.1660964f, -126.0f, 126.0f));
        }
        out[i] = audio[i] * gain;
    }
}

} // namespace reference::dynamics
