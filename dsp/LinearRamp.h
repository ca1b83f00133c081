#pragma once

#include <algorithm>

namespace vlx
{
// A value that moves towards its target by at most `step` per sample.
struct LinearRamp
{
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0f;

    void snap() noexcept { current = target; }

    float next() noexcept
    {
        if (current - step > target)
            current -= step;
        else
            current = std::min (current + step, target);
        return current;
    }
};
} // namespace vlx
