// Rest on silence: after the input and every tail have stayed below -140 dBFS for the hold,
// the processor gives exact zeros without running its graph, and the first loud sample
// after it is processed as by a processor that never rested.
#include "OrbiskTestSupport.h"

#include "support/NoAllocationScope.h"

#include <algorithm>
#include <optional>

namespace
{
using SilenceRestTest = OrbiskProcessorFixture;

constexpr double rate = 48000.0;

void prepare (OrbiskProcessor& p, int blockSize, bool rest)
{
    p.setSilenceRestEnabled (rest);
    setPlain (p, { { "feedback_left", 30.0f } });
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}

// Runs `input` (both channels the same) through in blocks; returns the left output.
std::vector<float> run (OrbiskProcessor& p, const std::vector<float>& input, int blockSize, int* violations = nullptr)
{
    std::vector<float> out (input.size());
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (std::size_t start = 0; start < input.size(); start += (std::size_t) blockSize)
    {
        const int n = (int) std::min ((std::size_t) blockSize, input.size() - start);
        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input.data() + start, n);
        {
            NoAllocationScope scope;
            p.processBlock (block, midi);
            if (violations != nullptr)
                *violations += scope.violations();
        }
        std::copy_n (block.getReadPointer (0), n, out.begin() + (std::ptrdiff_t) start);
    }
    return out;
}

std::vector<float> noise (int frames, float level, int seed)
{
    juce::Random random (seed);
    std::vector<float> x ((std::size_t) frames);
    for (auto& v : x)
        v = level * (2.0f * random.nextFloat() - 1.0f);
    return x;
}
} // namespace

TEST_F (SilenceRestTest, RestsWithExactZerosOnlyAfterTheHoldAndWakesOnTheFirstLoudSample)
{
    for (const int blockSize : { 32, 512 })
    {
        // The same random draws in both, so they differ only by the rest.
        std::optional<OrbiskProcessor> resting, running;
        {
            const vlx::UniformRandom::ScopedSeed seed (77);
            prepare (resting.emplace(), blockSize, true);
        }
        {
            const vlx::UniformRandom::ScopedSeed seed (77);
            prepare (running.emplace(), blockSize, false);
        }

        // A burst, then silence past the time the echoes need to fall below -140 dBFS plus
        // the hold (the longest line plus a second).
        auto input = noise (24000, 0.5f, 5);
        input.resize ((std::size_t) (45.0 * rate), 0.0f);

        int violations = 0;
        const auto a = run (*resting, input, blockSize, &violations);
        const auto b = run (*running, input, blockSize);
        EXPECT_EQ (violations, 0) << "block " << blockSize;
        ASSERT_TRUE (resting->isResting()) << "block " << blockSize;
        EXPECT_FALSE (running->isResting());

        // Before the tails died away the two are the same processor.
        for (int i = 0; i < 24000 + (int) rate; ++i)
            ASSERT_EQ (a[(std::size_t) i], b[(std::size_t) i]) << "frame " << i << ", block " << blockSize;

        // Resting output is exact zeros; the running one is already below -140 dBFS there.
        for (std::size_t i = a.size() - (std::size_t) rate; i < a.size(); ++i)
        {
            ASSERT_EQ (a[i], 0.0f) << "frame " << i << ", block " << blockSize;
            ASSERT_LT (std::abs (b[i]), 1.0e-7f) << "frame " << i << ", block " << blockSize;
        }

        // Input returns mid-block: from its first sample on, the rested processor gives what
        // the running one gives, echoes included, to within what was left below -140 dBFS
        // when it paused (residual below -100 dB). (The diffusion stays off here: its random
        // turns would go on during the silence in the running one only.)
        std::vector<float> again ((std::size_t) blockSize / 2, 0.0f);
        const auto burst = noise ((int) rate, 0.5f, 6);
        again.insert (again.end(), burst.begin(), burst.end());
        again.resize (again.size() + (std::size_t) rate, 0.0f);
        const auto c = run (*resting, again, blockSize, &violations);
        const auto d = run (*running, again, blockSize);
        EXPECT_EQ (violations, 0) << "block " << blockSize;
        EXPECT_FALSE (resting->isResting());

        const auto first = (std::size_t) blockSize / 2;
        EXPECT_NE (c[first], 0.0f) << "block " << blockSize;
        EXPECT_EQ (c[first], d[first]) << "block " << blockSize;
        double residual = 0.0, energy = 0.0;
        for (std::size_t i = 0; i < c.size(); ++i)
        {
            residual += ((double) c[i] - d[i]) * ((double) c[i] - d[i]);
            energy += (double) d[i] * d[i];
        }
        EXPECT_LT (10.0 * std::log10 (residual / energy + 1.0e-30), -100.0) << "block " << blockSize;
    }
}

TEST (SilenceRest, HoldCountsOnlyUnbrokenQuietAndAnyLoudSampleWakes)
{
    vlx::SilenceRest rest;
    rest.setHoldFrames (100);
    EXPECT_FALSE (rest.settle (true, 60));
    EXPECT_FALSE (rest.settle (false, 60)); // a loud block starts the count again
    EXPECT_FALSE (rest.settle (true, 60));
    EXPECT_TRUE (rest.settle (true, 40));
    EXPECT_TRUE (rest.isResting());
    EXPECT_FALSE (rest.settle (true, 40)); // begins once
    rest.wake();
    EXPECT_FALSE (rest.isResting());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float sample; bool quiet; } rows[] = {
        { 0.0f, true }, { -9.9e-8f, true }, { 1.0e-7f, false }, { -1.0e-7f, false }, { nan, false },
        { std::numeric_limits<float>::infinity(), false },
    };
    for (const auto& row : rows)
    {
        const float samples[] = { 0.0f, 1.0e-9f, row.sample, 0.0f };
        EXPECT_EQ (vlx::SilenceRest::isQuiet (samples, 4), row.quiet) << row.sample;
    }
}
