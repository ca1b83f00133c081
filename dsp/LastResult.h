#pragma once

#include <bit>
#include <cstdint>

namespace vlx
{
// The result of a pure function of one float, kept with the bits of its last argument:
// per-call conversions (decibels to gain and the like) whose input seldom changes are then
// taken once rather than every chunk. Any argument, NaN included, that differs in one bit
// computes again.
class LastResult
{
public:
    template <typename Function>
    float get (float argument, Function&& function) noexcept
    {
        const auto bits = std::bit_cast<std::uint32_t> (argument);
        if (! valid || bits != lastBits)
        {
            result = function (argument);
            lastBits = bits;
            valid = true;
        }
        return result;
    }

    void forget() noexcept { valid = false; }

private:
    std::uint32_t lastBits = 0;
    float result = 0.0f;
    bool valid = false;
};
} // namespace vlx
