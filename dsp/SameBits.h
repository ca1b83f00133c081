#pragma once

#include <bit>
#include <cstdint>

namespace vlx
{
// True when two floats are the same bit pattern: unlike ==, -0 differs from +0 and a NaN
// can equal itself, which is what "this step would change nothing" needs.
inline bool sameBits (float a, float b) noexcept
{
    return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
}
} // namespace vlx
