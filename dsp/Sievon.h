#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SVFSEMModuleDSP.h"
#include "dsp/SingleAlgorithmEffect.h"

namespace vlx::Sievon
{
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

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;
} // namespace vlx::Sievon
