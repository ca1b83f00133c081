#include "dsp/Drenchel.h"

#include "dsp/SafeValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vlx::Drenchel
{
namespace
{
    constexpr float largest = std::numeric_limits<float>::max();
} // namespace

template <typename T, int Channels, int Width, int Stages, int Lines>
Algorithm<T, Channels, Width, Stages, Lines>::Algorithm (float rate)
    : sampleRate (rate), readerLength (0.003f * rate)
{
    for (auto& stage : stages)
        stage = std::make_unique<Stage> (static_cast<double> (rate));

    const int capacity = GuardedDelayLine<float>::capacityFor (200.0, static_cast<double> (rate));
    preDelayLeft.resize (capacity);
    preDelayRight.resize (capacity);
    dryLine.resize (capacity);

    wet.coefficient = smoothingCoefficient (0.01f, rate);
}

template <typename T, int Channels, int Width, int Stages, int Lines>
void Algorithm<T, Channels, Width, Stages, Lines>::reset()
{
    for (auto& carrier : carriers)
        carrier = { 0.0f, 0.0f };

    preDelayLeft.resetLine();
    preDelayRight.resetLine();
    dryLine.resetLine();

    for (auto& stage : stages)
        stage->resetLines();
}

template <typename T, int Channels, int Width, int Stages, int Lines>
void Algorithm<T, Channels, Width, Stages, Lines>::onTick (Parameters&, DspMeters&)
{
    for (auto& stage : stages)
        stage->update();
}

template <typename T, int Channels, int Width, int Stages, int Lines>
void Algorithm<T, Channels, Width, Stages, Lines>::computeNetworkDelays() noexcept
{
    const float msPerSample = 1000.0f / sampleRate;
    for (int c = 0; c < 2; ++c)
    {
        float total = 0.0f;
        for (const auto& stage : stages)
        {
            // A line counts fully while |g| <= 0.5 and not at all from |g| >= 0.7.
            const float g = std::abs (stage->getSignedGain (c));
            const float share = 1.0f - std::clamp (5.0000005f * g - 2.5000002f, 0.0f, 1.0f);
            total += msPerSample * (static_cast<float> (stage->getLineTarget (c) + 1) * share
                                    + static_cast<float> (stage->getPreDelayTarget (c) - 1));
        }
        networkDelayMs[static_cast<std::size_t> (c)] = total;
    }
}

template <typename T, int Channels, int Width, int Stages, int Lines>
void Algorithm<T, Channels, Width, Stages, Lines>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                                            const Frame* const* inputs, Frame* const* outputs, void*, bool)
{
    const float sr = sampleRate;
    const float size = finiteOrZero (dsp.size);
    const float align = clampOrLow (dsp.alignDelayMs, 0.0f, largest);

    const float sizeFactor = std::clamp (size, 0.0f, 100.0f) * 0.01f;
    const float depth = clampOrLow (dsp.modulation, 0.0f, 100.0f) * 1.0000001e-5f * sr;
    const float angle = clampOrLow (dsp.scatter, 0.0f, 100.0f) * 0.031415926535897934f;
    const float low = clampOrLow (dsp.lowFreq, 0.0f, 1000.0f), high = clampOrLow (dsp.highFreq, 1000.0f, 20000.0f);
    const float color = clampOrLow (dsp.color * 0.5f, 0.0f, 100.0f) * 0.01f;

    for (int i = 0; i < Stages; ++i)
    {
        auto& stage = *stages[static_cast<std::size_t> (i)];
        stage.setSizeFactor (sizeFactor);
        stage.setModDepthTarget (depth);
        stage.setScatterAngle (angle);
        stage.setFrequencyTargets (low, high);
        stage.setColorTarget (color);
        stage.setNominalLengths (clampOrLow (dsp.lineLeftMs[i], 1.0f, largest), clampOrLow (dsp.lineRightMs[i], 1.0f, largest),
                                 clampOrLow (dsp.stagePreDelayLeftMs[i], 1.0f, largest),
                                 clampOrLow (dsp.stagePreDelayRightMs[i], 1.0f, largest));
        stage.acquireMatrix();
    }

    computeNetworkDelays();

    // The network must fit in the alignment time: shrink every stage by one factor.
    const float larger = std::max (networkDelayMs[0], networkDelayMs[1]);
    if (larger > align)
    {
        const float shrunk = std::clamp (align * size / (larger + 1.0f), 0.0f, 100.0f) * 0.01f;
        for (auto& stage : stages)
        {
            stage->setSizeFactor (shrunk);
            stage->updateTargets();
        }
        computeNetworkDelays();
    }

    const float gain = std::clamp (finiteOrZero (dsp.decay), -100.0f, 100.0f) * 0.01f;
    for (auto& stage : stages)
        stage->setGainTargets (gain);

    wet.target = finiteOrZero (dsp.mix) * finiteOrZero (dsp.wetLevel) * 0.0001f;

    const float preDelay = finiteOrZero (dsp.preDelayMs);
    residualLeft = (align + preDelay - networkDelayMs[0]) * sr * 0.001f;
    residualRight = (align + preDelay - networkDelayMs[1]) * sr * 0.001f;

    // A curve of 1 is linear; below 0 the stages could gain above unity, NaN means linear.
    const float rawCurve = dsp.decayCurve * 0.01f;
    const float curve = std::isnan (rawCurve) ? 1.0f : std::clamp (rawCurve, 0.0f, largest);

    const float dryPosition = std::max (1.0f, std::trunc (std::min (align * 0.001f * sr, largest)));

    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    // A wet weight below -140 dB on its way to 0 lands there, so the idle path below opens.
    if (wet.target == 0.0f && std::abs (wet.current) < 1.0e-7f)
        wet.current = 0.0f;

    // With the wet weight settled at 0 the output is exactly the aligned dry signal: the
    // stages rest. The pre-delay lines keep filling so the wet path can open at any time.
    if (wet.target == 0.0f && wet.current == 0.0f)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const Frame x (finiteOrZero (in[i] (0)), finiteOrZero (in[i] (1)));
            dryLine.write (x);
            preDelayLeft.write (x (0));
            preDelayRight.write (x (1));
            out[i] = dryReader.read (dryLine, dryPosition, readerLength);
        }
        stagesIdle = true;
        return;
    }

    // Waking up: the stages start from silence (not from a stale tail) and their glides go
    // on from where they rested; the wet weight fades them in from 0.
    if (stagesIdle)
    {
        for (std::size_t s = 0; s < static_cast<std::size_t> (Stages); ++s)
        {
            stages[s]->resetLines();
            carriers[s] = { 0.0f, 0.0f };
        }
        stagesIdle = false;
    }

    // Runs of up to 128 frames: the stages take a whole run each, one after the other (a
    // stage only feeds the next, so the order of their work within a run is free).
    // The three readers share a grain length and their lines one size: while their clocks
    // agree they share the fade (the dry one drifts off while the stages rest).
    const int lineSize = preDelayLeft.size();
    const bool sameSizes = preDelayRight.size() == lineSize && dryLine.size() == lineSize;
    const bool rightInStep = sameSizes && preDelayReaderRight.inStepWith (preDelayReaderLeft);
    const bool dryInStep = sameSizes && dryReader.inStepWith (preDelayReaderLeft);

    constexpr int runLength = 128;
    for (int start = 0; start < numFrames; start += runLength)
    {
        const int n = std::min (runLength, numFrames - start);
        float left[runLength], right[runLength];
        Frame dry[runLength];

        for (int i = 0; i < n; ++i)
        {
            const Frame x (finiteOrZero (in[start + i] (0)), finiteOrZero (in[start + i] (1)));
            dryLine.write (x);
            preDelayLeft.write (x (0));
            preDelayRight.write (x (1));
            preDelayReaderLeft.step (preDelayLeft, residualLeft, readerLength);
            preDelayReaderRight.step (preDelayRight, residualRight, readerLength);
            dryReader.step (dryLine, dryPosition, readerLength);
            const float fade = preDelayReaderLeft.fade();
            left[i] = preDelayReaderLeft.blend (preDelayLeft, fade);
            right[i] = preDelayReaderRight.blend (preDelayRight, rightInStep ? fade : preDelayReaderRight.fade());
            dry[i] = dryReader.blend (dryLine, dryInStep ? fade : dryReader.fade());
        }

        for (std::size_t s = 0; s < static_cast<std::size_t> (Stages); ++s)
            stages[s]->processRun (left, right, curve, carriers[s].data(), n);

        for (int i = 0; i < n; ++i)
        {
            const float w = wet.next();
            out[start + i] (0) = w * left[i] + (1.0f - w) * dry[i] (0);
            out[start + i] (1) = w * right[i] + (1.0f - w) * dry[i] (1);
        }
    }
}

//==============================================================================
template <typename T, int Channels, int Width, int Stages, int Lines>
Effect<T, Channels, Width, Stages, Lines>::Effect (const juce::String& instanceName,
                                                   std::shared_ptr<typename Base::ProcessorParameters> mapper)
    : Base (instanceName, std::move (mapper), 1)
{
}

template <typename T, int Channels, int Width, int Stages, int Lines>
Effect<T, Channels, Width, Stages, Lines>::~Effect() = default;

template <typename T, int Channels, int Width, int Stages, int Lines>
void Effect<T, Channels, Width, Stages, Lines>::prepareImpl (const std::vector<float>& sampleRates, int, bool, float)
{
    algorithms.build (sampleRates, [] (int rate) { return std::make_unique<AlgorithmType> (static_cast<float> (rate)); });
}

template <typename T, int Channels, int Width, int Stages, int Lines>
void Effect<T, Channels, Width, Stages, Lines>::releaseImpl()
{
    Base::releaseImpl();
    algorithms.clear();
}

template <typename T, int Channels, int Width, int Stages, int Lines>
void Effect<T, Channels, Width, Stages, Lines>::onTick()
{
    algorithms.forEach ([this] (AlgorithmType& algorithm) { algorithm.onTick (this->dspParameters, this->dspMeters); });
}

template <typename T, int Channels, int Width, int Stages, int Lines>
typename Effect<T, Channels, Width, Stages, Lines>::Base::Algorithm*
    Effect<T, Channels, Width, Stages, Lines>::getAlgorithm (float sampleRate)
{
    // Find only: an unprepared rate yields no Algorithm (the node fades to silence).
    return algorithms.find (sampleRate);
}

template <typename T, int Channels, int Width, int Stages, int Lines>
int Effect<T, Channels, Width, Stages, Lines>::getTailSamples (float sampleRate)
{
    // 0.15f is a hair above 0.15: allow a thousandth of a sample so whole tails stay whole.
    return static_cast<int> (std::ceil (static_cast<double> (sampleRate) * static_cast<double> (tailFactor) - 1.0e-3));
}

template class Algorithm<float, 2, 1, 6, 2>;
template class Effect<float, 2, 1, 6, 2>;
} // namespace vlx::Drenchel
