#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/FDN2ModuleDSP.h"
#include "dsp/GrainReader.h"
#include "dsp/GuardedDelayLine.h"
#include "dsp/OnePoleSmoother.h"

#include <array>
#include <memory>

namespace vlx::Drenchel
{
/** Parameter record of the diffuser: 36 floats. Percentages are 0..100, times in ms. */
template <typename T, int Channels, int Width, int Stages, int Lines>
struct DspParameters
{
    float mix = 100.0f;
    float preDelayMs = 0.0f;
    float decay = 0.0f;        // -100..100: feedback of every stage
    float size = 100.0f;
    float modulation = 0.0f;   // 100 % = 1 ms of read-position wander
    float scatter = 0.0f;      // 100 % = a rotation of pi
    float lowFreq = 0.0f;
    float highFreq = 20000.0f;
    float color = 0.0f;
    float alignDelayMs = 300.0f; // total delay of the effect, wet and dry
    float lineLeftMs[static_cast<std::size_t> (Stages)] {};
    float lineRightMs[static_cast<std::size_t> (Stages)] {};
    float stagePreDelayLeftMs[static_cast<std::size_t> (Stages)] {};
    float stagePreDelayRightMs[static_cast<std::size_t> (Stages)] {};
    float wetLevel = 0.0f;
    float decayCurve = 0.0f;
};

struct DspMeters
{
};

template <typename T, int Channels, int Width, int Stages, int Lines>
using EffectBase = AudioEffect<T, DspParameters<T, Channels, Width, Stages, Lines>, DspMeters, Channels, Width>;

template <typename T, int Channels, int Width, int Stages, int Lines>
class ProcessorParameters : public EffectBase<T, Channels, Width, Stages, Lines>::ProcessorParameters
{
};

using Stage = FDN2ModuleDSP<1, 2, 200, DelayReadType::linear, false>;

/** Six cascaded allpass stages behind a pre-delay, mixed with the dry signal; both paths
    are delayed by the alignment time. Audio thread, except `onTick` (graph tick).
*/
template <typename T, int Channels, int Width, int Stages, int Lines>
class Algorithm : public EffectBase<T, Channels, Width, Stages, Lines>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1 && Lines == 2,
                   "the diffuser runs on stereo float frames with two-line stages");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width, Stages, Lines>;

    explicit Algorithm (float sampleRate);

    void reset() override;
    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;
    void onTick (Parameters&, DspMeters&) override;

    float getSampleRate() const noexcept { return sampleRate; }
    Stage& getStage (int index) noexcept { return *stages[static_cast<std::size_t> (index)]; }
    // Estimated delay of the stage network per channel (ms), as of the last block.
    float getNetworkDelayMs (int channel) const noexcept { return networkDelayMs[static_cast<std::size_t> (channel & 1)]; }
    float getResidual (int channel) const noexcept { return channel == 0 ? residualLeft : residualRight; }
    // True while a silent wet path lets the stages rest.
    bool areStagesIdle() const noexcept { return stagesIdle; }

private:
    void computeNetworkDelays() noexcept;

    float sampleRate;
    std::array<std::unique_ptr<Stage>, static_cast<std::size_t> (Stages)> stages;
    std::array<std::array<float, 2>, static_cast<std::size_t> (Stages)> carriers {};
    OnePoleSmoother wet;
    GuardedDelayLine<float> preDelayLeft, preDelayRight;
    GuardedDelayLine<Frame> dryLine;
    GrainReader preDelayReaderLeft, preDelayReaderRight, dryReader;
    float readerLength;
    float residualLeft = 0.0f, residualRight = 0.0f;
    std::array<float, 2> networkDelayMs { 0.0f, 0.0f };
    bool stagesIdle = false; // the stages skipped at least one block since they last ran
};

/** The diffusion node ("Decay"): one Algorithm per prepared integer sample rate. */
template <typename T, int Channels, int Width, int Stages, int Lines>
class Effect : public EffectBase<T, Channels, Width, Stages, Lines>
{
public:
    using Base = EffectBase<T, Channels, Width, Stages, Lines>;
    using AlgorithmType = Algorithm<T, Channels, Width, Stages, Lines>;

    Effect (const juce::String& instanceName, std::shared_ptr<typename Base::ProcessorParameters> mapper);
    ~Effect() override;

    juce::String getName() const override { return this->nameOr ("Drenchel"); }
    void prepareImpl (const std::vector<float>& sampleRates, int maxBlockSize, bool flag, float sampleRate) override;
    void releaseImpl() override;
    void onTick() override;
    typename Base::Algorithm* getAlgorithm (float sampleRate) override;
    int getTailSamples (float sampleRate) override;

    float tailFactor = 0.15f;

    AlgorithmType* findAlgorithm (float sampleRate) const noexcept { return algorithms.find (sampleRate); }

private:
    AlgorithmsByRate<AlgorithmType> algorithms;
};

extern template class Algorithm<float, 2, 1, 6, 2>;
extern template class Effect<float, 2, 1, 6, 2>;
} // namespace vlx::Drenchel
