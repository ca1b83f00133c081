#include "dsp/ChannelMixer.h"
#include "GraphHarness.h"

#include <gtest/gtest.h>

namespace
{
using graphharness::Frame;
using MixerAlgorithm = vlx::ChannelMixer::Algorithm<float, 2, 1>;
using MixerParameters = vlx::ChannelMixer::DspParameters<float, 2, 1>;
using MixerEffect = vlx::ChannelMixer::Effect<float, 2, 1>;
using MixerMapper = graphharness::CopyMapper<vlx::ChannelMixer::ProcessorParameters<float, 2, 1>, MixerParameters>;

// Column-major entries: m00, m10, m01, m11.
MixerParameters matrix (float m00, float m10, float m01, float m11)
{
    MixerParameters p;
    p.matrix << m00, m01, m10, m11;
    return p;
}

std::vector<Frame> runMixer (MixerAlgorithm& algorithm, const MixerParameters& p, Frame input, int frames, bool snap)
{
    vlx::ChannelMixer::DspMeters meters;
    return graphharness::runAlgorithm (algorithm, p, meters, { input }, frames, snap);
}
} // namespace

TEST (ChannelMixer, SettledMatricesMixLeftAndRightAsStored)
{
    struct Case
    {
        const char* name;
        MixerParameters parameters;
        Frame expected; // for the input (0.5, -2)
    };
    const Case cases[] = {
        { "identity", MixerParameters(), Frame (0.5f, -2.0f) },
        { "swap", matrix (0.0f, 1.0f, 1.0f, 0.0f), Frame (-2.0f, 0.5f) },
        { "right into left", matrix (1.0f, 0.0f, 0.5f, 1.0f), Frame (-0.5f, -2.0f) },
        { "left into right", matrix (1.0f, 0.25f, 0.0f, 1.0f), Frame (0.5f, -1.875f) },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        MixerAlgorithm algorithm (48000.0f);
        const auto out = runMixer (algorithm, tc.parameters, Frame (0.5f, -2.0f), 16, true);
        EXPECT_FLOAT_EQ (out.back() (0), tc.expected (0));
        EXPECT_FLOAT_EQ (out.back() (1), tc.expected (1));
    }

    // The record is column-major, 16-byte aligned, and defaults to the identity.
    const auto stored = matrix (1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ (stored.matrix.data()[1], 2.0f);
    EXPECT_EQ (stored.matrix.data()[2], 3.0f);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (stored.matrix.data()) % 16, 0u);
}

TEST (ChannelMixer, DistanceToANewTargetShrinksByTheSameFactorAtEveryRate)
{
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        SCOPED_TRACE (juce::String (rate));
        MixerAlgorithm algorithm (rate);
        runMixer (algorithm, MixerParameters(), Frame (1.0f, 0.0f), 1, true);

        // Toward the swap: with input (1, 0) the left output is m00, gliding from 1 to 0.
        const auto out = runMixer (algorithm, matrix (0.0f, 1.0f, 1.0f, 0.0f), Frame (1.0f, 0.0f), 960, false);
        EXPECT_NEAR (out[0] (0), 0.9952144f, 1.0e-6f);
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_NEAR (out[i] (0) / out[i - 1] (0), 0.9952144f, 2.0e-6f) << "frame " << i;
        EXPECT_NEAR (out[479] (0), 0.1f, 1.0e-4f);
        EXPECT_NEAR (out[479] (1), 0.9f, 1.0e-4f);
    }
}

TEST (ChannelMixer, ResetKeepsTheGlideAndANewAlgorithmStartsFromZero)
{
    MixerAlgorithm algorithm (48000.0f);
    const auto first = runMixer (algorithm, MixerParameters(), Frame (1.0f, 1.0f), 100, false);
    EXPECT_NEAR (first[0] (0), 0.0047855647f, 1.0e-7f);

    const auto before = algorithm.getCurrentMatrix();
    algorithm.reset();
    EXPECT_EQ (algorithm.getCurrentMatrix(), before);
}

TEST (ChannelMixer, NodeRebuildsItsSingleAlgorithmAtEveryPrepare)
{
    auto mapper = std::make_shared<MixerMapper>();
    MixerEffect node ("Width Mixer", mapper);
    EXPECT_EQ (MixerEffect ("", mapper).getName(), "Channel Mixer");

    node.prepare ({ 48000.0f }, 128, false, 48000.0f);
    auto* algorithm = node.getAlgorithm (48000.0f);
    ASSERT_NE (algorithm, nullptr);
    EXPECT_EQ (node.getAlgorithm (12345.0f), algorithm);

    node.release();
    EXPECT_EQ (node.getAlgorithm (48000.0f), nullptr);
    node.prepare ({ 96000.0f }, 128, false, 96000.0f);
    EXPECT_EQ (node.getTypedAlgorithm()->getSampleRate(), 96000.0f);
}
