#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/SingleAlgorithmEffect.h"
#include "dsp/SlowDriveModuleDSP.h"

namespace vlx::SlowDrive
{
/** Slow-drive record, filled by its mapper at every 128-frame refresh. */
template <typename T, int Channels, int Width>
struct DspParameters
{
    bool enabled = true;          // false: output is a bit-exact copy of the input
    float driveDb = 0.0f;         // -24 .. 24
    float hardnessPercent = 0.0f; // 0 soft curve .. 100 gain into a hard clip
    float rmsLevelDb = 0.0f;      // weight of the RMS level in the detector, -80 .. 12
    float rmsAttackMs = 100.0f;   // 0.01 .. 1000
    float rmsReleaseMs = 100.0f;  // 0.1 .. 10000
    float highpassHz = 50.0f;     // detector high-pass, 0 .. 1000
    float headroomDb = 0.0f;      // clip level rises by this many dB
    float outputGain = 1.0f;      // linear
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

/** RMS-dependent soft clipping of a stereo signal. Audio thread only. */
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "the drive runs on stereo float frames");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;
    using Module = SlowDriveModuleDSP<2, 0, false>;

    Algorithm() = default;

    void tune (float sampleRate) noexcept { module.setSampleRate (sampleRate); }

    // Detector, high-pass and ramps keep their state across a graph reset.
    void reset() override {}

    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;

    void onTick (Parameters&, DspMeters&) override {}

    const Module& getModule() const noexcept { return module; }
    bool isPassThrough() const noexcept { return passThrough; }

private:
    Module module;
    bool passThrough = false;
};

/** The "Slow Drive" node: one Algorithm, re-tuned to the rate it is processed at. */
template <typename T, int Channels, int Width>
class Effect : public SingleAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "Slow Drive">
{
public:
    using Effect::SingleAlgorithmEffect::SingleAlgorithmEffect;
};

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;
} // namespace vlx::SlowDrive
