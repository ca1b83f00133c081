#pragma once

// The filter node's loop as it was before its resting shortcut: the slow reference that the
// optimised form must match sample for sample.

#include "dsp/AudioEffect.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SVFSEMModuleDSP.h"
#include "dsp/SingleAlgorithmEffect.h"

namespace reference::sievon
{
using namespace ::vlx;
/** State-variable filter record, filled by its mapper at every 128-frame refresh. */
template <typename T, int Channels, int Width>
struct DspParameters
{
    bool enabled = true;      // false: output is a bit-exact copy of the input
    float frequency = 1000.0f; // Hz, 0 .. 20000
    float q = 0.707f;          // 0.1 .. 66.6
    float lowHighMix = 0.0f;   // -100 low-pass .. 0 low + high .. 100 high-pass
    float bandMix = 0.0f;      // -100 .. 100, band-pass share of the output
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

/** Stereo state-variable filter with saturating band-pass feedback; the output blends
    low-pass, high-pass and band-pass by two mix controls. Audio thread only.
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "the filter runs on stereo float frames");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;
    using Module = SVFSEMModuleDSP<Channels>;

    // Allocates the module's descriptive tables.
    Algorithm();

    // New rate: the module's reciprocal rate and the 10 ms smoothing coefficient follow.
    void tune (float sampleRate) noexcept;

    // Clears the filter state; the smoothers keep their values.
    void reset() override;

    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;

    void onTick (Parameters&, DspMeters&) override {}

    float getSampleRate() const noexcept { return static_cast<float> (module.getSampleRate()); }
    float getFrequency() const noexcept { return frequency.current; }

private:
    Module module;
    // Start at the record's defaults, so a first block without snap cannot divide by a zero Q.
    OnePoleSmoother frequency { 1000.0f, 1000.0f, 0.0f }, q { 0.707f, 0.707f, 0.0f };
    OnePoleSmoother lowHighMix, bandMix;
    float lastFrequency = -1.0f, lastQ = -1.0f;
};

/** Filter node; one Algorithm, re-tuned to the rate it is processed at. */
template <typename T, int Channels, int Width>
class Effect : public SingleAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "Sievon">
{
public:
    using Effect::SingleAlgorithmEffect::SingleAlgorithmEffect;
};

} // namespace reference::sievon


#include "dsp/SampleRateClamp.h"
#include "dsp/FastMath.h"
#include "dsp/SafeValue.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace reference::sievon
{
using namespace ::vlx;
template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm()
{
    tune (48000.0f);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float newSampleRate) noexcept
{
    module.setSampleRate (usableSampleRateOr (newSampleRate));
    const float c = smoothingCoefficient (0.01f, static_cast<float> (module.getSampleRate()));
    for (auto* s : { &frequency, &q, &lowHighMix, &bandMix })
        s->coefficient = c;
    lastFrequency = -1.0f; // coefficients depend on the rate
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::reset()
{
    module.reset();
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    frequency.target = clampOrLow (dsp.frequency, 0.0f, Module::maximumFrequency);
    q.target = clampOrLow (dsp.q, Module::minimumQ, Module::maximumQ);
    lowHighMix.target = clampOrLow (dsp.lowHighMix, -100.0f, 100.0f) * 0.01f;
    bandMix.target = clampOrLow (dsp.bandMix, -100.0f, 100.0f) * 0.01f;

    if (snap)
        for (auto* s : { &frequency, &q, &lowHighMix, &bandMix })
            s->snap();

    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    if (! dsp.enabled)
    {
        if (out != in)
            std::copy (in, in + numFrames, out);
        return;
    }

    for (int i = 0; i < numFrames; ++i)
    {
        const float f = frequency.next();
        const float resonance = q.next();
        const float m = lowHighMix.next();
        const float n = bandMix.next();

        // The tangent only when the smoothed cut-off or Q moved.
        if (f != lastFrequency || resonance != lastQ)
        {
            module.setCoefficients (f, resonance);
            lastFrequency = f;
            lastQ = resonance;
        }

        const auto filtered = module.process (in[i]);
        const float k = module.getDamping();

        const float bandWeight = n <= 0.0f ? (1.0f + n) * k : (1.0f - n) * k + n;
        const float mixWeight = std::min (1.0f, 1.0f - std::max (n, 0.0f) + std::abs (m));
        const Frame mixed = std::min (1.0f, 1.0f + m) * filtered.high + std::min (1.0f, 1.0f - m) * filtered.low;
        out[i] = mixWeight * mixed - bandWeight * filtered.band;
    }

    module.sanitise();
}

} // namespace reference::sievon
