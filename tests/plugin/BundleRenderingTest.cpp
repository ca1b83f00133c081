#include "tests/plugin/PluginTestSupport.h"

using namespace orbisk::test;
using orbisk::host::countNonFinite;
using orbisk::host::maxDifference;
using orbisk::host::measureLevels;

namespace
{
struct BlockRow
{
    const char* name;
    std::vector<int> sizes;
};

std::vector<BlockRow> blockRows (juce::int64 seed)
{
    return {
        { "1", { 1 } },
        { "2", { 2 } },
        { "127", { 127 } },
        { "128", { 128 } },
        { "129", { 129 } },
        { "441", { 441 } },
        { "1000", { 1000 } },
        { "4096", { 4096 } },
        { "mixed with empty blocks", { 1, 4096, 3, 0, 128, 129, 0, 255, 2, 4000 } },
        { "random", randomBlockSizes (seed, 64, 4096) },
    };
}

juce::String sizesText (const std::vector<int>& sizes)
{
    juce::StringArray parts;
    for (auto n : sizes)
        parts.add (juce::String (n));
    return parts.joinIntoString (",");
}
} // namespace

// Every block size from 1 to 4096, fixed or varying, gives finite audio of the right length,
// and the same audio as blocks of 512: the plug-in adds no latency and no dependence on how
// the host slices the stream.
TEST (BundleRendering, AnyRateAndBlockSequenceGivesTheSameFiniteAudio)
{
    constexpr juce::int64 seed = 0x5eed0104;
    SCOPED_TRACE ("seed " + std::to_string (seed));

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Each node fades in from the first chunk after prepare, and that chunk's length
        // follows the host's first block; from 100 ms on the stream is block-size independent.
        const auto length = static_cast<int> (0.3 * rate);
        const auto settled = static_cast<int> (0.1 * rate);
        const auto tail = [&] (juce::AudioBuffer<float>& b) {
            return juce::AudioBuffer<float> (b.getArrayOfWritePointers(), b.getNumChannels(), settled, length - settled);
        };
        const auto input = makeTestSignal (2, length, rate, 11);

        auto reference = loadPrepared (makeSetup (rate, 512));
        ASSERT_NE (reference, nullptr);
        auto expected = reference->render (input, 512);
        reference.reset();

        for (const auto& row : blockRows (seed))
        {
            const auto maxBlock = *std::max_element (row.sizes.begin(), row.sizes.end());
            const auto setup = makeSetup (rate, maxBlock);
            SCOPED_TRACE (describe (setup).toStdString() + ", blocks " + row.name + " [" + sizesText (row.sizes).toStdString() + "]");

            auto host = loadPrepared (setup);
            ASSERT_NE (host, nullptr);
            EXPECT_EQ (host->getLatencySamples(), 0);

            auto out = host->render (input, row.sizes);
            ASSERT_EQ (out.getNumChannels(), 2);
            ASSERT_EQ (out.getNumSamples(), length);
            EXPECT_EQ (countNonFinite (out), 0);

            const auto levels = measureLevels (out);
            EXPECT_GT (levels[0].rms, 1.0e-4f);
            EXPECT_GT (levels[1].rms, 1.0e-4f);
            EXPECT_LE (maxDifference (tail (expected), tail (out)), 1.0e-6f);
        }
    }
}

TEST (BundleRendering, OfflineModeAndAStoppedTransportWithoutTempoStillRender)
{
    struct Row
    {
        const char* name;
        bool offline, playing, positionAvailable;
        std::optional<double> tempo;
    };
    const Row rows[] {
        { "offline at 90 bpm", true, true, true, 90.0 },
        { "stopped, no tempo", false, false, true, std::nullopt },
        { "no position at all", false, true, false, 120.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto setup = makeSetup (48000.0, 300);
        setup.offline = row.offline;

        auto host = loadPrepared (setup);
        ASSERT_NE (host, nullptr);
        auto& playHead = host->getPlayHead();
        playHead.setTempo (row.tempo);
        playHead.setPlaying (row.playing);
        playHead.setPositionAvailable (row.positionAvailable);

        const auto out = host->render (makeTestSignal (2, 9600, 48000.0, 3), 300);
        EXPECT_EQ (countNonFinite (out), 0);
        EXPECT_GT (measureLevels (out)[0].rms, 1.0e-4f);
        EXPECT_EQ (playHead.getTimeInSamples(), row.playing ? 9600 : 0);
    }
}

TEST (BundleRendering, RenderingContinuesAcrossCallsAndAfterAnotherPrepare)
{
    auto host = loadPrepared (makeSetup (48000.0, 512));
    ASSERT_NE (host, nullptr);

    const auto input = makeTestSignal (2, 8192, 48000.0, 5);
    const auto a = host->render (slice (input, 0, 4096), 512);
    const auto b = host->render (slice (input, 4096, 4096), 512);
    EXPECT_EQ (host->getPlayHead().getTimeInSamples(), 8192);
    EXPECT_EQ (countNonFinite (a) + countNonFinite (b), 0);

    // A host may prepare again at another rate and block size, as when a project's rate changes.
    juce::String error;
    ASSERT_TRUE (host->prepare (makeSetup (96000.0, 64), &error)) << error;
    const auto again = host->render (makeTestSignal (2, 9600, 96000.0, 6), 64);
    EXPECT_EQ (countNonFinite (again), 0);
    EXPECT_GT (measureLevels (again)[1].rms, 1.0e-4f);
}
