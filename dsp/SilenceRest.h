#pragma once

#include <cmath>
#include <cstdint>

namespace vlx
{
/** When a processor may stop running its graph on silence: once the input and every
    watched tail have stayed below -140 dBFS for `holdFrames` frames in a row, the output
    may be exact zeros until a block brings input at or above that level again, which then
    runs through the graph whole, so its first loud sample is processed like any other.
    Audio thread only; no allocation.
*/
class SilenceRest
{
public:
    static constexpr float threshold = 1.0e-7f; // -140 dBFS

    // True when every sample is below the threshold in magnitude (NaN counts as loud).
    static bool isQuiet (const float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            if (! (std::abs (samples[i]) < threshold))
                return false;
        return true;
    }

    void setHoldFrames (std::int64_t frames) noexcept { holdFrames = frames > 0 ? frames : 0; }
    std::int64_t getHoldFrames() const noexcept { return holdFrames; }

    bool isResting() const noexcept { return resting; }

    // Leaves the rest (or the count towards it) and starts counting from zero.
    void wake() noexcept
    {
        resting = false;
        quietFrames = 0;
    }

    // After a processed block: whether input, output and tails were all quiet. Returns true
    // when the rest begins with this block.
    bool settle (bool quiet, int numFrames) noexcept
    {
        if (! quiet)
        {
            quietFrames = 0;
            return false;
        }

        quietFrames += numFrames;
        if (resting || quietFrames < holdFrames)
            return false;

        resting = true;
        return true;
    }

private:
    std::int64_t holdFrames = 0;
    std::int64_t quietFrames = 0;
    bool resting = false;
};
} // namespace vlx
