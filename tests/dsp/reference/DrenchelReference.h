#pragma once

// The diffuser as it was before its idle path existed: the slow reference that the
// optimised algorithm must match (same seeds, same record, same input).
#include "dsp/Drenchel.h"
#include "dsp/FDN2ModuleDSP.h"
#include "dsp/SafeValue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace reference
{
/** One diffusion stage: a two-line feedback-delay allpass with input pre-delays, a 2x2
    rotation between the lines and slowly wandering read positions. `process` runs per
    sample on the audio thread; `update` runs from the graph tick (message thread) and
    publishes a whole new rotation matrix without ever touching the one being read.
*/
template <int N, int Lines, int MaxDelayMs, vlx::DelayReadType ReadType, bool Extended>
class FDN2ModuleDSP : public vlx::ModuleDSPBase<N, FDN2ModuleDSP<N, Lines, MaxDelayMs, ReadType, Extended>>
{
    static_assert (N == 1 && Lines == 2 && ReadType == vlx::DelayReadType::linear && ! Extended,
                   "only the two-line, linearly read stage is implemented");
    using Base = vlx::ModuleDSPBase<N, FDN2ModuleDSP<N, Lines, MaxDelayMs, ReadType, Extended>>;

public:
    struct Matrix
    {
        float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;
    };

    // Allocates the four lines.
    explicit FDN2ModuleDSP (double rate = 48000.0) : Base (rate)
    {
        this->addParameter ("mix", "%", 0.0f, 100.0f, 100.0f);
        this->addParameter ("Decay", "%", -100.0f, 100.0f, 0.0f);
        this->addParameter ("Size", "%", 0.0f, 100.0f, 100.0f);
        this->addParameter ("Modulation", "%", 0.0f, 100.0f, 50.0f);
        this->addParameter ("Scatter", "%", 0.0f, 100.0f, 50.0f);
        this->addParameter ("Low Freq", "Hz", 0.0f, 1000.0f, 0.0f);
        this->addParameter ("High Freq", "Hz", 1000.0f, 20000.0f, 20000.0f);
        this->addParameter ("Color", "%", 0.0f, 100.0f, 0.0f);
        this->addParameter ("PreDelay", "mS", 0.0f, 200.0f, 0.0f);
        this->addParameter ("Delay", "mS", 0.0f, 0.0f, 0.0f);
        this->addParameter ("DelaySamps", "Samples", 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i)
            this->addParameter ("", "", 0.0f, 0.0f, 0.0f);

        // Targets first, then starting values: draws 2 and 4 are targets, 1 and 3 the start.
        walk[0] = random.next();
        walkTarget[0] = random.next();
        walk[1] = random.next();
        walkTarget[1] = random.next();

        lowFreq.current = lowFreq.target = 0.0f;
        highFreq.current = highFreq.target = 20000.0f;
        stageMix.current = stageMix.target = 1.0f;

        setSampleRate (rate);
    }

    // Sizes and zeroes the lines and sets every coefficient for the rate; allocates.
    void setSampleRate (double rate)
    {
        this->sampleRate = rate;
        const auto sr = static_cast<float> (rate);

        walkStep = 2.0f / sr;
        for (int i = 0; i < 2; ++i)
            walkDirection[i] = walkTarget[i] >= walk[i] ? walkStep : -walkStep;

        const int capacity = vlx::GuardedDelayLine<float>::capacityFor (MaxDelayMs, rate);
        for (auto* line : { &inputPreDelay[0], &inputPreDelay[1], &lines[0], &lines[1] })
            line->resize (capacity);
        lineOutput[0] = lineOutput[1] = 0.0f;

        const float slow = vlx::smoothingCoefficient (0.02f, sr);
        stageMix.coefficient = colorAmount.coefficient = lowFreq.coefficient = highFreq.coefficient = slow;
        for (int i = 0; i < 2; ++i)
        {
            gain[i].coefficient = vlx::smoothingCoefficient (0.005f, sr);
            lineLength[i].coefficient = vlx::smoothingCoefficient (0.1f, sr);
            preDelayLength[i].coefficient = vlx::smoothingCoefficient (0.1f, sr);
        }
        modDepth.step = 200.0f / sr;
    }

    //==============================================================================
    // Block-rate settings from the owning algorithm (audio thread).
    void setSizeFactor (float fraction) noexcept { sizeFactor = fraction; }
    float getSizeFactor() const noexcept { return sizeFactor; }
    void setModDepthTarget (float samples) noexcept { modDepth.target = samples; }
    void setFrequencyTargets (float low, float high) noexcept { lowFreq.target = low; highFreq.target = high; }
    void setColorTarget (float fraction) noexcept { colorAmount.target = fraction; }
    void setGainTargets (float g) noexcept { gain[0].target = gain[1].target = g; }

    // Written per block by the audio thread, read by `update` on the tick.
    void setScatterAngle (float radians) noexcept { scatterAngle.store (radians, std::memory_order_relaxed); }

    // Nominal lengths in ms (line pair, pre-delay pair); the whole-sample targets are
    // trunc(max(ms * size factor, 0.001) * rate / 1000), at most the line length.
    void setNominalLengths (float lineLeftMs, float lineRightMs, float preLeftMs, float preRightMs) noexcept
    {
        lineMs[0] = lineLeftMs;
        lineMs[1] = lineRightMs;
        preDelayMs[0] = preLeftMs;
        preDelayMs[1] = preRightMs;
        updateTargets();
    }

    void updateTargets() noexcept
    {
        const float sr = static_cast<float> (this->sampleRate);
        const float longest = static_cast<float> (lines[0].size() - 1);
        for (int i = 0; i < 2; ++i)
        {
            lineTarget[i] = toSamples (lineMs[i] * sizeFactor, sr, longest);
            preDelayTarget[i] = toSamples (preDelayMs[i] * sizeFactor, sr, longest);
            lineLength[i].target = static_cast<float> (lineTarget[i]);
            preDelayLength[i].target = static_cast<float> (preDelayTarget[i]);
        }
    }

    int getLineTarget (int channel) const noexcept { return lineTarget[channel & 1]; }
    int getPreDelayTarget (int channel) const noexcept { return preDelayTarget[channel & 1]; }
    float getSignedGain (int channel) const noexcept { return signedGain[channel & 1]; }
    Matrix getActiveMatrix() const noexcept { return slots[static_cast<std::size_t> (front)]; }

    //==============================================================================
    // Audio thread, once per block: picks up a matrix that a tick has published.
    void acquireMatrix() noexcept
    {
        if ((published.load (std::memory_order_relaxed) & freshBit) != 0)
            front = published.exchange (front, std::memory_order_acq_rel) & indexMask;
    }

    // Tick: when the angle moved, build the rotation in a slot the audio thread cannot be
    // reading and hand it over in one atomic exchange. A tick that finds another one
    // running on a second thread skips.
    void update() override
    {
        if (updating.test_and_set (std::memory_order_acquire))
            return;

        const float angle = scatterAngle.load (std::memory_order_relaxed);
        if (angle != appliedAngle)
        {
            const auto c = static_cast<float> (std::cos (static_cast<double> (angle)));
            const auto s = static_cast<float> (std::sin (static_cast<double> (angle)));
            slots[static_cast<std::size_t> (back)] = Matrix { c, s, -s, c };
            back = published.exchange (back | freshBit, std::memory_order_acq_rel) & indexMask;
            appliedAngle = angle;
        }

        updating.clear (std::memory_order_release);
    }

    // Also forgets the last line reads, which would otherwise carry one old sample into
    // the carriers and recirculate it after a reset.
    void resetLines() noexcept
    {
        for (auto* line : { &inputPreDelay[0], &inputPreDelay[1], &lines[0], &lines[1] })
            line->resetLine();
        lineOutput[0] = lineOutput[1] = 0.0f;
    }

    //==============================================================================
    // One sample. input: left, right and the decay curve (> 0; 1 is linear); carrier: the
    // stage's pair of line outputs, two calls old; output: the stereo result.
    void process (const float* input, float* carrier, float* output) noexcept
    {
        stageMix.next();
        colorAmount.next();
        highFreq.next();
        lowFreq.next();
        modDepth.next();

        for (int i = 0; i < 2; ++i)
        {
            if (std::abs (walkTarget[i] - walk[i]) < walkStep)
            {
                walkTarget[i] = random.next();
                walkDirection[i] = walkTarget[i] > walk[i] ? walkStep : (walkTarget[i] < walk[i] ? -walkStep : 0.0f);
            }
        }
        walk[0] += walkDirection[0];
        walk[1] += walkDirection[1];

        const float c0 = carrier[0], c1 = carrier[1];
        carrier[0] = lineOutput[0];
        carrier[1] = lineOutput[1];

        const Matrix& m = slots[static_cast<std::size_t> (front)];
        const float k[2] = { c0 * m.m00 + c1 * m.m10, c0 * m.m01 + c1 * m.m11 };

        float j[2];
        for (int i = 0; i < 2; ++i)
        {
            inputPreDelay[i].write (input[i]);
            j[i] = inputPreDelay[i].read (static_cast<int> (preDelayLength[i].next()));
        }

        const float curve = input[2];
        for (int i = 0; i < 2; ++i)
            signedGain[i] = shapeGain (i, gainNext (gain[i]), curve);

        for (int i = 0; i < 2; ++i)
        {
            lineLength[i].next();
            lines[i].write (signedGain[i] * k[i] + j[i]);
        }

        const float highest = static_cast<float> (lines[0].size() - 2);
        for (int i = 0; i < 2; ++i)
        {
            const float p = std::clamp (walk[i] * modDepth.current + lineLength[i].current - 1.0f, 1.0f, highest);
            const int n = static_cast<int> (p);
            const float f = p - static_cast<float> (n);
            const float a = lines[i].read (n);
            const float b = lines[i].read (n + 1);
            lineOutput[i] = a + (b - a) * f;
        }

        const float mix = stageMix.current, keep = 1.0f - colorAmount.current;
        for (int i = 0; i < 2; ++i)
        {
            const float g = signedGain[i];
            const float sign = g > 0.0f ? 1.0f : (g < 0.0f ? -1.0f : 0.0f);
            output[i] = mix * sign * (keep * g * j[i] + (keep * g * g - 1.0f) * k[i]) + (1.0f - mix) * j[i];
        }
    }

private:
    static int toSamples (float ms, float sr, float longest) noexcept
    {
        const float samples = (ms > 0.001f ? ms : 0.001f) * sr * 0.001f;
        return static_cast<int> (samples < longest ? samples : longest);
    }

    // One-pole glide that lands exactly on its target below -120 dB, so a decay of 0
    // silences the stage whatever the FPU's denormal mode.
    static float gainNext (vlx::OnePoleSmoother& s) noexcept
    {
        s.next();
        if (std::abs (s.target - s.current) < 1.0e-6f)
            s.current = s.target;
        return s.current;
    }

    // sign(g) |g|^(1 / curve); the linear curve needs no power.
    float shapeGain (int line, float g, float curve) noexcept
    {
        if (curve == 1.0f)
            return g;
        if (curve != lastCurve)
        {
            lastCurve = curve;
            inverseCurve = 1.0f / curve;
            shapedInput[0] = shapedInput[1] = -1.0f; // no valid cached power
        }
        // The gain rests on its target most of the time: reuse the power for a
        // bit-identical magnitude (|g| >= 0, so -1 never matches).
        auto& lastMagnitude = shapedInput[line];
        auto& magnitude = shapedOutput[line];
        const float a = std::abs (g);
        if (a != lastMagnitude)
        {
            lastMagnitude = a;
            magnitude = std::pow (a, inverseCurve);
        }
        return g < 0.0f ? -magnitude : magnitude;
    }

    static constexpr int freshBit = 4;
    static constexpr int indexMask = 3;

    vlx::GuardedDelayLine<float> inputPreDelay[2], lines[2];

    vlx::OnePoleSmoother stageMix, colorAmount, lowFreq, highFreq;
    vlx::OnePoleSmoother gain[2], lineLength[2], preDelayLength[2];
    vlx::LinearRamp modDepth;

    float sizeFactor = 1.0f;
    float lineMs[2] {}, preDelayMs[2] {};
    int lineTarget[2] {}, preDelayTarget[2] {};

    std::atomic<float> scatterAngle { 0.0f };
    float appliedAngle = 0.0f;        // tick side
    std::array<Matrix, 3> slots {};   // all identity at first
    int front = 0;                    // audio side
    int back = 2;                     // tick side
    std::atomic<int> published { 1 }; // slot index, plus freshBit when not yet picked up
    std::atomic_flag updating; // clear from construction (C++20)

    vlx::UniformRandom random { 1.0f / 2147483648.0f, 0.0f }; // 2^-31: values in (0, 1)
    float walkStep = 2.0f / 48000.0f;
    float walkDirection[2] {}, walkTarget[2] {}, walk[2] {};

    float signedGain[2] {}, lineOutput[2] {};
    float lastCurve = 1.0f, inverseCurve = 1.0f;
    float shapedInput[2] { -1.0f, -1.0f }, shapedOutput[2] {}; // per line: last |g| and |g|^(1 / curve)
};

using Stage = FDN2ModuleDSP<1, 2, 200, vlx::DelayReadType::linear, false>;

// The diffuser algorithm of six stages, without the effect template around it.
class Diffuser
{
public:
    using Frame = Eigen::Array<float, 2, 1>;
    using Parameters = vlx::Drenchel::DspParameters<float, 2, 1, 6, 2>;
    static constexpr int Stages = 6;

    explicit Diffuser (float rate) : sampleRate (rate), readerLength (0.003f * rate)
    {
        for (auto& stage : stages)
            stage = std::make_unique<Stage> (static_cast<double> (rate));
        const int capacity = vlx::GuardedDelayLine<float>::capacityFor (200.0, static_cast<double> (rate));
        preDelayLeft.resize (capacity);
        preDelayRight.resize (capacity);
        dryLine.resize (capacity);
        wet.coefficient = vlx::smoothingCoefficient (0.01f, rate);
    }

    void onTick()
    {
        for (auto& stage : stages)
            stage->update();
    }

    void process (const Parameters& dsp, int numFrames, const Frame* in, Frame* out)
    {
        using vlx::clampOrLow;
        using vlx::finiteOrZero;
        constexpr float largest = std::numeric_limits<float>::max();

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

        for (int i = 0; i < numFrames; ++i)
        {
            const float w = wet.next();

            const Frame x (finiteOrZero (in[i] (0)), finiteOrZero (in[i] (1)));
            dryLine.write (x);
            preDelayLeft.write (x (0));
            preDelayRight.write (x (1));

            float signal[3] = { preDelayReaderLeft.read (preDelayLeft, residualLeft, readerLength),
                                preDelayReaderRight.read (preDelayRight, residualRight, readerLength),
                                curve };
            for (std::size_t s = 0; s < static_cast<std::size_t> (Stages); ++s)
            {
                float stageOut[2];
                stages[s]->process (signal, carriers[s].data(), stageOut);
                signal[0] = stageOut[0];
                signal[1] = stageOut[1];
            }

            const Frame dry = dryReader.read (dryLine, dryPosition, readerLength);
            out[i] (0) = w * signal[0] + (1.0f - w) * dry (0);
            out[i] (1) = w * signal[1] + (1.0f - w) * dry (1);
        }
    }

private:
    void computeNetworkDelays() noexcept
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

    float sampleRate;
    std::array<std::unique_ptr<Stage>, Stages> stages;
    std::array<std::array<float, 2>, Stages> carriers {};
    vlx::OnePoleSmoother wet;
    vlx::GuardedDelayLine<float> preDelayLeft, preDelayRight;
    vlx::GuardedDelayLine<Frame> dryLine;
    vlx::GrainReader preDelayReaderLeft, preDelayReaderRight, dryReader;
    float readerLength;
    float residualLeft = 0.0f, residualRight = 0.0f;
    std::array<float, 2> networkDelayMs { 0.0f, 0.0f };
};
} // namespace reference
