#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/FastMath.h"
#include "dsp/StereoLanes.h"

#include <array>

namespace vlx::Mix
{
// Gain of each input per channel, and whether the DC blocker runs on the sum.
template <typename T, int Channels, int Width, int NumInputs>
struct DspParameters
{
    using Frame = Eigen::Array<T, Channels, Width>;

    DspParameters() { gains.fill (Frame::Zero()); }

    std::array<Frame, static_cast<size_t> (NumInputs)> gains;
    bool dcBlock = false;
};

struct DspMeters
{
};

template <typename T, int Channels, int Width, int NumInputs>
using EffectBase = AudioEffect<T, DspParameters<T, Channels, Width, NumInputs>, DspMeters, Channels, Width>;

// Mapper interface of the mixers.
template <typename T, int Channels, int Width, int NumInputs>
class ProcessorParameters : public EffectBase<T, Channels, Width, NumInputs>::ProcessorParameters
{
};

/** Sums NumInputs frames, each scaled by a gain that covers 90 % of a step in 10 ms, with an
    optional 10 Hz DC blocker on the sum. Audio thread only.
*/
template <typename T, int Channels, int Width, int NumInputs>
class Algorithm : public EffectBase<T, Channels, Width, NumInputs>::Algorithm
{
    static_assert (NumInputs > 0);

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width, NumInputs>;

    explicit Algorithm (float rate)
        : sampleRate (rate),
          smoothing (1.0f - fastExp (static_cast<float> (-2.302585093 / static_cast<double> (0.01f * rate)))),
          blockerPole (fastExp (static_cast<float> (-31.415926535897931 / static_cast<double> (rate))))
    {
        jassert (rate > 0.0f);
        targets.fill (Frame::Zero());
        gains.fill (Frame::Zero());
    }

    // Clears the blocker and ends any gain glide.
    void reset() override
    {
        x1 = Frame::Zero();
        y1 = Frame::Zero();
        gains = targets;
    }

    void process (const Parameters& parameters, DspMeters&, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void*, bool snap) override
    {
        for (size_t k = 0; k < targets.size(); ++k)
            targets[k] = parameters.gains[k].isFinite().select (parameters.gains[k], Frame::Zero());

        if (snap)
            gains = targets;

        auto* out = outputs[0];

        // Gains on their targets: the glide's step adds exactly zero, so it is left out.
        bool resting = true;
        for (size_t k = 0; k < targets.size(); ++k)
            resting = resting && (gains[k] == targets[k]).all();

        int first = 0;
        if (resting)
            first = mixResting (numFrames, inputs, out, parameters.dcBlock);

        for (int i = first; i < numFrames; ++i)
        {
            Frame mix = Frame::Zero();

            if (resting)
            {
                for (size_t k = 0; k < targets.size(); ++k)
                    mix += inputs[k][i] * gains[k];
            }
            else
            {
                for (size_t k = 0; k < targets.size(); ++k)
                {
                    gains[k] += smoothing * (targets[k] - gains[k]);
                    mix += inputs[k][i] * gains[k];
                }
            }

            if (parameters.dcBlock)
            {
                const Frame y = (mix - x1) + blockerPole * y1;
                x1 = mix;
                y1 = y;
                out[i] = y;
            }
            else
            {
                out[i] = mix;
            }
        }

        // A non-finite input must not lock the blocker's memory for good.
        if (! (x1.isFinite().all() && y1.isFinite().all()))
        {
            x1 = Frame::Zero();
            y1 = Frame::Zero();
        }
    }

    float getSampleRate() const noexcept { return sampleRate; }
    float getSmoothingCoefficient() const noexcept { return smoothing; }
    float getBlockerPole() const noexcept { return blockerPole; }

private:
    // Resting gains in SSE2 lanes with the per-frame sums' operations (from zero, inputs in
    // order): two frames per register without the DC blocker, one with it (its memory runs
    // frame to frame). Returns the frames done.
    int mixResting (int numFrames, const Frame* const* inputs, Frame* out, bool dcBlock) noexcept
    {
        static_assert (sizeof (Frame) == 2 * sizeof (float), "frames are two packed floats");
        __m128 gainLanes[static_cast<std::size_t> (NumInputs)];
        for (size_t k = 0; k < targets.size(); ++k)
            gainLanes[k] = _mm_setr_ps (gains[k] (0), gains[k] (1), gains[k] (0), gains[k] (1));

        if (! dcBlock)
        {
            int i = 0;
            for (; i + 2 <= numFrames; i += 2)
            {
                __m128 mix = _mm_setzero_ps();
                for (size_t k = 0; k < targets.size(); ++k)
                    mix = _mm_add_ps (mix, _mm_mul_ps (_mm_loadu_ps (inputs[k][i].data()), gainLanes[k]));
                _mm_storeu_ps (out[i].data(), mix);
            }
            return i;
        }

        const __m128 pole = _mm_set1_ps (blockerPole);
        __m128 previousIn = lanes::loadPair (x1.data()), previousOut = lanes::loadPair (y1.data());
        for (int i = 0; i < numFrames; ++i)
        {
            __m128 mix = _mm_setzero_ps();
            for (size_t k = 0; k < targets.size(); ++k)
                mix = _mm_add_ps (mix, _mm_mul_ps (lanes::loadPair (inputs[k][i].data()), gainLanes[k]));
            const __m128 y = _mm_add_ps (_mm_sub_ps (mix, previousIn), _mm_mul_ps (pole, previousOut));
            previousIn = mix;
            previousOut = y;
            lanes::storePair (out[i].data(), y);
        }
        lanes::storePair (x1.data(), previousIn);
        lanes::storePair (y1.data(), previousOut);
        return numFrames;
    }

public:
    const Frame& getGain (int input) const noexcept { return gains[static_cast<size_t> (input)]; }

private:
    float sampleRate;
    T smoothing;
    T blockerPole;
    std::array<Frame, static_cast<size_t> (NumInputs)> targets;
    std::array<Frame, static_cast<size_t> (NumInputs)> gains;
    Frame x1 = Frame::Zero();
    Frame y1 = Frame::Zero();
};

/** Mixer node with NumInputs input ports and a single Algorithm, rebuilt at every prepare. */
template <typename T, int Channels, int Width, int NumInputs>
class Effect : public PreparedAlgorithmEffect<EffectBase<T, Channels, Width, NumInputs>, Algorithm<T, Channels, Width, NumInputs>, "Mix", NumInputs>
{
public:
    using Effect::PreparedAlgorithmEffect::PreparedAlgorithmEffect;
};

extern template class Algorithm<float, 2, 1, 2>;
extern template class Algorithm<float, 2, 1, 3>;
extern template class Effect<float, 2, 1, 2>;
extern template class Effect<float, 2, 1, 3>;

} // namespace vlx::Mix
