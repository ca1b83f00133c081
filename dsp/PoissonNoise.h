#pragma once

#include "dsp/UniformRandom.h"

#include <cstdint>

namespace vlx
{
// Integer Poisson noise of mean 1 drawn from a minimal-standard engine.
// Deterministic for a given seed; allocation- and lock-free.
class PoissonNoise
{
public:
    static constexpr std::uint32_t defaultSeed = 1u;

    explicit PoissonNoise (std::uint32_t seedValue = defaultSeed) noexcept { seed (seedValue); }

    void seed (std::uint32_t seedValue) noexcept { engine.seed (seedValue); }

    // Uniform in [0, 1) from two engine outputs, the first as the low part.
    double nextUniform() noexcept;

    // Multiplication method for mean 1: the number of further draws until the product
    // of uniforms falls to 1/e or below.
    int nextPoisson() noexcept;

private:
    std::uint32_t nextRaw() noexcept
    {
        engine.next();
        return engine.getState();
    }

    UniformRandom engine { 1.0f, 0.0f };
};
} // namespace vlx
