#include "dsp/AudioGraph.h"
#include "dsp/ChannelMixer.h"
#include "dsp/Dynamics.h"
#include "dsp/Envelope.h"
#include "dsp/Sievon.h"
#include "dsp/Gain.h"
#include "dsp/Mix.h"
#include "dsp/PeakMeter.h"
#include "GraphHarness.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace juce
{
// JUCE's single-message dispatch on Linux (modal loops are off in this build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using graphharness::Frame;
using graphharness::Graph;
using graphharness::Stereo;

constexpr unsigned flushToZeroBits = 0x8040; // MXCSR flush-to-zero | denormals-are-zero

unsigned floatMode() { return _mm_getcsr(); }

struct Chunk
{
    int start = 0;
    int frames = 0;
    bool refresh = false;
    int64_t timeInSamples = -1;
};

// Node whose output is `gain` times the sum of its inputs; records what the graph asks of it.
class ProbeNode : public Graph::StereoNode
{
public:
    explicit ProbeNode (juce::String nodeName, int numInputs = 1, float outputGain = 1.0f, std::vector<juce::String>* sharedLog = nullptr)
        : Graph::StereoNode (numInputs, 1), probeName (std::move (nodeName)), gain (outputGain), log (sharedLog)
    {
    }

    juce::String getName() const override { return probeName; }

    void prepareImpl (const std::vector<float>& rates, int, bool, float) override
    {
        ++prepares;
        preparedRates = rates;
        if (failPrepare)
            throw std::runtime_error ("prepare failed");
    }

    void resetImpl() override { ++resets; }
    void releaseImpl() override { ++releases; }

    void onTick() override
    {
        ++ticks;
        tickMode = floatMode() & flushToZeroBits;
        if (log != nullptr)
            log->push_back (probeName);
    }

    void processImpl (int, int numFrames, int startFrame, void* context, bool refresh) override
    {
        ++processed;
        if (runLog != nullptr && runLog->size() < runLog->capacity())
            runLog->push_back (probeName);
        processMode = floatMode() & flushToZeroBits;

        if (recordChunks && chunks.size() < chunks.capacity())
        {
            const auto* position = static_cast<const juce::AudioPlayHead::PositionInfo*> (context);
            const auto time = position != nullptr ? position->getTimeInSamples() : juce::Optional<int64_t>();
            chunks.push_back ({ startFrame, numFrames, refresh, time.hasValue() ? *time : -1 });
        }

        if (context != nullptr)
            lastPosition = *static_cast<const juce::AudioPlayHead::PositionInfo*> (context);

        for (int i = startFrame; i < startFrame + numFrames; ++i)
        {
            Frame sum = Frame::Zero();
            for (auto& in : inputs)
                sum += in.buffer[static_cast<size_t> (i)];
            outputs.front().buffer[static_cast<size_t> (i)] = sum * gain;
        }
    }

    void addParameters (Graph::ParameterList&) override
    {
        if (log != nullptr)
            log->push_back (probeName);
    }

    juce::Component* createParameterPage (void*) override { return nullptr; }

    void getBands (float, Graph::BandList& destination) const override
    {
        destination.assign (bands.begin(), bands.end());
    }

    // A node that cannot be put in a flat order makes the graph pull recursively.
    void appendPullOrder (Graph::PullOrder& order) override
    {
        if (recursiveOnly)
            order.complete = false;
        else
            Graph::StereoNode::appendPullOrder (order);
    }

    juce::String probeName;
    float gain;
    std::vector<juce::String>* log;
    std::vector<juce::String>* runLog = nullptr;
    bool failPrepare = false;
    bool recursiveOnly = false;
    bool recordChunks = false;
    std::vector<Chunk> chunks;
    std::vector<float> preparedRates;
    juce::AudioPlayHead::PositionInfo lastPosition;
    int prepares = 0, resets = 0, releases = 0, ticks = 0, processed = 0;
    unsigned tickMode = 0, processMode = 0;
};

void connect (Graph::StereoNode& from, Graph::StereoNode& to, int inputIndex = 0)
{
    Graph::connect (from, 0, to, inputIndex);
}

Stereo ramp (size_t n)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = static_cast<float> (i + 1);
        s.right[i] = -static_cast<float> (i + 1) * 0.5f;
    }
    return s;
}

// input -> probe -> output, prepared.
struct PassThrough
{
    explicit PassThrough (float rate = 48000.0f)
    {
        connect (graph.mainInput, probe);
        connect (probe, graph.outputNode);
        EXPECT_TRUE (graph.prepare (rate));
    }

    Graph graph;
    ProbeNode probe { "probe" };
};

// input -> A -> B -> output with B fed back into A; the loop closes at B, so A reads B one
// cycle late: b[n] = 0.5 (x[n] + b[n - 128]).
struct FeedbackLoop
{
    FeedbackLoop()
    {
        connect (graph.mainInput, a, 0);
        connect (b, a, 1);
        connect (a, b);
        connect (b, graph.outputNode);
        EXPECT_TRUE (graph.prepare (48000.0f));
    }

    Graph graph;
    ProbeNode a { "A", 2 };
    ProbeNode b { "B", 1, 0.5f };
};
} // namespace

TEST (AudioGraph, ChunksFollowTheCycleForEveryHostBlockPattern)
{
    for (const auto& pattern : graphharness::blockPatterns())
    {
        SCOPED_TRACE ("block pattern " + pattern.name);
        PassThrough rig;
        auto& graph = rig.graph;
        auto& probe = rig.probe;

        constexpr size_t total = 3001;
        probe.recordChunks = true;
        probe.chunks.reserve (total);
        auto buffer = ramp (total);
        const auto input = buffer;

        std::vector<int> blockEnds;
        graphharness::runBlocks (graph, buffer, pattern.sizes, 48000, [&] (int pos) { blockEnds.push_back (pos); });
        blockEnds.push_back (static_cast<int> (total));

        // No latency: the output is the input, sample for sample.
        EXPECT_EQ (buffer.left, input.left);
        EXPECT_EQ (buffer.right, input.right);

        int stream = 0;
        for (size_t k = 0; k < probe.chunks.size(); ++k)
        {
            const auto& c = probe.chunks[k];
            const auto end = stream + c.frames;
            ASSERT_EQ (c.start, stream % 128) << "chunk " << k;
            ASSERT_LE (c.start + c.frames, 128) << "chunk " << k << " crosses a cycle";
            ASSERT_EQ (c.refresh, c.start == 0) << "chunk " << k;
            ASSERT_EQ (c.timeInSamples, stream) << "chunk " << k;
            // A chunk ends only at a cycle boundary or at the end of a host block.
            const bool atBlockEnd = std::find (blockEnds.begin(), blockEnds.end(), end) != blockEnds.end();
            ASSERT_TRUE (end % 128 == 0 || atBlockEnd) << "chunk " << k << " ends at " << end;
            stream = end;
        }

        EXPECT_EQ (stream, static_cast<int> (total));
        EXPECT_EQ (graph.fillPosition, static_cast<int> (total % 128));
        EXPECT_EQ (graph.readPosition, graph.fillPosition);
        EXPECT_EQ (graph.blockCounter, static_cast<int> (probe.chunks.size()));
    }
}

TEST (AudioGraph, BlockStartingInsideACycleIsSplitAtEachBoundary)
{
    PassThrough rig (44100.0f);
    auto& graph = rig.graph;
    auto& probe = rig.probe;
    probe.recordChunks = true;
    probe.chunks.reserve (16);

    Stereo buffer (400);
    graphharness::runBlocks (graph, buffer, { 100, 300 }, 44100);

    ASSERT_EQ (probe.chunks.size(), 5u);
    const int expectedFrames[] = { 100, 28, 128, 128, 16 };
    const bool expectedRefresh[] = { true, false, true, true, true };
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ (probe.chunks[k].frames, expectedFrames[k]) << "chunk " << k;
        EXPECT_EQ (probe.chunks[k].refresh, expectedRefresh[k]) << "chunk " << k;
    }
    EXPECT_EQ (graph.fillPosition, 16);
}

TEST (AudioGraph, EmptyHostBlocksChangeNothing)
{
    PassThrough rig;
    auto& graph = rig.graph;
    auto& probe = rig.probe;

    Stereo buffer (77, 0.25f);
    graphharness::runBlocks (graph, buffer, { 77 }, 48000);
    const auto fill = graph.fillPosition, read = graph.readPosition, blocks = graph.blockCounter;
    const auto processed = probe.processed;

    Stereo untouched (8, 3.0f);
    float* channels[] = { untouched.left.data(), untouched.right.data() };
    for (int frames : { 0, -5 })
        graph.process (channels, frames, 2, 2, 48000, {});

    EXPECT_EQ (graph.fillPosition, fill);
    EXPECT_EQ (graph.readPosition, read);
    EXPECT_EQ (graph.blockCounter, blocks);
    EXPECT_EQ (probe.processed, processed);
    EXPECT_EQ (untouched.left, std::vector<float> (8, 3.0f));
}

TEST (AudioGraph, ChunkContextIsAdvancedToTheChunkStart)
{
    PassThrough rig;
    auto& graph = rig.graph;
    auto& probe = rig.probe;

    // 200 frames from stream position 0: the second chunk starts 128 frames in.
    juce::AudioPlayHead::PositionInfo position;
    position.setTimeInSamples (1000);
    position.setTimeInSeconds (2.0);
    position.setBpm (120.0);
    position.setPpqPosition (8.0);
    position.setHostTimeNs (777u);
    position.setIsPlaying (true);

    Stereo buffer (200);
    float* channels[] = { buffer.left.data(), buffer.right.data() };
    graph.process (channels, 200, 2, 2, 48000, position);

    const auto& last = probe.lastPosition;
    EXPECT_EQ (*last.getTimeInSamples(), 1128);
    EXPECT_DOUBLE_EQ (*last.getTimeInSeconds(), 2.0 + 128.0 / 48000.0);
    EXPECT_DOUBLE_EQ (*last.getPpqPosition(), 8.0 + 128.0 * 120.0 / 60.0 / 48000.0);
    EXPECT_EQ (*last.getHostTimeNs(), 777u);
    EXPECT_TRUE (last.getIsPlaying());

    // Without a tempo the quarter-note position is left as the host gave it.
    juce::AudioPlayHead::PositionInfo noTempo;
    noTempo.setPpqPosition (4.0);
    graph.process (channels, 200, 2, 2, 48000, noTempo);
    EXPECT_DOUBLE_EQ (*probe.lastPosition.getPpqPosition(), 4.0);
    EXPECT_FALSE (probe.lastPosition.getTimeInSamples().hasValue());
}

TEST (AudioGraph, FeedbackArrivesExactlyOneCycleLateForEveryBlockPattern)
{
    for (const auto& pattern : graphharness::blockPatterns())
    {
        SCOPED_TRACE ("block pattern " + pattern.name);
        FeedbackLoop loop;

        constexpr size_t total = 1500;
        Stereo buffer (total);
        for (size_t at : { 37u, 700u, 1001u })
            buffer.left[at] = buffer.right[at] = 1.0f;
        const auto input = buffer.left;

        graphharness::runBlocks (loop.graph, buffer, pattern.sizes, 48000);

        std::vector<float> expected (total);
        for (size_t n = 0; n < total; ++n)
            expected[n] = (input[n] + (n >= 128 ? expected[n - 128] : 0.0f)) * 0.5f;

        EXPECT_EQ (buffer.left, expected);
        EXPECT_EQ (buffer.right, expected);
    }
}

// The flat order a prepared graph walks must run the nodes in the recursive pull's order and
// leave every buffer as it does: nested feedback loops (one closing on a port that also sums
// a forward connection), a node fed back into itself, a shared node, a side chain and an
// output port summing two paths, over block patterns that split the cycle differently.
TEST (AudioGraph, FlatPullMatchesTheRecursivePull)
{
    struct Rig
    {
        explicit Rig (bool recursive)
        {
            for (auto* node : { &a, &b, &c, &d, &e })
            {
                node->runLog = &runs;
                node->recursiveOnly = recursive && node == &e;
            }
            graph.sideChainEnabled = true;
            connect (graph.mainInput, a, 0);
            connect (c, a, 1);           // outer loop, one cycle late
            connect (graph.mainInput, a, 1);
            connect (a, b, 0);
            connect (graph.sideChainInput, d);
            connect (d, b, 1);           // side chain
            connect (b, c, 0);
            connect (c, c, 1);           // a node fed back into itself
            connect (b, b, 2);           // and one more, on a port it sums with a forward path
            connect (d, b, 2);
            connect (c, e);
            connect (b, graph.outputNode);
            connect (e, graph.outputNode);
            EXPECT_TRUE (graph.prepare (48000.0f));
        }

        Graph graph;
        std::vector<juce::String> runs;
        ProbeNode a { "A", 2, 0.5f }, b { "B", 3, 0.25f }, c { "C", 2, 0.5f }, d { "D", 1, -0.75f }, e { "E", 1, 0.5f };
    };

    for (const auto& pattern : graphharness::blockPatterns())
    {
        SCOPED_TRACE ("block pattern " + pattern.name);
        std::vector<graphharness::Stereo> outputs;
        std::vector<std::vector<juce::String>> orders;

        for (const bool recursive : { false, true })
        {
            Rig rig (recursive);
            rig.runs.reserve (20000);

            // Four host channels: main left/right, side chain left/right.
            constexpr size_t total = 2000;
            std::vector<std::vector<float>> channels (4, std::vector<float> (total));
            juce::Random random (17);
            for (auto& channel : channels)
                for (auto& x : channel)
                    x = 2.0f * random.nextFloat() - 1.0f;

            graphharness::Stereo out (total);
            for (size_t b = 0, pos = 0; pos < total; ++b)
            {
                const auto n = std::min (static_cast<size_t> (pattern.sizes[b % pattern.sizes.size()]), total - pos);
                float* block[] = { channels[0].data() + pos, channels[1].data() + pos, channels[2].data() + pos,
                                   channels[3].data() + pos };
                rig.graph.process (block, static_cast<int> (n), 4, 2, 48000, {});
                pos += n;
            }
            out.left = channels[0];
            out.right = channels[1];
            outputs.push_back (out);
            orders.push_back (rig.runs);
        }

        EXPECT_EQ (orders[0], orders[1]);
        EXPECT_EQ (outputs[0].left, outputs[1].left);
        EXPECT_EQ (outputs[0].right, outputs[1].right);
    }
}

TEST (AudioGraph, ResetSilencesEveryFeedbackPathForOneCycle)
{
    FeedbackLoop loop;
    auto& graph = loop.graph;

    constexpr size_t total = 1200, resetAt = 555;
    Stereo buffer (total, 1.0f);
    graphharness::runBlocks (graph, buffer, { 37 }, 48000, [&] (int pos) {
        if (pos == static_cast<int> (resetAt))
            graph.reset();
    });

    // The loop memory written before the reset is gone; what is written after it is heard.
    std::vector<float> expected (total);
    for (size_t n = 0; n < total; ++n)
    {
        const bool heard = n >= 128 && (n < resetAt || n - 128 >= resetAt);
        expected[n] = (1.0f + (heard ? expected[n - 128] : 0.0f)) * 0.5f;
    }

    EXPECT_EQ (buffer.left, expected);
    EXPECT_EQ (loop.a.resets, 1);
    EXPECT_EQ (loop.b.resets, 1);
}

TEST (AudioGraph, PortsSumTheirConnectionsAndSharedNodesRunOncePerChunk)
{
    Graph graph;
    ProbeNode source ("S"), a ("A"), b ("B"), c ("C"), mix ("M", 3);
    connect (graph.mainInput, source);
    connect (source, a);
    connect (source, b);
    connect (source, c);
    connect (source, c); // the same pair again: still one connection
    connect (a, mix, 0);
    connect (b, mix, 1);
    connect (c, mix, 1);
    connect (mix, graph.outputNode);
    ASSERT_TRUE (graph.prepare (48000.0f));

    EXPECT_EQ (c.inputs[0].connections.size(), 1u);

    auto buffer = ramp (700);
    const auto input = buffer;
    source.recordChunks = true;
    source.chunks.reserve (64);
    graphharness::runBlocks (graph, buffer, { 300 }, 48000);

    // A + (B + C) + an unconnected port: three times the input.
    for (size_t n = 0; n < buffer.size(); ++n)
        ASSERT_FLOAT_EQ (buffer.left[n], 3.0f * input.left[n]) << "frame " << n;

    EXPECT_EQ (source.processed, static_cast<int> (source.chunks.size()));
    EXPECT_EQ (source.processed, graph.blockCounter);
    for (const auto& frame : mix.inputs[2].buffer)
        ASSERT_TRUE ((frame == 0.0f).all());
}

TEST (AudioGraph, HostChannelCountsMapOntoStereoFrames)
{
    struct Case
    {
        const char* name;
        int inputs;
        int outputs;
        float expectedLeft;
        float expectedRight; // host channel 1 after the block
    };
    // Host channel 0 holds 1, channel 1 holds 3, channel 2 holds 5 before the block.
    const Case cases[] = {
        { "stereo in, stereo out", 2, 2, 1.0f, 3.0f },
        { "mono in, stereo out", 1, 2, 1.0f, 1.0f },
        { "stereo in, mono out", 2, 1, 2.0f, 3.0f },
        { "mono in, mono out", 1, 1, 1.0f, 3.0f },
        { "no input, stereo out", 0, 2, 0.0f, 0.0f },
        { "stereo in, three outputs", 2, 3, 2.0f, 3.0f },
        { "stereo in, no output", 2, 0, 1.0f, 3.0f },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        PassThrough rig;
        auto& graph = rig.graph;

        std::vector<float> c0 (50, 1.0f), c1 (50, 3.0f), c2 (50, 5.0f);
        float* channels[] = { c0.data(), c1.data(), c2.data() };
        graph.process (channels, 50, tc.inputs, tc.outputs, 48000, {});

        EXPECT_EQ (c0, std::vector<float> (50, tc.expectedLeft));
        EXPECT_EQ (c1, std::vector<float> (50, tc.expectedRight));
        EXPECT_EQ (c2, std::vector<float> (50, 5.0f));
    }
}

TEST (AudioGraph, NodesOffThePathToTheOutputAreNeverTouched)
{
    Graph graph;
    ProbeNode used ("used"), stray ("stray");
    connect (graph.mainInput, used);
    connect (graph.mainInput, stray);
    connect (used, graph.outputNode);

    ASSERT_TRUE (graph.prepare (48000.0f));
    Stereo buffer (300);
    graphharness::runBlocks (graph, buffer, { 300 }, 48000);
    graph.reset();
    graph.tick();
    graph.release();

    EXPECT_EQ (used.prepares, 1);
    EXPECT_EQ (used.releases, 1);
    EXPECT_EQ (used.ticks, 1);
    EXPECT_EQ (stray.prepares + stray.processed + stray.resets + stray.releases + stray.ticks, 0);
    EXPECT_FALSE (stray.outputs[0].hasBuffer());
    EXPECT_FALSE (graph.sideChainInput.prepared);
}

TEST (AudioGraph, PrepareKeepsNodesAtTheSameRateAndRebuildsThemForANewOne)
{
    PassThrough rig;
    auto& graph = rig.graph;
    auto& probe = rig.probe;
    Stereo buffer (300);
    graphharness::runBlocks (graph, buffer, { 300 }, 48000);

    ASSERT_TRUE (graph.prepare (48000.0f));
    EXPECT_EQ (probe.prepares, 1);
    EXPECT_EQ (probe.releases, 0);
    EXPECT_EQ (graph.fillPosition, 0);

    // Frames still reach the output after the rewind (the block counter kept counting).
    auto second = ramp (300);
    const auto expected = second;
    graphharness::runBlocks (graph, second, { 1 }, 48000);
    EXPECT_EQ (second.left, expected.left);

    // Another rate without a release in between: released and rebuilt for it.
    ASSERT_TRUE (graph.prepare (96000.0f));
    EXPECT_EQ (probe.releases, 1);
    EXPECT_EQ (probe.prepares, 2);
    EXPECT_EQ (probe.preparedRates, std::vector<float> { 96000.0f });
    ASSERT_EQ (probe.bands.size(), 1u);
    EXPECT_EQ (probe.bands[0].high, 48000.0f);

    // Rates that cannot be processed are refused and change nothing.
    for (float bad : { 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        EXPECT_FALSE (graph.prepare (bad)) << bad;
        EXPECT_TRUE (graph.isPrepared());
        EXPECT_EQ (graph.getPreparedSampleRate(), 96000.0f);
    }
    EXPECT_EQ (probe.prepares, 2);
}

TEST (AudioGraph, FailedPrepareLeavesNothingBusyAndCanBeRetried)
{
    Graph graph;
    ProbeNode a ("A"), b ("B"), c ("C");
    connect (graph.mainInput, c);
    connect (c, b);
    connect (b, a);
    connect (a, graph.outputNode);
    b.failPrepare = true;

    EXPECT_FALSE (graph.prepare (48000.0f));
    EXPECT_FALSE (graph.isPrepared());
    for (auto* node : { &a, &b, &c })
    {
        EXPECT_FALSE (node->busy) << node->probeName;
        EXPECT_FALSE (node->prepared) << node->probeName;
        EXPECT_FALSE (node->outputs[0].hasBuffer()) << node->probeName;
    }
    EXPECT_FALSE (graph.outputNode.busy);
    EXPECT_EQ (a.releases, 1); // the half-built nodes were taken down again
    EXPECT_EQ (b.releases, 1);

    // An unprepared graph outputs silence.
    Stereo buffer (100, 1.0f);
    graphharness::runBlocks (graph, buffer, { 100 }, 48000);
    EXPECT_EQ (buffer.left, std::vector<float> (100, 0.0f));

    b.failPrepare = false;
    ASSERT_TRUE (graph.prepare (48000.0f));
    auto signal = ramp (260);
    const auto expected = signal;
    graphharness::runBlocks (graph, signal, { 13 }, 48000);
    EXPECT_EQ (signal.left, expected.left);
}

TEST (AudioGraph, ReleaseFreesEveryBufferAndTheNextPrepareRebuilds)
{
    FeedbackLoop loop;
    auto& graph = loop.graph;
    auto& a = loop.a;
    auto& b = loop.b;
    EXPECT_EQ (a.inputs[1].buffer.size(), 128u);

    graph.release();
    for (auto* node : { &a, &b })
    {
        EXPECT_FALSE (node->prepared);
        EXPECT_EQ (node->releases, 1);
        EXPECT_FALSE (node->inputs[0].hasBuffer());
        EXPECT_FALSE (node->outputs[0].hasBuffer());
    }
    EXPECT_FALSE (graph.mainInput.outputs[0].hasBuffer());

    ASSERT_TRUE (graph.prepare (48000.0f));
    EXPECT_EQ (a.prepares, 2);
    EXPECT_EQ (b.prepares, 2);
}

TEST (AudioGraph, TicksRunUpstreamFirstOncePerCountWithFlushToZero)
{
    std::vector<juce::String> log;
    Graph graph;
    ProbeNode a ("A", 1, 1.0f, &log), b ("B", 1, 1.0f, &log), c ("C", 1, 1.0f, &log), d ("D", 2, 1.0f, &log);
    connect (graph.mainInput, a);
    connect (a, b);
    connect (a, c);
    connect (b, d, 0);
    connect (c, d, 1);
    connect (d, graph.outputNode);
    connect (d, a); // a cycle back to the start must not tick anything twice

    const auto before = floatMode();
    graph.tick();
    EXPECT_EQ (floatMode(), before);
    EXPECT_EQ (log, (std::vector<juce::String> { "A", "B", "C", "D" }));
    EXPECT_EQ (a.tickMode, flushToZeroBits);

    graph.tick();
    EXPECT_EQ (a.ticks, 2);
    EXPECT_EQ (d.ticks, 2);

    // A pull in progress does not keep a tick away from a node, nor the reverse.
    d.busy = true;
    graph.tick();
    EXPECT_EQ (d.ticks, 3);
    d.busy = false;

    // The timer ticks on the message thread by itself. The bound only stops a hang: a loaded
    // machine may delay the first ticks by seconds.
    const auto ticksBefore = a.ticks;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (a.ticks < ticksBefore + 2 && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    EXPECT_GE (a.ticks, ticksBefore + 2);
    EXPECT_EQ (a.tickMode, flushToZeroBits);
}

TEST (AudioGraph, PullsRunWithFlushToZeroAndRestoreTheCallersMode)
{
    PassThrough rig;
    auto& graph = rig.graph;
    auto& probe = rig.probe;

    const auto before = floatMode();
    ASSERT_EQ (before & flushToZeroBits, 0);
    Stereo buffer (64);
    graphharness::runBlocks (graph, buffer, { 64 }, 48000);

    EXPECT_EQ (probe.processMode, flushToZeroBits);
    EXPECT_EQ (floatMode(), before);
}

TEST (AudioGraph, InterfaceQueriesDescribeTheWiring)
{
    std::vector<juce::String> log;
    Graph graph;
    ProbeNode a ("A", 1, 1.0f, &log), b ("B", 1, 1.0f, &log), mix ("M", 2, 1.0f, &log);
    connect (graph.mainInput, a);
    connect (graph.mainInput, b);
    connect (a, mix, 0);
    connect (b, mix, 1);
    connect (a, mix, 1);
    connect (mix, graph.outputNode);

    const auto connections = mix.getConnections();
    ASSERT_EQ (connections.size(), 3u);
    EXPECT_EQ (connections[0], Graph::Connection (&a, 0u));
    EXPECT_EQ (connections[1], Graph::Connection (&b, (1ull << 32)));
    EXPECT_EQ (connections[2], Graph::Connection (&a, (1ull << 32)));

    Graph::ParameterList parameters;
    graph.outputNode.collectParameters (parameters);
    graph.outputNode.collectParameters (parameters);
    EXPECT_EQ (log, (std::vector<juce::String> { "A", "B", "M" }));

    EXPECT_EQ (graph.mainInput.getName(), "INPUT");
    EXPECT_EQ (graph.outputNode.getName(), "OUTPUT");
    EXPECT_EQ (graph.mainInput.getNumInputs(), 0);
    EXPECT_EQ (graph.outputNode.getNumOutputs(), 0);
    EXPECT_EQ (mix.getNumInputs(), 2);
    EXPECT_EQ (mix.getInputWidth(), 1);
    EXPECT_TRUE (graph.outputNode.getBandList (48000.0f).empty());

    ASSERT_TRUE (graph.prepare (44100.0f));
    Stereo buffer (10);
    graphharness::runBlocks (graph, buffer, { 10 }, 44100);
    // Every node passes on the input node's band.
    ASSERT_EQ (mix.bands.size(), 1u);
    EXPECT_EQ (mix.bands[0].low, 0.0f);
    EXPECT_EQ (mix.bands[0].high, 22050.0f);
    EXPECT_EQ (mix.inputs[1].bands.size(), 1u);
}

namespace
{
struct RealGraph
{
    using GainFx = vlx::Gain::Effect<float, 2, 1>;
    using MixerFx = vlx::ChannelMixer::Effect<float, 2, 1>;
    using Mix2 = vlx::Mix::Effect<float, 2, 1, 2>;
    using Mix3 = vlx::Mix::Effect<float, 2, 1, 3>;

    RealGraph()
    {
        gainMapper->next.gain = Frame (0.8f, 0.7f);
        mixMapper2->next.gains = { Frame (1.0f, 1.0f), Frame (0.5f, 0.5f) };
        mixMapper2->next.dcBlock = true;
        mixMapper3->next.gains = { Frame (1.0f, 1.0f), Frame (0.3f, 0.3f), Frame (0.2f, 0.2f) };

        // input -> gain -> feedback mix (with the compensation loop) -> mixer -> main mix -> output
        Graph::connect (graph.mainInput, 0, inputGain, 0);
        Graph::connect (inputGain, 0, feedbackMix, 0);
        Graph::connect (compensation, 0, feedbackMix, 1);
        Graph::connect (feedbackMix, 0, pingPong, 0);
        Graph::connect (pingPong, 0, compensation, 0);
        Graph::connect (inputGain, 0, mainMix, 0);
        Graph::connect (pingPong, 0, mainMix, 1);
        Graph::connect (mainMix, 0, graph.outputNode, 0);
    }

    Graph graph;
    template <typename Interface, typename Parameters>
    using Mapper = graphharness::CopyMapper<Interface, Parameters>;
    using GainMapper = Mapper<vlx::Gain::ProcessorParameters<float, 2, 1>, vlx::Gain::DspParameters<float, 2, 1>>;
    using MixerMapper = Mapper<vlx::ChannelMixer::ProcessorParameters<float, 2, 1>, vlx::ChannelMixer::DspParameters<float, 2, 1>>;
    using Mix2Mapper = Mapper<vlx::Mix::ProcessorParameters<float, 2, 1, 2>, vlx::Mix::DspParameters<float, 2, 1, 2>>;
    using Mix3Mapper = Mapper<vlx::Mix::ProcessorParameters<float, 2, 1, 3>, vlx::Mix::DspParameters<float, 2, 1, 3>>;

    std::shared_ptr<GainMapper> gainMapper = std::make_shared<GainMapper>();
    std::shared_ptr<MixerMapper> mixerMapper = std::make_shared<MixerMapper>();
    std::shared_ptr<Mix2Mapper> mixMapper2 = std::make_shared<Mix2Mapper>();
    std::shared_ptr<Mix3Mapper> mixMapper3 = std::make_shared<Mix3Mapper>();
    GainFx inputGain { "Input Gain", gainMapper };
    GainFx compensation { "Compensation Gain", gainMapper };
    Mix2 feedbackMix { "Feedback Mixer", mixMapper2 };
    MixerFx pingPong { "Ping Pong Mixer", mixerMapper };
    Mix3 mainMix { "Main Mix", mixMapper3 };
};
} // namespace

TEST (AudioGraph, PullingAPreparedGraphAllocatesNothing)
{
    for (const auto& pattern : graphharness::blockPatterns())
    {
        SCOPED_TRACE ("block pattern " + pattern.name);
        RealGraph rig;
        ASSERT_TRUE (rig.graph.prepare (48000.0f));

        auto buffer = ramp (4000);
        int violations = -1;
        {
            NoAllocationScope scope;
            graphharness::runBlocks (rig.graph, buffer, pattern.sizes, 48000, [&] (int pos) {
                if (pos > 2000 && pos < 2600)
                    rig.graph.reset();
                if (pos % 3 == 0)
                    rig.graph.tick();
            });
            violations = scope.violations();
        }
        EXPECT_EQ (violations, 0);

        for (size_t n = 0; n < buffer.size(); ++n)
            ASSERT_TRUE (std::isfinite (buffer.left[n]) && std::isfinite (buffer.right[n])) << "frame " << n;
        EXPECT_NE (buffer.left.back(), 0.0f);
    }
}

// Effects read a single upstream output in place instead of copying it; the output must be
// the same, bit for bit, as with copies: through a chain, a side chain, a port that sums two
// connections and a feedback connection (read while its source is still upstream in the pull).
TEST (AudioGraph, ReadingInPlaceMatchesCopying)
{
    using FilterMapper = graphharness::CopyMapper<vlx::Sievon::ProcessorParameters<float, 2, 1>, vlx::Sievon::DspParameters<float, 2, 1>>;
    using EnvelopeMapper = graphharness::CopyMapper<vlx::Envelope::ProcessorParameters<float, 2, 1>, vlx::Envelope::DspParameters<float, 2, 1>>;
    using DynamicsMapper = graphharness::CopyMapper<vlx::Dynamics::ProcessorParameters<float, 2, 1>, vlx::Dynamics::DspParameters<float, 2, 1>>;

    const auto render = [] (bool inPlace)
    {
        auto lowpass = std::make_shared<FilterMapper>(), loop = std::make_shared<FilterMapper>();
        lowpass->next = { true, 3000.0f, 0.9f, -100.0f, 0.0f };
        loop->next = { true, 800.0f, 0.5f, 0.0f, -50.0f };
        auto envelopeMapper = std::make_shared<EnvelopeMapper>();
        envelopeMapper->next = { 1, 5.0f, 80.0f, 6.7f, 0.0f, 0.0f };
        auto dynamicsMapper = std::make_shared<DynamicsMapper>();
        dynamicsMapper->next = { -20.0f, 1.0f, 0.25f, 6.0f, 3.0f };

        Graph graph;
        vlx::Sievon::Effect<float, 2, 1> a ("A", lowpass), b ("B", lowpass), f ("F", loop);
        vlx::Envelope::Effect<float, 2, 1> e ("E", envelopeMapper);
        vlx::Dynamics::Effect<float, 2, 1> d ("D", dynamicsMapper);
        connect (graph.mainInput, a);
        connect (f, a); // A sums the input and the loop
        connect (a, d, 0);
        connect (graph.mainInput, e);
        connect (e, d, 1);
        connect (d, b);
        connect (b, f); // feedback, one cycle late
        connect (b, graph.outputNode);
        for (auto* node : std::initializer_list<Graph::StereoNode*> { &a, &b, &f, &e, &d })
            for (auto& in : node->inputs)
                in.readsInPlace = inPlace;
        EXPECT_TRUE (graph.prepare (48000.0f));

        auto buffer = ramp (6000);
        juce::Random random (5);
        for (size_t i = 0; i < buffer.size(); ++i)
        {
            buffer.left[i] = 0.8f * (2.0f * random.nextFloat() - 1.0f);
            buffer.right[i] = 0.5f * std::sin (0.01f * (float) i);
        }
        graphharness::runBlocks (graph, buffer, { 100, 300, 0, 7, 1, 513, 128, 64, 255, 2 }, 48000);
        graph.release();
        return buffer;
    };

    const auto copied = render (false);
    const auto inPlace = render (true);
    EXPECT_GT (std::abs (copied.left[5000]) + std::abs (copied.right[5000]), 1.0e-3f) << "the chain passes signal";
    EXPECT_EQ (inPlace.left, copied.left);
    EXPECT_EQ (inPlace.right, copied.right);
}

// A graph of effects and meters stops handing bands on once a chunk changed none, until the
// rate changes. Every band list and what the mappers are given must stay what the recursive
// pull produces chunk by chunk, through a rate the graph was not prepared for (the input's
// band then reaches a loop one chunk late) and back.
TEST (AudioGraph, SettledBandsFollowTheRecursivePull)
{
    struct Rig
    {
        Rig()
        {
            gainMapper->next.gain = Frame (0.5f, 0.25f);
            mixMapper->next.gains = { Frame (0.5f, 0.5f), Frame (1.0f, -1.0f) };
            Graph::connect (y, 0, x, 0); // feedback on the port whose bands x hands on
            Graph::connect (graph.mainInput, 0, x, 1);
            Graph::connect (graph.mainInput, 0, y, 0);
            Graph::connect (x, 0, y, 1);
            Graph::connect (y, 0, g, 0);
            Graph::connect (g, 0, meter, 0);
            Graph::connect (meter, 0, graph.outputNode, 0);
            Graph::connect (x, 0, graph.outputNode, 0);
            EXPECT_TRUE (graph.prepare (48000.0f));
        }

        // Every band list in the graph and the band each mapper saw last, flattened.
        std::vector<float> bandState() const
        {
            std::vector<float> state;
            const auto add = [&state] (const Graph::BandList& list)
            {
                state.push_back (static_cast<float> (list.size()));
                for (const auto& band : list)
                {
                    state.push_back (band.low);
                    state.push_back (band.high);
                }
            };
            const auto addNode = [&add] (const auto& node)
            {
                add (node.bands);
                for (const auto& in : node.inputs)
                    add (in.bands);
                for (const auto& out : node.outputs)
                    add (out.bands);
            };
            addNode (x);
            addNode (y);
            addNode (g);
            addNode (meter);
            addNode (graph.outputNode);
            add (graph.mainInput.outputs[0].bands);
            state.push_back (mixMapper->lastBandHigh);
            state.push_back (gainMapper->lastBandHigh);
            return state;
        }

        using GainMapper = graphharness::CopyMapper<vlx::Gain::ProcessorParameters<float, 2, 1>, vlx::Gain::DspParameters<float, 2, 1>>;
        using MixMapper = graphharness::CopyMapper<vlx::Mix::ProcessorParameters<float, 2, 1, 2>, vlx::Mix::DspParameters<float, 2, 1, 2>>;
        Graph graph;
        std::shared_ptr<GainMapper> gainMapper = std::make_shared<GainMapper>();
        std::shared_ptr<MixMapper> mixMapper = std::make_shared<MixMapper>();
        vlx::Mix::Effect<float, 2, 1, 2> x { "X", mixMapper }, y { "Y", mixMapper };
        vlx::Gain::Effect<float, 2, 1> g { "G", gainMapper };
        vlx::PeakMeter::Meter<float, 2, 1> meter { {}, std::make_shared<vlx::PeakMeter::ProcessorParametersDefault<2, 1>>() };
    };

    Rig flat, recursive;
    constexpr int chunk = 32;
    int fill = 0, blockId = 0;
    juce::Random random (3);

    for (const int rate : { 44100, 48000, 32000, 48000 })
    {
        for (int k = 0; k < 24; ++k)
        {
            SCOPED_TRACE ("rate " + std::to_string (rate) + ", chunk " + std::to_string (k));
            std::vector<float> left (chunk), right (chunk);
            for (int i = 0; i < chunk; ++i)
            {
                left[static_cast<size_t> (i)] = 2.0f * random.nextFloat() - 1.0f;
                right[static_cast<size_t> (i)] = 2.0f * random.nextFloat() - 1.0f;
            }

            // The recursive pull, as the graph ran every chunk before it kept a flat order.
            auto* source = recursive.graph.mainInput.outputs[0].buffer.data() + fill;
            for (int i = 0; i < chunk; ++i)
                source[i] = Frame (left[static_cast<size_t> (i)], right[static_cast<size_t> (i)]);
            recursive.graph.outputNode.process (rate, chunk, fill, nullptr, blockId++, fill == 0);

            float* channels[] = { left.data(), right.data() };
            flat.graph.process (channels, chunk, 2, 2, rate, {});

            const auto* expected = recursive.graph.outputNode.inputs[0].buffer.data() + fill;
            for (int i = 0; i < chunk; ++i)
            {
                ASSERT_EQ (left[static_cast<size_t> (i)], expected[i] (0)) << "frame " << i;
                ASSERT_EQ (right[static_cast<size_t> (i)], expected[i] (1)) << "frame " << i;
            }
            ASSERT_EQ (flat.bandState(), recursive.bandState());
            fill = (fill + chunk) % 128;
        }
    }

    // The loop's own node came to hand on the input's band at the last rate.
    ASSERT_EQ (flat.x.bands.size(), 1u);
    EXPECT_EQ (flat.x.bands[0].high, 24000.0f);
}
