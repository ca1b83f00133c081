#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/DelayModuleDSP.h"
#include "dsp/LFOModuleDSP.h"
#include "dsp/UniformRandom.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace vlx::Delay
{
/** The stereo echo's parameter record, filled by its mapper at every 128-frame refresh.
    Times are in ms (or beats of the host tempo), percentages as 0..100.
*/
template <typename T, int Channels, int Width>
struct DspParameters
{
    using Frame = Eigen::Array<T, Channels, Width>;

    // Requested echo times (ms) and latency (ms) to the times the lines use.
    std::function<Frame (Frame, float)> delayCallback;
    float timeMs[2] {};
    float beats[2] {};
    int useMilliseconds = 0;
    int delayType = 0; // module read mode: 5 standard / ping pong, 4 pitch warp, 0 granular
    bool slew = false;
    float modRangeMs = 0.0f;
    bool invertLeftModulation = false;
    float modAmount = 0.0f;  // %
    float modRate = 0.0f;    // Hz
    float grainSpray = 0.0f; // %
    float grainSize = 0.0f;  // ms
};

struct DspMeters
{
};

template <typename T, int Channels, int Width>
using EffectBase = AudioEffect<T, DspParameters<T, Channels, Width>, DspMeters, Channels, Width>;

// Mapper interface of the delay effect.
template <typename T, int Channels, int Width>
class ProcessorParameters : public EffectBase<T, Channels, Width>::ProcessorParameters
{
};

/** Two 32-second lines (left, right) with LFO or random modulation at one sample rate.
    Audio thread only; built at prepare (allocates 2 x 8 MiB at 48 kHz).
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "the delay runs on stereo float frames");

public:
    using Base = typename EffectBase<T, Channels, Width>::Algorithm;
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;

    explicit Algorithm (float sampleRate);

    void reset() override;
    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;
    void onTick (Parameters&, DspMeters&) override {}

    // Tempo of a position record, 120 bpm when absent, zero, negative or not finite.
    static float tempoOf (const void* context) noexcept;

    float getSampleRate() const noexcept { return sampleRate; }
    float getLatencyMs() const noexcept { return latencyMs; }
    void setLatencyMs (float ms) noexcept { latencyMs = ms; }
    const DelayModuleDSP<1>& getLine (int channel) const noexcept { return channel == 0 ? *left : *right; }
    float getModDepth() const noexcept { return modDepth.current; }

private:
    float sampleRate;
    float latencyMs = 0.0f;
    std::unique_ptr<DelayModuleDSP<1>> left, right;
    LFOModuleDSP<1> lfo;
    UniformRandom random { 1.0f / 1073741824.0f, -1.0f }; // 2^-30: values in (-1, 1)
    LinearRamp modDepth; // depth factor, 200 per second
};

/** The echo node: one Algorithm built at prepare, answering for every rate; the latency
    taken off its echo times is looked up per rate (filled at prepare, never on audio).
*/
template <typename T, int Channels, int Width>
class Effect : public EffectBase<T, Channels, Width>
{
public:
    using Base = EffectBase<T, Channels, Width>;
    using AlgorithmType = Algorithm<T, Channels, Width>;

    Effect (const juce::String& instanceName, std::shared_ptr<typename Base::ProcessorParameters> mapper);
    ~Effect() override;

    juce::String getName() const override { return this->nameOr ("Delay"); }
    void prepareImpl (const std::vector<float>& sampleRates, int maxBlockSize, bool flag, float sampleRate) override;
    void releaseImpl() override;
    void onTick() override;
    typename Base::Algorithm* getAlgorithm (float sampleRate) override;

    // Samples to take off the echo times, per integer sample rate. Written at prepare only.
    std::unordered_map<int, int> latencySamples;

    AlgorithmType* getDelayAlgorithm() const noexcept { return algorithm.get(); }

private:
    std::unique_ptr<AlgorithmType> algorithm;
};

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;
} // namespace vlx::Delay
