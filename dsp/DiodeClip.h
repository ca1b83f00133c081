#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/DiodeClipperModuleDSP.h"
#include "dsp/LastResult.h"
#include "dsp/LinearRamp.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SingleAlgorithmEffect.h"
#include "dsp/ToneFilter.h"

#include <array>

namespace vlx::DiodeClip
{
enum ClipperType : unsigned int
{
    none = 0,
    hot = 1,
    crunch = 2,
    bite = 3,
    warm = 4,
    dark = 5,
    dirty = 6
};

/** Diode-clipper record, filled by its mapper at every 128-frame refresh. */
template <typename T, int Channels, int Width>
struct DspParameters
{
    float driveDb = 0.0f;                  // -12 .. 24
    float outputGainDb = 0.0f;
    float lowpassHz = 20000.0f;            // circuit low-pass corner, 10 .. 20000
    float highpassHz = 10.0f;              // circuit coupling corner and output high-pass
    float capacitorScalePercent = 100.0f;  // 1 uF x 10^(-percent / 100); inaudible
    unsigned int clipperType = hot;        // ClipperType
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

/** Stereo drive stage: pre tone filter, clipping circuit (one module per channel), DC
    blocker, post tone filter, output gain and a first-order high-pass. Audio thread only.
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "the clipper runs on stereo float frames");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;
    using Module = DiodeClipperModuleDSP<1>;

    // Set up for 48 kHz; every control takes its target on the first (snapped) call.
    Algorithm();

    void tune (float sampleRate) noexcept;

    // Clears circuit, DC blockers, filters and the output high-pass; output gain, output
    // high-pass frequency and filter settings jump to their targets.
    void reset() override;

    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;

    void onTick (Parameters&, DspMeters&) override {}

    const Module& getModule (int channel) const noexcept { return modules[(std::size_t) channel]; }

private:
    bool isSteady() const noexcept;
    void processSteady (const Frame* in, Frame* out, int numFrames, float radiansPerHz) noexcept;
    void processGliding (const Frame* in, Frame* out, int numFrames, float radiansPerHz) noexcept;

    enum Smoothed
    {
        preGain,
        preFrequency,
        preQ,
        postGain,
        postFrequency,
        postQ,
        outputHighpass,
        numSmoothed
    };

    void applyTypeSettings (unsigned int type) noexcept;
    void snapSettings() noexcept;

    float sampleRate = 48000.0f;
    std::array<Module, 2> modules;
    std::array<ToneFilter, 2> preFilters {}, postFilters {};
    std::array<OnePoleSmoother, numSmoothed> smoothers {};
    LinearRamp outputGain;
    std::array<float, 2> highpassInput {}, highpassOutput {};
    LastResult driveGain, outputGainTarget; // the decibel conversions of the last chunk
};

/** The "Diode Clipper" node: one Algorithm, re-tuned to the rate it is processed at. */
template <typename T, int Channels, int Width>
class Effect : public SingleAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "DiodeClip">
{
public:
    using Effect::SingleAlgorithmEffect::SingleAlgorithmEffect;
};

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;
} // namespace vlx::DiodeClip
