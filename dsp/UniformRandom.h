#pragma once

#include <atomic>
#include <cstdint>

namespace vlx
{
// Minimal-standard linear congruential source (48271, 2^31 - 1): each draw returns
// state * scale + offset. Audio-thread safe; seeded from the steady clock unless a
// test has installed a fixed base seed (see ScopedSeed).
class UniformRandom
{
public:
    static constexpr std::uint32_t modulus = 2147483647u;

    UniformRandom (float scaleToUse, float offsetToUse) noexcept
        : scale (scaleToUse), offset (offsetToUse)
    {
        seed (nextConstructionSeed());
    }

    // 0 (mod 2^31 - 1) becomes 1: the engine cannot leave 0.
    void seed (std::uint32_t value) noexcept
    {
        state = value % modulus;
        if (state == 0)
            state = 1;
    }

    float next() noexcept
    {
        // x mod (2^31 - 1) by folding the high bits onto the low ones: x < 2^47, so one
        // fold and one conditional subtraction give the exact remainder.
        const std::uint64_t x = static_cast<std::uint64_t> (state) * 48271u;
        std::uint64_t r = (x & modulus) + (x >> 31);
        if (r >= modulus)
            r -= modulus;
        state = static_cast<std::uint32_t> (r);
        return static_cast<float> (state) * scale + offset;
    }

    std::uint32_t getState() const noexcept { return state; }

    // While alive, every UniformRandom constructed on any thread is seeded with
    // base, base + 1, base + 2, ... in construction order, so tests are repeatable.
    class ScopedSeed
    {
    public:
        explicit ScopedSeed (std::uint32_t base) noexcept;
        ~ScopedSeed();
        ScopedSeed (const ScopedSeed&) = delete;
        ScopedSeed& operator= (const ScopedSeed&) = delete;
    };

    // The seed the next constructed instance receives (clock based unless overridden).
    static std::uint32_t nextConstructionSeed() noexcept;

private:
    std::uint32_t state = 1;
    float scale, offset;
};
} // namespace vlx
