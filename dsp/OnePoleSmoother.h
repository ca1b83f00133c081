#pragma once

namespace vlx
{
// One-pole glide: current += c * (target - current) per sample.
struct OnePoleSmoother
{
    float target = 0.0f;
    float current = 0.0f;
    float coefficient = 0.0f;

    void snap() noexcept { current = target; }

    float next() noexcept
    {
        current += coefficient * (target - current);
        return current;
    }
};
} // namespace vlx
