#pragma once

#include "dsp/AudioEffect.h"

namespace vlx::Gain
{
// Linear gain per channel (1 = unity), written by the mapper at every cycle start.
template <typename T, int Channels, int Width>
struct DspParameters
{
    using Frame = Eigen::Array<T, Channels, Width>;
    Frame gain = Frame::Zero();
};

struct DspMeters
{
};

template <typename T, int Channels, int Width>
using EffectBase = AudioEffect<T, DspParameters<T, Channels, Width>, DspMeters, Channels, Width>;

// Mapper interface of the gain effect.
template <typename T, int Channels, int Width>
class ProcessorParameters : public EffectBase<T, Channels, Width>::ProcessorParameters
{
};

/** Per-channel gain that moves toward its target by at most 100 / sample rate per frame
    (a change of 1.0 takes 10 ms). Audio thread only; a reset keeps the ramp where it is.
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;

    explicit Algorithm (float rate)
        : sampleRate (static_cast<float> (static_cast<int> (rate))),
          rampStep (static_cast<T> (100.0f / sampleRate))
    {
        jassert (sampleRate > 0.0f);
    }

    void process (const Parameters& parameters, DspMeters&, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void*, bool snap) override
    {
        // A gain that is not a number must not stick in the ramp (this node sits in feedback paths).
        target = parameters.gain.isFinite().select (parameters.gain, Frame::Zero());

        if (snap)
            current = target;

        const auto* in = inputs[0];
        auto* out = outputs[0];

        // At its target the ramp's steps land on the target again, so the gain is constant;
        // at unity the output is the input itself.
        if ((current == target).all())
        {
            if ((current == static_cast<T> (1)).all())
            {
                if (out != in)
                    std::copy (in, in + numFrames, out);
            }
            else
            {
                for (int i = 0; i < numFrames; ++i)
                    out[i] = current * in[i];
            }
            return;
        }

        for (int i = 0; i < numFrames; ++i)
        {
            const Frame up = (current + rampStep).min (target);
            const Frame down = (current - rampStep).max (target);
            current = (current < target).select (up, down);
            out[i] = current * in[i];
        }
    }

    float getSampleRate() const noexcept { return sampleRate; }
    const Frame& getCurrentGain() const noexcept { return current; }
    const Frame& getTargetGain() const noexcept { return target; }

private:
    float sampleRate;
    T rampStep;
    Frame target = Frame::Zero();
    Frame current = Frame::Zero();
};

/** Gain node with one input port; keeps an Algorithm for every rate it was prepared with. */
template <typename T, int Channels, int Width>
class Effect : public EffectBase<T, Channels, Width>
{
public:
    using Base = EffectBase<T, Channels, Width>;
    using AlgorithmType = Algorithm<T, Channels, Width>;

    Effect (const juce::String& instanceName, std::shared_ptr<ProcessorParameters<T, Channels, Width>> mapper)
        : Base (instanceName, std::move (mapper), 1)
    {
    }

    juce::String getName() const override { return this->nameOr ("Gain"); }

    // Allocates one Algorithm per rate in the list.
    void prepareImpl (const std::vector<float>& sampleRates, int, bool, float) override
    {
        algorithms.build (sampleRates, [] (int rate) { return std::make_unique<AlgorithmType> (static_cast<float> (rate)); });
    }

    void releaseImpl() override
    {
        Base::releaseImpl();
        algorithms.clear();
    }

    void onTick() override
    {
        algorithms.forEach ([this] (AlgorithmType& a) { a.onTick (this->dspParameters, this->dspMeters); });
    }

    typename Base::Algorithm* getAlgorithm (float sampleRate) override { return algorithms.find (sampleRate); }

private:
    AlgorithmsByRate<AlgorithmType> algorithms;
};

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;

} // namespace vlx::Gain
