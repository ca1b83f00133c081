#pragma once

#include "dsp/FastSin.h"
#include "dsp/GuardedDelayLine.h"

namespace vlx
{
// Reads a guarded line as a chain of raised-cosine crossfades: the position is
// sampled once per grain, each new grain fades in while the previous one fades out.
struct GrainReader
{
    static constexpr float pi = 3.14159265358979f;

    float phase = 0.0f;
    float increment = pi;
    int previousOffset = 1;
    int currentOffset = 1;

    // One sample at position `position` (samples) with grains `length` samples long.
    template <typename T>
    T read (GuardedDelayLine<T>& line, float position, float length) noexcept
    {
        step (line, position, length);
        return blend (line, fade());
    }

    // Moves the grain clock one sample on; a new grain takes its position here.
    template <typename T>
    void step (const GuardedDelayLine<T>& line, float position, float length) noexcept
    {
        phase += increment;
        if (phase >= pi)
        {
            phase -= pi;
            const float maxOffset = static_cast<float> (line.size() - 1);
            // The division runs once per grain; comparisons written so NaN falls to the floor.
            increment = pi / (length > 1.0f ? (length < maxOffset ? length : maxOffset) : 1.0f);
            previousOffset = currentOffset;
            currentOffset = static_cast<int> (position >= 1.0f ? (position < maxOffset ? position : maxOffset) : 1.0f);
        }
    }

    // Weight of the older grain at the current phase.
    float fade() const noexcept { return 0.5f + 0.5f * fastSin (pi * 0.5f - phase); }

    template <typename T>
    T blend (GuardedDelayLine<T>& line, float olderWeight) noexcept
    {
        const T older = line.read (previousOffset);
        const T newer = line.read (currentOffset);
        return older * olderWeight + newer * (1.0f - olderWeight);
    }

    // Two readers on lines of one size with one grain length stay in step from here on
    // (their clocks take the same steps), so they can share one fade.
    bool inStepWith (const GrainReader& other) const noexcept
    {
        return phase == other.phase && increment == other.increment;
    }
};
} // namespace vlx
