#pragma once

#include "dsp/UniformRandom.h"

#include <algorithm>
#include <cstdint>

namespace vlx
{
// Integer Poisson noise of mean 1 drawn from a minimal-standard engine.
// Deterministic for a given seed; allocation- and lock-free. Inline so that a caller
// that copies the generator into a local keeps the engine state in a register.
class PoissonNoise
{
public:
    static constexpr std::uint32_t defaultSeed = 1u;

    explicit PoissonNoise (std::uint32_t seedValue = defaultSeed) noexcept { seed (seedValue); }

    void seed (std::uint32_t seedValue) noexcept { engine.seed (seedValue); }

    // Uniform in [0, 1) from two engine outputs, the first as the low part.
    double nextUniform() noexcept
    {
        const double u1 = static_cast<double> (nextRaw()) - 1.0;
        const double u2 = static_cast<double> (nextRaw()) - 1.0;
        const double u = (u2 * range + u1) * inverseRangeSquared;
        // min: any u below 1 is at most largestBelowOne, so this is u < 1 ? u : largestBelowOne.
        return std::min (u, largestBelowOne);
    }

    // Multiplication method for mean 1: the number of further draws until the product
    // of uniforms falls to 1/e or below.
    int nextPoisson() noexcept
    {
        int count = 0;
        double product = nextUniform();
        while (product > expMinusOne && count < maxCount)
        {
            product *= nextUniform();
            ++count;
        }
        return count;
    }

private:
    static constexpr double range = 2147483646.0;                 // engine outputs 1 .. 2^31 - 2
    static constexpr double inverseRangeSquared = 1.0 / (range * range);
    static constexpr double largestBelowOne = 0.99999999999999989; // nextafter (1, 0)
    static constexpr double expMinusOne = 0.36787944117144233;
    static constexpr int maxCount = 64;                            // P(count > 64) is below 1e-80

    std::uint32_t nextRaw() noexcept
    {
        engine.next();
        return engine.getState();
    }

    UniformRandom engine { 1.0f, 0.0f };
};
} // namespace vlx
