#include "dsp/Gain.h"
#include "GraphHarness.h"
#include "reference/GainReference.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using graphharness::Frame;
using GainAlgorithm = vlx::Gain::Algorithm<float, 2, 1>;
using GainParameters = vlx::Gain::DspParameters<float, 2, 1>;
using GainEffect = vlx::Gain::Effect<float, 2, 1>;
using GainMapper = graphharness::CopyMapper<vlx::Gain::ProcessorParameters<float, 2, 1>, GainParameters>;

std::vector<Frame> runGain (GainAlgorithm& algorithm, Frame gain, int frames, bool snap = false)
{
    GainParameters parameters;
    parameters.gain = gain;
    vlx::Gain::DspMeters meters;
    return graphharness::runAlgorithm (algorithm, parameters, meters, { Frame (1.0f, 1.0f) }, frames, snap);
}

// Index of the first frame at which `channel` holds `target` for good, or -1.
int settledAt (const std::vector<Frame>& out, int channel, float target)
{
    int at = -1;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] (channel) != target)
            at = -1;
        else if (at < 0)
            at = static_cast<int> (i);
    return at;
}
} // namespace

TEST (Gain, RampMovesAtMostOneUnitPerTenMillisecondsAndNeverOvershoots)
{
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        SCOPED_TRACE (juce::String (rate));
        const int tenMs = static_cast<int> (rate / 100.0f);

        // Rising: left 0 -> 1, right 0 -> 0.5 at the same time.
        GainAlgorithm algorithm (rate);
        const auto up = runGain (algorithm, Frame (1.0f, 0.5f), 2 * tenMs);
        for (size_t i = 1; i < up.size(); ++i)
        {
            ASSERT_GE (up[i] (0), up[i - 1] (0));
            ASSERT_LE (up[i] (0), 1.0f);
            ASSERT_LE (up[i] (1), 0.5f);
        }
        EXPECT_NEAR (up[0] (0), 100.0f / rate, 1.0e-7f) << "the first frame already moved";
        EXPECT_NEAR (settledAt (up, 0, 1.0f), tenMs - 1, 1);
        EXPECT_NEAR (settledAt (up, 1, 0.5f), tenMs / 2 - 1, 1);

        // Falling: 1 -> 0 on both channels.
        const auto down = runGain (algorithm, Frame (0.0f, 0.0f), 2 * tenMs);
        for (size_t i = 1; i < down.size(); ++i)
            ASSERT_GE (down[i] (0), 0.0f);
        EXPECT_NEAR (settledAt (down, 0, 0.0f), tenMs - 1, 1);
    }
}

TEST (Gain, SnapAppliesTheTargetFromTheFirstFrameAndResetKeepsTheRamp)
{
    GainAlgorithm algorithm (48000.0f);
    const auto snapped = runGain (algorithm, Frame (0.5f, 2.0f), 4, true);
    EXPECT_EQ (snapped[0] (0), 0.5f);
    EXPECT_EQ (snapped[0] (1), 2.0f);

    runGain (algorithm, Frame (1.5f, 2.0f), 100);
    const auto midRamp = algorithm.getCurrentGain();
    algorithm.reset();
    EXPECT_TRUE ((algorithm.getCurrentGain() == midRamp).all());
    const auto next = runGain (algorithm, Frame (1.5f, 2.0f), 1);
    EXPECT_NEAR (next[0] (0), midRamp (0) + 100.0f / 48000.0f, 1.0e-6f);
}

TEST (Gain, NonFiniteGainsAreTreatedAsSilence)
{
    GainAlgorithm algorithm (48000.0f);
    const auto out = runGain (algorithm, Frame (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()), 8, true);
    for (const auto& frame : out)
        ASSERT_TRUE ((frame == 0.0f).all());
}

TEST (Gain, NodeKeepsOneAlgorithmPerPreparedRate)
{
    auto mapper = std::make_shared<GainMapper>();
    GainEffect node ("Input Gain", mapper);
    EXPECT_EQ (node.getName(), "Input Gain");
    EXPECT_EQ (GainEffect ("", mapper).getName(), "Gain");
    EXPECT_EQ (node.getTailSamples (48000.0f), 0);

    node.prepare ({ 44100.0f, 48000.0f }, 128, false, 48000.0f);
    auto* at44 = node.getAlgorithm (44100.0f);
    ASSERT_NE (at44, nullptr);
    ASSERT_NE (node.getAlgorithm (48000.0f), nullptr);
    EXPECT_NE (at44, node.getAlgorithm (48000.0f));
    EXPECT_EQ (dynamic_cast<GainAlgorithm*> (at44)->getSampleRate(), 44100.0f);
    EXPECT_EQ (node.getAlgorithm (96000.0f), nullptr);

    node.release();
    EXPECT_EQ (node.getAlgorithm (44100.0f), nullptr);
}

// The resting shortcuts (unity passes the input, another constant skips the ramp) against the
// ramp's reference form, bit for bit (any NaN matches any NaN), through a schedule of gains
// that rests, ramps both ways, snaps, and meets non-finite gains and input.
TEST (Gain, MatchesTheReferenceRampBitForBitAndRestsWithoutAllocating)
{
    const Frame schedule[] = { Frame (1.0f, 1.0f), Frame (0.5f, 1.0f), Frame (1.0f, 1.0f), Frame (0.0f, 0.0f),
                               Frame (2.0f, 0.25f), Frame (std::numeric_limits<float>::quiet_NaN(), 1.0f), Frame (1.0f, 1.0f) };
    juce::Random random (3);
    std::vector<Frame> input (128 * 70);
    for (auto& x : input)
        x = Frame (2.0f * random.nextFloat() - 1.0f, 2.0f * random.nextFloat() - 1.0f);
    input[128 * 35 + 3] = Frame (std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN());

    GainAlgorithm fast (48000.0f);
    reference::gain::Ramp slow (48000.0f);
    vlx::Gain::DspMeters meters;
    std::vector<Frame> a (128), b (128);
    int mismatches = 0, violations = -1;
    {
        NoAllocationScope scope;
        for (int block = 0; block < 70; ++block)
        {
            GainParameters p;
            p.gain = schedule[block / 10];
            const bool snap = block == 0 || block == 40;
            const Frame* in[] = { input.data() + 128 * block };
            Frame* out[] = { a.data() };
            fast.process (p, meters, 128, in, out, nullptr, snap);
            slow.process (p.gain, 128, in[0], b.data(), snap);
            for (int i = 0; i < 128; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float x = a[(size_t) i] (ch), y = b[(size_t) i] (ch);
                    mismatches += std::memcmp (&x, &y, sizeof (float)) == 0 || (std::isnan (x) && std::isnan (y)) ? 0 : 1;
                }
        }
        violations = scope.violations();
    }
    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (violations, 0);
}
