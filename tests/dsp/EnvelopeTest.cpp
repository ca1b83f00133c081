#include "dsp/Envelope.h"

#include "AlgorithmRunner.h"
#include "GraphHarness.h"
#include "SignalProbe.h"
#include "support/NoAllocationScope.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
using Algorithm = vlx::Envelope::Algorithm<float, 2, 1>;
using Parameters = vlx::Envelope::DspParameters<float, 2, 1>;
using algorithmrunner::Stereo;

Parameters follower (int law, float attackMs, float releaseMs, float exponent = 1.0f, float filterHz = 0.0f,
                     float linkPercent = 0.0f)
{
    Parameters p;
    p.detectorType = law;
    p.attackMs = attackMs;
    p.releaseMs = releaseMs;
    p.exponent = exponent;
    p.filterFrequency = filterHz;
    p.stereoLinkPercent = linkPercent;
    return p;
}

Stereo follow (Algorithm& envelope, Parameters p, const Stereo& input, bool snapFirst = true)
{
    vlx::Envelope::DspMeters meters;
    return algorithmrunner::run (envelope, p, meters, input, snapFirst);
}

Stereo step (std::size_t on, std::size_t off, float level)
{
    Stereo s (on + off);
    std::fill_n (s.left.begin(), on, level);
    std::fill_n (s.right.begin(), on, level);
    return s;
}

// First index from `begin` at which x crosses `level` in the direction of travel.
std::size_t crossing (const std::vector<float>& x, std::size_t begin, float level, bool rising)
{
    for (std::size_t i = begin; i < x.size(); ++i)
        if (rising ? x[i] >= level : x[i] <= level)
            return i;
    return x.size();
}
} // namespace

// The time law e^(-2.2 / (t x rate)): a step rises from 10 % to 90 % in the attack time.
TEST (Envelope, PeakLawRisesInTheAttackTimeAndReleasesByTheHeldPeak)
{
    for (const float sampleRate : { 44100.0f, 48000.0f, 96000.0f })
        for (const float attackMs : { 1.0f, 8.61f, 30.0f })
        {
            Algorithm envelope;
            envelope.tune (sampleRate);
            const auto total = static_cast<std::size_t> (sampleRate);
            const auto out = follow (envelope, follower (1, attackMs, 50.0f), step (total / 2, total / 2, 0.5f));

            const auto t10 = crossing (out.left, 0, 0.05f, true);
            const auto t90 = crossing (out.left, 0, 0.45f, true);
            EXPECT_NEAR ((double) (t90 - t10) / sampleRate * 1000.0, attackMs, attackMs * 0.01 + 1000.0 / sampleRate)
                << attackMs << " ms at " << sampleRate;
            EXPECT_NEAR (out.left[total / 2 - 1], 0.5f, 1.0e-4f) << "holds the level";
            EXPECT_EQ (out.left, out.right);
        }

    // After the input stops, the held peak falls by e^-2.2 per release time and the output follows it.
    Algorithm envelope;
    const auto out = follow (envelope, follower (1, 0.01f, 100.0f), step (4800, 9600, 0.5f));
    EXPECT_NEAR (out.left[4800 + 4800], 0.5f * std::exp (-2.2f), 0.002f);
    EXPECT_LT (out.left[4800 + 9599], 0.5f * std::exp (-4.4f) * 1.05f);
}

TEST (Envelope, AttackOfZeroIsOneSampleAtAnyRate)
{
    for (const float sampleRate : { 8000.0f, 48000.0f, 192000.0f })
    {
        Algorithm envelope;
        envelope.tune (sampleRate);
        const auto out = follow (envelope, follower (1, 0.0f, 10.0f), step (16, 0, 1.0f));
        // S = K + a (0 - K) with a = e^-2.2 on the first frame.
        EXPECT_NEAR (out.left[0], 1.0f - std::exp (-2.2f), 1.0e-4f) << sampleRate;
        EXPECT_NEAR (envelope.getAttackCoefficient(), std::exp (-2.2f), 1.0e-4f) << sampleRate;
    }
}

TEST (Envelope, ExponentReturnsLinearLevels)
{
    // The compressor's detector: |x|^(1/6.7) smoothed, raised to 6.7 again.
    for (const float level : { 0.001f, 0.1f, 0.5f, 2.0f })
    {
        Algorithm envelope;
        const auto out = follow (envelope, follower (1, 8.61f, 108.53f, 6.7f), step (24000, 0, level));
        EXPECT_NEAR (out.left.back() / level, 1.0f, 1.0e-3f) << level;
    }

    // The exponent makes the release much slower in linear terms: after one release time
    // the linear follower is at 11 %, the compressed one still far above it.
    Algorithm linear, compressed;
    const auto a = follow (linear, follower (1, 1.0f, 100.0f, 1.0f), step (4800, 4800, 1.0f));
    const auto b = follow (compressed, follower (1, 1.0f, 100.0f, 6.7f), step (4800, 4800, 1.0f));
    EXPECT_NEAR (a.left[9599], std::exp (-2.2f), 0.01f);
    EXPECT_NEAR (b.left[9599], std::pow (std::exp (-2.2f), 6.7f), 1.0e-4f);
}

TEST (Envelope, StereoLinkSharesTheMeanLevel)
{
    struct Row
    {
        float link, expectedLeft, expectedRight;
    };
    for (const auto& row : { Row { 0.0f, 0.8f, 0.2f }, Row { 100.0f, 0.5f, 0.5f }, Row { 50.0f, 0.65f, 0.35f } })
    {
        Algorithm envelope;
        Stereo input (9600);
        std::fill (input.left.begin(), input.left.end(), 0.8f);
        std::fill (input.right.begin(), input.right.end(), -0.2f);
        const auto out = follow (envelope, follower (1, 1.0f, 10.0f, 1.0f, 0.0f, row.link), input);
        EXPECT_NEAR (out.left.back(), row.expectedLeft, 1.0e-4f) << row.link;
        EXPECT_NEAR (out.right.back(), row.expectedRight, 1.0e-4f) << row.link;
    }
}

TEST (Envelope, WithoutFilterOnlyTheMagnitudeCounts)
{
    // At 0 Hz the high-pass is an exact sign flip, so a signal and its magnitude give the
    // same envelope to the bit, also after a long run.
    std::mt19937 rng (1234u);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    Stereo signal (96000), magnitude (96000);
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        signal.left[i] = d (rng);
        signal.right[i] = d (rng) * 1.0e-3f;
        magnitude.left[i] = std::abs (signal.left[i]);
        magnitude.right[i] = std::abs (signal.right[i]);
    }

    for (const int law : { 1, 10 })
    {
        Algorithm a, b;
        const auto p = follower (law, 8.61f, 108.53f, 6.7f);
        EXPECT_EQ (follow (a, p, signal).left, follow (b, p, magnitude).left) << "seed 1234, law " << law;
    }
}

TEST (Envelope, HighPassAheadOfTheDetector)
{
    // A 100 Hz filter: a DC offset is removed, a 1 kHz tone passes, 100 Hz is 3 dB down.
    const auto level = [] (const std::vector<float>& x, float releaseMs) {
        Algorithm envelope;
        const auto out = follow (envelope, follower (1, 1.0f, releaseMs, 1.0f, 100.0f), algorithmrunner::mono (x));
        return signalprobe::mean (out.left, x.size() - 4800, x.size());
    };
    EXPECT_LT (level (std::vector<float> (48000, 0.5f), 10.0f), 1.0e-3);
    // A slow release makes the follower read the peak level.
    const double tone = level (signalprobe::sine (1000.0, 48000.0, 48000, 0.5), 2000.0f);
    const double corner = level (signalprobe::sine (100.0, 48000.0, 48000, 0.5), 2000.0f);
    EXPECT_NEAR (signalprobe::toDb (corner / tone), -3.0, 0.3);
}

TEST (Envelope, TwoStageLawSettlesAndReleasesThroughBothStages)
{
    Algorithm twoStage, single;
    const auto a = follow (twoStage, follower (10, 25.0f, 70.71f), step (48000, 24000, 0.5f));
    const auto b = follow (single, follower (1, 25.0f, 70.71f), step (48000, 24000, 0.5f));
    EXPECT_NEAR (a.left[47999], 0.5f, 1.0e-4f);

    // Falls steadily once the input stops, and with half times per stage stays close to the
    // single-stage follower of the full times.
    for (std::size_t i = 48001; i < a.size(); ++i)
        ASSERT_LE (a.left[i], a.left[i - 1]) << i;
    const auto single10 = crossing (b.left, 48000, 0.05f, false);
    const auto double10 = crossing (a.left, 48000, 0.05f, false);
    EXPECT_NEAR ((double) double10, (double) single10, 0.3 * (double) (single10 - 48000));
}

TEST (Envelope, ANodeResetKeepsTheLevel)
{
    Algorithm envelope;
    const auto p = follower (1, 1.0f, 100.0f);
    const auto before = follow (envelope, p, step (4800, 0, 0.5f));
    envelope.reset();
    const auto after = follow (envelope, p, step (0, 1, 0.0f), false);
    EXPECT_NEAR (after.left[0], before.left.back(), 1.0e-3f);
}

TEST (Envelope, BadInputDoesNotStick)
{
    Algorithm envelope;
    Stereo broken (256, 0.0f);
    broken.left[3] = NAN;
    broken.right[7] = INFINITY;
    follow (envelope, follower (10, 25.0f, 25.0f, 1.0f, 100.0f), broken);
    const auto after = follow (envelope, follower (10, 25.0f, 25.0f, 1.0f, 100.0f), step (256, 0, 0.25f), false);
    EXPECT_TRUE (std::isfinite (after.left.back()));
    EXPECT_TRUE (std::isfinite (after.right.back()));

    // An exponent of 0 or NaN in the record never divides by zero.
    for (const float exponent : { 0.0f, NAN, -3.0f })
    {
        Algorithm e;
        const auto out = follow (e, follower (1, 1.0f, 10.0f, exponent), step (512, 0, 0.25f));
        EXPECT_TRUE (std::isfinite (out.left.back())) << exponent;
    }
}

TEST (Envelope, ProcessingAllocatesNothing)
{
    Algorithm envelope;
    auto p = follower (10, 25.0f, 70.0f, 1.0f, 100.0f, 30.0f);
    vlx::Envelope::DspMeters meters;
    std::vector<algorithmrunner::Frame> in (128, algorithmrunner::Frame (0.5f, -0.25f)), out (128);
    const algorithmrunner::Frame* inputs[] = { in.data() };
    algorithmrunner::Frame* outputs[] = { out.data() };

    int violations = -1;
    {
        NoAllocationScope scope;
        for (int block = 0; block < 64; ++block)
        {
            p.detectorType = block < 32 ? 10 : 1;
            p.exponent = block < 48 ? 1.0f : 6.7f;
            envelope.process (p, meters, 128, inputs, outputs, nullptr, block == 0);
        }
        envelope.tune (44100.0f);
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}

TEST (Envelope, EffectName)
{
    using Mapper = graphharness::CopyMapper<vlx::Envelope::ProcessorParameters<float, 2, 1>, Parameters>;
    using Effect = vlx::Envelope::Effect<float, 2, 1>;
    EXPECT_EQ (Effect ("", std::make_shared<Mapper>()).getName(), "Envelope");
    EXPECT_EQ (Effect ("Ducker Env", std::make_shared<Mapper>()).getName(), "Ducker Env");
}
