#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/DynamicsGainCurve.h"
#include "dsp/LastResult.h"
#include "dsp/LinearRamp.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SingleAlgorithmEffect.h"

namespace vlx::Dynamics
{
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

    LastResult identityLimit; // the key below which the curve is the identity, per ceiling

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

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;
} // namespace vlx::Dynamics
