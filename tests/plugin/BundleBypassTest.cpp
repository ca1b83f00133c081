#include "tests/plugin/PluginTestSupport.h"

using namespace orbisk::test;

// With the wrapper's bypass engaged the host hears its input, bit for bit, whatever the
// rate and the block slicing, and the plug-in renders normally again once it is released.
TEST (BundleBypass, BypassedStereoOutputIsTheInputBitForBit)
{
    struct Row
    {
        double rate;
        std::vector<int> sizes;
    };
    const Row rows[] {
        { 44100.0, { 512 } },
        { 48000.0, { 1, 127, 128, 129, 4096 } },
        { 96000.0, randomBlockSizes (0x0b1a5, 32, 2048) },
    };

    for (const auto& row : rows)
    {
        const auto setup = makeSetup (row.rate, *std::max_element (row.sizes.begin(), row.sizes.end()));
        SCOPED_TRACE (describe (setup).toStdString() + ", " + std::to_string (row.sizes.size()) + " block sizes");

        auto host = loadPrepared (setup);
        ASSERT_NE (host, nullptr);
        ASSERT_TRUE (host->setBypassed (true));

        const auto input = makeTestSignal (2, static_cast<int> (0.2 * row.rate), row.rate, 21);
        EXPECT_TRUE (bitIdentical (input, host->render (input, row.sizes)));

        ASSERT_TRUE (host->setBypassed (false));
        const auto after = host->render (input, row.sizes);
        EXPECT_EQ (orbisk::host::countNonFinite (after), 0);
        EXPECT_GT (orbisk::host::measureLevels (after)[0].rms, 1.0e-4f);
    }
}

TEST (BundleBypass, BypassCanBeToggledBetweenBlocks)
{
    auto host = loadPrepared (makeSetup (48000.0, 256));
    ASSERT_NE (host, nullptr);

    // Bypass goes on for the second quarter and off again; the bypassed stretch is exact.
    const auto input = makeTestSignal (2, 4096, 48000.0, 8);
    const auto out = host->render (input, 256, [&host] (int start, int)
    {
        host->setBypassed (start >= 1024 && start < 2048);
    });

    EXPECT_TRUE (bitIdentical (slice (input, 1024, 1024), slice (out, 1024, 1024)));
    EXPECT_FALSE (host->isBypassed());
    EXPECT_EQ (orbisk::host::countNonFinite (out), 0);
}
