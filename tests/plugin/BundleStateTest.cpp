#include "tests/plugin/PluginTestSupport.h"

#include <cstring>

using namespace orbisk::test;

namespace
{
void expectSameParameters (HeadlessHost& expected, HeadlessHost& actual)
{
    const auto a = expected.getParameters();
    const auto b = actual.getParameters();
    ASSERT_EQ (a.size(), b.size());

    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].id, b[i].id) << "index " << i;
        EXPECT_EQ (a[i].value, b[i].value) << a[i].name;
        EXPECT_EQ (a[i].text, b[i].text) << a[i].name;
    }
}
} // namespace

// A project saved with one instance and opened into a new one brings back every parameter,
// and the new instance saves the very same chunk again.
TEST (BundleState, ChunkRoundTripsIntoANewInstance)
{
    auto saved = loadPrepared (makeSetup (48000.0, 512));
    ASSERT_NE (saved, nullptr);
    ASSERT_TRUE (saved->setBypassed (true));
    saved->render (makeTestSignal (2, 2048, 48000.0, 1), 512);

    const auto chunk = saved->getStateChunk();
    ASSERT_FALSE (chunk.isEmpty());

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    EXPECT_FALSE (restored->isBypassed());
    ASSERT_TRUE (restored->setStateChunk (chunk));

    EXPECT_TRUE (restored->isBypassed());
    expectSameParameters (*saved, *restored);
    EXPECT_EQ (restored->getStateChunk(), chunk);

    // The original instance goes first; the restored one still renders.
    saved.reset();
    juce::String error;
    ASSERT_TRUE (restored->prepare (makeSetup (44100.0, 128), &error)) << error;
    const auto input = makeTestSignal (2, 1024, 44100.0, 2);
    EXPECT_TRUE (bitIdentical (input, restored->render (input, 128)));
}

TEST (BundleState, RestoringWhilePreparedTakesEffectOnTheNextBlocks)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    ASSERT_TRUE (source->setBypassed (true));
    const auto bypassedChunk = source->getStateChunk();

    auto host = loadPrepared (makeSetup (48000.0, 256));
    ASSERT_NE (host, nullptr);
    host->render (makeTestSignal (2, 1024, 48000.0, 3), 256);
    ASSERT_TRUE (host->setStateChunk (bypassedChunk));

    const auto input = makeTestSignal (2, 1024, 48000.0, 4);
    EXPECT_TRUE (bitIdentical (input, host->render (input, 256)));
}

TEST (BundleState, ProcessorBlockIsTheChunkWithoutTheWrappersTrailer)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    const auto chunk = host->getStateChunk();
    const auto block = HeadlessHost::processorStateOf (chunk);

    // The wrapper adds at least its two size fields and its marker after the processor's block.
    ASSERT_GE (chunk.getSize(), block.getSize() + 2 * sizeof (juce::uint64) + 15);
    EXPECT_EQ (std::memcmp (block.getData(), chunk.getData(), block.getSize()), 0);
    EXPECT_TRUE (juce::String::createStringFromData (static_cast<const char*> (chunk.getData()) + chunk.getSize() - 15, 15)
                     == "JUCEPrivateData");

    // Data without the marker is taken as a bare processor block; a corrupt trailer gives nothing.
    const juce::MemoryBlock bare ("{\"processor_state\":{}}", 22);
    EXPECT_EQ (HeadlessHost::processorStateOf (bare), bare);

    juce::MemoryBlock corrupt (chunk);
    const juce::uint64 hugeSize = 1u << 30;
    std::memcpy (static_cast<char*> (corrupt.getData()) + corrupt.getSize() - 15 - 8, &hugeSize, sizeof (hugeSize));
    EXPECT_TRUE (HeadlessHost::processorStateOf (corrupt).isEmpty());
}
