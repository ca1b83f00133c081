#include "dsp/PoissonNoise.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

TEST (PoissonNoise, MeanOneVarianceOneAndZeroAtOneOverE)
{
    for (std::uint32_t seed : { 1u, 7u, 123456789u })
    {
        vlx::PoissonNoise noise (seed);
        constexpr int n = 200000;
        double sum = 0.0, sumSquares = 0.0;
        int zeros = 0, negatives = 0;
        for (int i = 0; i < n; ++i)
        {
            const int p = noise.nextPoisson();
            sum += p;
            sumSquares += (double) p * p;
            zeros += p == 0 ? 1 : 0;
            negatives += p < 0 ? 1 : 0;
        }
        const double mean = sum / n;
        EXPECT_NEAR (mean, 1.0, 0.01) << "seed " << seed;
        EXPECT_NEAR (sumSquares / n - mean * mean, 1.0, 0.02) << "seed " << seed;
        EXPECT_NEAR ((double) zeros / n, std::exp (-1.0), 0.005) << "seed " << seed;
        EXPECT_EQ (negatives, 0) << "seed " << seed;
    }
}

TEST (PoissonNoise, SameSeedSameSequenceAndZeroSeedIsUsable)
{
    vlx::PoissonNoise a (42), b (42), zero (0), one (1);
    int differences = 0;
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ (a.nextPoisson(), b.nextPoisson()) << "draw " << i;
        differences += zero.nextPoisson() != one.nextPoisson() ? 1 : 0;
    }
    EXPECT_EQ (differences, 0) << "seed 0 runs as seed 1";
}

TEST (PoissonNoise, UniformsUseTwoEngineOutputsLowPartFirst)
{
    // The engine's first two outputs from seed 1 are 48271 and 48271^2 mod (2^31 - 1).
    const double u1 = 48271.0 - 1.0;
    const double u2 = (double) ((48271ull * 48271ull) % 2147483647ull) - 1.0;
    const double range = 2147483646.0;
    vlx::PoissonNoise noise;
    EXPECT_DOUBLE_EQ (noise.nextUniform(), (u2 * range + u1) / (range * range));
}

#if defined(__GLIBCXX__)
TEST (PoissonNoise, MatchesTheStandardLibraryPoissonOnTheMinimalStandardEngine)
{
    // libstdc++ draws small-mean Poisson values by the same multiplication method.
    std::minstd_rand engine (1);
    std::poisson_distribution<int> poisson (1.0);
    vlx::PoissonNoise noise;
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (noise.nextPoisson(), poisson (engine)) << "draw " << i;
}
#endif
