#pragma once

// The mixer's loop as it was before its resting shortcut: the slow reference that the
// optimised form must match sample for sample.

#include "dsp/FastMath.h"

#include <Eigen/Core>

#include <array>

namespace reference::mix
{
template <int NumInputs>
class Mixer
{
public:
    using Frame = Eigen::Array<float, 2, 1>;

    explicit Mixer (float rate)
        : smoothing (1.0f - vlx::fastExp (static_cast<float> (-2.302585093 / static_cast<double> (0.01f * rate)))),
          blockerPole (vlx::fastExp (static_cast<float> (-31.415926535897931 / static_cast<double> (rate))))
    {
        targets.fill (Frame::Zero());
        gains.fill (Frame::Zero());
    }

    void process (const std::array<Frame, static_cast<size_t> (NumInputs)>& parameterGains, bool dcBlock, int numFrames,
                  const Frame* const* inputs, Frame* out, bool snap)
    {
        for (size_t k = 0; k < targets.size(); ++k)
            targets[k] = parameterGains[k].isFinite().select (parameterGains[k], Frame::Zero());

        if (snap)
            gains = targets;

        for (int i = 0; i < numFrames; ++i)
        {
            Frame mix = Frame::Zero();

            for (size_t k = 0; k < targets.size(); ++k)
            {
                gains[k] += smoothing * (targets[k] - gains[k]);
                mix += inputs[k][i] * gains[k];
            }

            if (dcBlock)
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

        if (! (x1.isFinite().all() && y1.isFinite().all()))
        {
            x1 = Frame::Zero();
            y1 = Frame::Zero();
        }
    }

private:
    float smoothing, blockerPole;
    std::array<Frame, static_cast<size_t> (NumInputs)> targets, gains;
    Frame x1 = Frame::Zero(), y1 = Frame::Zero();
};
} // namespace reference::mix
