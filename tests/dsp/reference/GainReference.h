#pragma once

// The gain stage's ramp as it was before its resting shortcut: the slow reference that the
// optimised form must match sample for sample.

#include <Eigen/Core>

namespace reference::gain
{
class Ramp
{
public:
    using Frame = Eigen::Array<float, 2, 1>;

    explicit Ramp (float sampleRate) : rampStep (100.0f / sampleRate) {}

    void process (const Frame& gain, int numFrames, const Frame* in, Frame* out, bool snap)
    {
        target = gain.isFinite().select (gain, Frame::Zero());

        if (snap)
            current = target;

        for (int i = 0; i < numFrames; ++i)
        {
            const Frame up = (current + rampStep).min (target);
            const Frame down = (current - rampStep).max (target);
            current = (current < target).select (up, down);
            out[i] = current * in[i];
        }
    }

private:
    float rampStep;
    Frame target = Frame::Zero();
    Frame current = Frame::Zero();
};
} // namespace reference::gain
