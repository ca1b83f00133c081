#include "dsp/Mix.h"
#include "GraphHarness.h"
#include "reference/MixReference.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using graphharness::Frame;
using graphharness::Graph;
using Mix2 = vlx::Mix::Algorithm<float, 2, 1, 2>;
using Mix3 = vlx::Mix::Algorithm<float, 2, 1, 3>;
using Params2 = vlx::Mix::DspParameters<float, 2, 1, 2>;
using Params3 = vlx::Mix::DspParameters<float, 2, 1, 3>;
using Mix3Mapper = graphharness::CopyMapper<vlx::Mix::ProcessorParameters<float, 2, 1, 3>, Params3>;

template <typename Algorithm, typename Parameters>
std::vector<Frame> runMix (Algorithm& algorithm, const Parameters& p, const std::vector<Frame>& inputs, int frames,
                           bool snap = false)
{
    vlx::Mix::DspMeters meters;
    return graphharness::runAlgorithm (algorithm, p, meters, inputs, frames, snap);
}

Params2 unityWithBlocker()
{
    Params2 p;
    p.gains = { Frame (1.0f, 1.0f), Frame (1.0f, 1.0f) };
    p.dcBlock = true;
    return p;
}
} // namespace

TEST (Mix, SettledOutputIsEachInputTimesItsOwnGainSummed)
{
    Mix3 algorithm (48000.0f);
    Params3 p;
    p.gains = { Frame (1.0f, 1.0f), Frame (0.5f, 0.25f), Frame (2.0f, 0.0f) };
    const auto out = runMix (algorithm, p, { Frame (1.0f, 2.0f), Frame (10.0f, 20.0f), Frame (100.0f, 200.0f) }, 4, true);

    EXPECT_FLOAT_EQ (out[0] (0), 1.0f + 5.0f + 200.0f);
    EXPECT_FLOAT_EQ (out[0] (1), 2.0f + 5.0f + 0.0f);

    Mix2 plain (44100.0f);
    Params2 unity;
    unity.gains = { Frame (1.0f, 1.0f), Frame (1.0f, 1.0f) };
    const auto sum = runMix (plain, unity, { Frame (0.25f, -1.0f), Frame (0.5f, 3.0f) }, 4, true);
    EXPECT_FLOAT_EQ (sum[3] (0), 0.75f);
    EXPECT_FLOAT_EQ (sum[3] (1), 2.0f);
}

TEST (Mix, DcBlockerLetsAStepThroughThenRemovesIt)
{
    struct Case
    {
        float rate;
        float pole;
    };
    for (const auto& tc : { Case { 44100.0f, 0.99928635f }, Case { 48000.0f, 0.99934447f } })
    {
        SCOPED_TRACE (juce::String (tc.rate));
        Mix2 algorithm (tc.rate);
        EXPECT_NEAR (algorithm.getBlockerPole(), tc.pole, 2.0e-7f);

        const auto timeConstant = static_cast<int> (std::ceil (1.0 / (1.0 - tc.pole)));
        const auto out = runMix (algorithm, unityWithBlocker(), { Frame (0.5f, -0.25f), Frame (0.5f, -0.25f) },
                                 10 * timeConstant, true);

        EXPECT_FLOAT_EQ (out[0] (0), 1.0f);
        EXPECT_FLOAT_EQ (out[0] (1), -0.5f);
        EXPECT_NEAR (out[1] (0), tc.pole, 1.0e-6f);
        EXPECT_LT (out[static_cast<size_t> (timeConstant)] (0), 0.37f);
        EXPECT_GT (out[static_cast<size_t> (timeConstant) - 20] (0), 0.37f);
        EXPECT_LT (std::abs (out.back() (0)), 1.0e-4f);
    }
}

TEST (Mix, GainsGlideInOverTenMillisecondsUnlessSnapped)
{
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        SCOPED_TRACE (juce::String (rate));
        Mix2 algorithm (rate);
        Params2 p;
        p.gains = { Frame (1.0f, 1.0f), Frame (0.0f, 0.0f) };
        const auto tenMs = static_cast<int> (rate / 100.0f);
        const auto out = runMix (algorithm, p, { Frame (1.0f, 1.0f), Frame (1.0f, 1.0f) }, tenMs);

        EXPECT_GT (out[0] (0), 0.0f);
        EXPECT_NEAR (out[static_cast<size_t> (tenMs) - 1] (0), 0.9f, 2.0e-3f);
    }
    Mix2 at48 (48000.0f);
    EXPECT_NEAR (at48.getSmoothingCoefficient(), 0.0047855647f, 1.0e-6f); // fast exponential
}

TEST (Mix, ResetEndsTheGlideAndClearsTheBlocker)
{
    Mix2 algorithm (48000.0f);
    const auto p = unityWithBlocker();
    const std::vector<Frame> inputs { Frame (1.0f, 1.0f), Frame (0.0f, 0.0f) };
    runMix (algorithm, p, inputs, 100);
    ASSERT_LT (algorithm.getGain (0) (0), 0.5f);

    algorithm.reset();
    EXPECT_EQ (algorithm.getGain (0) (0), 1.0f);
    const auto out = runMix (algorithm, p, inputs, 2);
    EXPECT_FLOAT_EQ (out[0] (0), 1.0f) << "the blocker starts again from rest";

    // Switching the blocker off passes the sum and leaves its memory alone.
    auto off = p;
    off.dcBlock = false;
    const auto plain = runMix (algorithm, off, inputs, 2);
    EXPECT_FLOAT_EQ (plain[1] (0), 1.0f);
}

TEST (Mix, ANonFiniteInputDoesNotLockTheBlocker)
{
    Mix2 algorithm (48000.0f);
    const auto p = unityWithBlocker();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    runMix (algorithm, p, { Frame (nan, 1.0f), Frame (0.0f, 0.0f) }, 4, true);

    const auto out = runMix (algorithm, p, { Frame (0.5f, 0.5f), Frame (0.0f, 0.0f) }, 64);
    for (const auto& frame : out)
        ASSERT_TRUE (frame.isFinite().all());
}

TEST (Mix, UnconnectedInputsOfAMixerNodeContributeSilence)
{
    Graph graph;
    auto mapper = std::make_shared<Mix3Mapper>();
    mapper->next.gains = { Frame (1.0f, 1.0f), Frame (1.0f, 1.0f), Frame (1.0f, 1.0f) };
    vlx::Mix::Effect<float, 2, 1, 3> mainMix ("Main Mix", mapper);
    Graph::connect (graph.mainInput, 0, mainMix, 0);
    Graph::connect (mainMix, 0, graph.outputNode, 0);
    ASSERT_TRUE (graph.prepare (48000.0f));

    EXPECT_EQ (mainMix.getNumInputs(), 3);
    const vlx::Mix::Effect<float, 2, 1, 2> unnamed ("", std::make_shared<graphharness::CopyMapper<vlx::Mix::ProcessorParameters<float, 2, 1, 2>, Params2>>());
    EXPECT_EQ (unnamed.getName(), "Mix");

    graphharness::Stereo buffer (4000, 0.5f);
    graphharness::runBlocks (graph, buffer, { 128 }, 48000);
    EXPECT_EQ (buffer.left.back(), 0.5f);
    EXPECT_EQ (buffer.right.back(), 0.5f);
}

// The resting shortcut (gains on their targets skip the glide's zero step) against the
// mixer's reference loop, bit for bit (any NaN matches any NaN): gains that rest, glide,
// snap and turn non-finite, with and without the blocker, and no allocation at rest.
TEST (Mix, MatchesTheReferenceLoopBitForBitAndRestsWithoutAllocating)
{
    const Frame schedule[] = { Frame (1.0f, 1.0f), Frame (0.5f, 0.7f), Frame (0.0f, 1.0f), Frame (-1.0f, 0.25f),
                               Frame (std::numeric_limits<float>::infinity(), 1.0f), Frame (1.0f, 1.0f) };
    juce::Random random (9);
    std::vector<Frame> input (3 * 128 * 60);
    for (auto& x : input)
        x = Frame (2.0f * random.nextFloat() - 1.0f, 2.0f * random.nextFloat() - 1.0f);

    for (const bool dcBlock : { false, true })
    {
        Mix3 fast (48000.0f);
        reference::mix::Mixer<3> slow (48000.0f);
        vlx::Mix::DspMeters meters;
        std::vector<Frame> a (128), b (128);
        int mismatches = 0, violations = -1;
        {
            NoAllocationScope scope;
            for (int block = 0; block < 60; ++block)
            {
                Params3 p;
                p.gains = { schedule[block / 10], schedule[(block / 10 + 1) % 6], Frame (0.5f, 0.5f) };
                p.dcBlock = dcBlock;
                const bool snap = block == 0 || block == 30;
                const Frame* in[] = { input.data() + 384 * block, input.data() + 384 * block + 128, input.data() + 384 * block + 256 };
                Frame* out[] = { a.data() };
                fast.process (p, meters, 128, in, out, nullptr, snap);
                slow.process (p.gains, dcBlock, 128, in, b.data(), snap);
                for (int i = 0; i < 128; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const float x = a[(size_t) i] (ch), y = b[(size_t) i] (ch);
                        mismatches += std::memcmp (&x, &y, sizeof (float)) == 0 || (std::isnan (x) && std::isnan (y)) ? 0 : 1;
                    }
            }
            violations = scope.violations();
        }
        EXPECT_EQ (mismatches, 0) << (dcBlock ? "with" : "without") << " the blocker";
        EXPECT_EQ (violations, 0);
    }
}

// Resting gains take two frames per register: odd chunk lengths leave a last frame to the
// per-frame loop, and both must still match the reference, with and without the blocker.
TEST (Mix, OddChunkLengthsMatchTheReferenceLoop)
{
    juce::Random random (23);
    std::vector<Frame> input (3 * 4096);
    for (auto& x : input)
        x = Frame (2.0f * random.nextFloat() - 1.0f, 2.0f * random.nextFloat() - 1.0f);

    for (const bool dcBlock : { false, true })
        for (const int chunk : { 1, 7, 33 })
        {
            Mix3 fast (48000.0f);
            reference::mix::Mixer<3> slow (48000.0f);
            vlx::Mix::DspMeters meters;
            Params3 p;
            p.gains = { Frame (0.5f, -0.75f), Frame (-0.0f, 1.0f), Frame (0.25f, 0.25f) };
            p.dcBlock = dcBlock;
            std::vector<Frame> a ((size_t) chunk), b ((size_t) chunk);
            int mismatches = 0;
            for (int pos = 0; pos + chunk <= 4096; pos += chunk)
            {
                const Frame* in[] = { input.data() + pos, input.data() + 4096 + pos, input.data() + 8192 + pos };
                Frame* out[] = { a.data() };
                fast.process (p, meters, chunk, in, out, nullptr, pos == 0);
                slow.process (p.gains, dcBlock, chunk, in, b.data(), pos == 0);
                mismatches += std::memcmp (a.data(), b.data(), sizeof (Frame) * (size_t) chunk) == 0 ? 0 : 1;
            }
            EXPECT_EQ (mismatches, 0) << "chunk " << chunk << (dcBlock ? " with" : " without") << " the blocker";
        }
}
