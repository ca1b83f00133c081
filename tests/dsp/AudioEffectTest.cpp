#include "dsp/AudioEffect.h"
#include "GraphHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using graphharness::Frame;
using graphharness::Graph;
using graphharness::Stereo;

struct Params
{
    float offset = 0.0f;
};

struct Meters
{
    int ticks = 0;
};

using Base = vlx::AudioEffect<float, Params, Meters, 2, 1>;
using Mapper = graphharness::CopyMapper<Base::ProcessorParameters, Params>;

constexpr double fadeStep = 0.0047855647; // 1 - 10^(-1/480)

// Output = sum over ports k of input k * 10^k, times `scale`, plus the record's offset.
class TestAlgorithm : public Base::Algorithm
{
public:
    TestAlgorithm (float outputScale, int ports) : scale (outputScale), numPorts (ports) {}

    void reset() override { ++resets; }

    void process (const Params& p, Meters&, int numFrames, const Frame* const* inputs, Frame* const* outputs, void*,
                  bool snap) override
    {
        ++calls;
        snaps += snap ? 1 : 0;
        for (int i = 0; i < numFrames; ++i)
        {
            Frame sum = Frame::Zero();
            float weight = 1.0f;
            for (int k = 0; k < numPorts; ++k, weight *= 10.0f)
                sum += inputs[k][i] * weight;
            outputs[0][i] = sum * scale + p.offset;
        }
    }

    void onTick (Params&, Meters& meters) override { ++meters.ticks; }

    float scale;
    int numPorts;
    int resets = 0, calls = 0, snaps = 0;
};

// Keeps two Algorithms per prepared rate (scale +1 and -1); `useSecond` picks one.
class TestEffect : public Base
{
public:
    TestEffect (const juce::String& instanceName, std::shared_ptr<Mapper> mapper, int numInputs = 1)
        : Base (instanceName, std::move (mapper), numInputs), ports (numInputs)
    {
    }

    juce::String getName() const override { return nameOr ("Test"); }

    void prepareImpl (const std::vector<float>& rates, int, bool, float) override
    {
        ++prepares;
        first.build (rates, [this] (int) { return std::make_unique<TestAlgorithm> (1.0f, ports); });
        second.build (rates, [this] (int) { return std::make_unique<TestAlgorithm> (-1.0f, ports); });
    }

    void releaseImpl() override
    {
        Base::releaseImpl();
        first.clear();
        second.clear();
    }

    void onTick() override
    {
        first.forEach ([this] (TestAlgorithm& a) { a.onTick (dspParameters, dspMeters); });
    }

    Algorithm* getAlgorithm (float rate) override { return useSecond ? second.find (rate) : first.find (rate); }

    int ports;
    int prepares = 0;
    bool useSecond = false;
    vlx::AlgorithmsByRate<TestAlgorithm> first, second;
};

struct Rig
{
    explicit Rig (float rate = 48000.0f)
    {
        Graph::connect (graph.mainInput, 0, effect, 0);
        Graph::connect (effect, 0, graph.outputNode, 0);
        EXPECT_TRUE (graph.prepare (rate));
    }

    // Runs `frames` frames of a constant input and returns the left output.
    std::vector<float> run (size_t frames, float input, const std::vector<int>& pattern = { 100 }, int rate = 48000,
                            const std::function<void (int)>& beforeBlock = {})
    {
        Stereo buffer (frames, input);
        graphharness::runBlocks (graph, buffer, pattern, rate, beforeBlock);
        return buffer.left;
    }

    Graph graph;
    std::shared_ptr<Mapper> mapper = std::make_shared<Mapper>();
    TestEffect effect { "fx", mapper };
};

int firstChunkLength (const std::vector<int>& pattern)
{
    for (int size : pattern)
        if (size > 0)
            return std::min (size, 128);
    return 0;
}
} // namespace

TEST (AudioEffect, FirstChunkIsSilentThenTheOutputFadesInOver1440Frames)
{
    for (const auto& pattern : graphharness::blockPatterns())
    {
        SCOPED_TRACE ("block pattern " + pattern.name);
        Rig rig;
        const auto out = rig.run (4000, 1.0f, pattern.sizes);
        const auto first = static_cast<size_t> (firstChunkLength (pattern.sizes));

        for (size_t i = 0; i < first; ++i)
            ASSERT_EQ (out[i], 0.0f) << "frame " << i;

        for (size_t n = 1; n <= 1440; ++n)
        {
            const auto expected = 1.0 - std::pow (1.0 - fadeStep, static_cast<double> (n));
            ASSERT_NEAR (out[first - 1 + n], expected, 2.0e-5) << n << " frames into the fade";
        }
        EXPECT_NEAR (out[first - 1 + 1440], 0.999, 2.0e-5);

        // At rest the output is passed exactly as the Algorithm wrote it.
        for (size_t i = first + 1440 + 128; i < out.size(); ++i)
            ASSERT_EQ (out[i], 1.0f) << "frame " << i;

        EXPECT_EQ (rig.effect.first.find (48000.0f)->snaps, 1);
        EXPECT_EQ (rig.effect.first.find (48000.0f)->resets, 1);
    }
}

TEST (AudioEffect, AChangeOfAlgorithmFadesOutSwapsOnceWithSnapAndFadesIn)
{
    Rig rig;
    rig.run (3000, 1.0f);
    auto* oldAlgorithm = rig.effect.first.find (48000.0f);
    auto* newAlgorithm = rig.effect.second.find (48000.0f);

    rig.effect.useSecond = true;
    const auto out = rig.run (5000, 1.0f, { 100 });

    // The old Algorithm keeps running while the output fades out.
    size_t swap = 0;
    while (swap < out.size() && out[swap] > 0.0f)
        ++swap;
    ASSERT_LT (swap, out.size());
    EXPECT_GE (swap, 1440u);
    EXPECT_LE (swap, 1440u + 100u);
    EXPECT_TRUE (swap % 100 == 0 || (3000 + swap) % 128 == 0) << "the swap happens at a chunk start, not at " << swap;
    EXPECT_LT (out[1439], 0.0011f);
    EXPECT_NEAR (out[479], std::pow (1.0 - fadeStep, 480.0), 2.0e-3);

    EXPECT_EQ (newAlgorithm->snaps, 1);
    EXPECT_EQ (newAlgorithm->resets, 1);
    EXPECT_EQ (rig.effect.getCurrentAlgorithm(), newAlgorithm);
    const auto oldCalls = oldAlgorithm->calls;
    rig.run (300, 1.0f);
    EXPECT_EQ (oldAlgorithm->calls, oldCalls);

    // No click anywhere: the gain moves by at most one fade step per frame.
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_LE (std::abs (out[i] - out[i - 1]), 0.005f) << "frame " << i;
    EXPECT_EQ (out.back(), -1.0f);
}

TEST (AudioEffect, ReleaseAndPrepareAgainStaysSilentUntilTheOldGainHasDecayed)
{
    Rig rig;
    rig.run (3000, 1.0f);
    rig.graph.release();
    EXPECT_EQ (rig.effect.getCurrentAlgorithm(), nullptr);
    EXPECT_TRUE (rig.effect.first.empty());

    ASSERT_TRUE (rig.graph.prepare (48000.0f));
    EXPECT_EQ (rig.effect.prepares, 2);
    const auto out = rig.run (6000, 1.0f, { 128 });

    for (size_t i = 0; i < 1440; ++i)
        ASSERT_EQ (out[i], 0.0f) << "frame " << i;
    EXPECT_GT (out[1440 + 1440 + 128], 0.998f);
    EXPECT_EQ (out.back(), 1.0f);
}

TEST (AudioEffect, ParameterChangesLandExactlyAtTheNextCycleStart)
{
    for (const auto& pattern : graphharness::blockPatterns())
    {
        SCOPED_TRACE ("block pattern " + pattern.name);
        Rig rig;
        constexpr int warmUp = 2048, total = 5000;

        // Every host block after the warm-up asks for an offset equal to its start position.
        std::vector<int> changes;
        const auto out = rig.run (total, 0.0f, pattern.sizes, 48000, [&] (int pos) {
            if (pos >= warmUp)
            {
                rig.mapper->next.offset = static_cast<float> (pos);
                changes.push_back (pos);
            }
        });

        for (int n = warmUp; n < total; ++n)
        {
            const auto cycleStart = n - n % 128;
            float expected = 0.0f;
            for (int at : changes)
                if (at <= cycleStart)
                    expected = static_cast<float> (at);
            ASSERT_EQ (out[static_cast<size_t> (n)], expected) << "frame " << n;
        }

        EXPECT_EQ (rig.mapper->refreshes, (total + 127) / 128);
    }
}

TEST (AudioEffect, ARateWithoutAlgorithmIsSilentAndNeverSwapsInNothing)
{
    {
        SCOPED_TRACE ("processed at a rate never prepared");
        Rig rig (48000.0f);
        const auto out = rig.run (3000, 1.0f, { 100 }, 44100);
        EXPECT_EQ (out, std::vector<float> (3000, 0.0f));
        EXPECT_EQ (rig.effect.getCurrentAlgorithm(), nullptr);
    }
    {
        SCOPED_TRACE ("the rate changes under a running node");
        Rig rig (48000.0f);
        rig.run (3000, 1.0f);
        auto* algorithm = rig.effect.getCurrentAlgorithm();

        const auto out = rig.run (3000, 1.0f, { 100 }, 44100);
        EXPECT_GT (out[0], 0.99f);
        EXPECT_LT (out[1440], 0.0011f);
        for (size_t i = 1600; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f) << "frame " << i;
        EXPECT_EQ (rig.effect.getCurrentAlgorithm(), algorithm);

        // Back at the prepared rate the same Algorithm fades in again, without a swap.
        const auto resets = rig.effect.first.find (48000.0f)->resets;
        const auto back = rig.run (4000, 1.0f, { 100 }, 48000);
        EXPECT_EQ (back.back(), 1.0f);
        EXPECT_EQ (rig.effect.first.find (48000.0f)->resets, resets);
    }
    {
        SCOPED_TRACE ("prepared again for a new rate without a release");
        Rig rig (48000.0f);
        rig.run (3000, 1.0f);
        ASSERT_TRUE (rig.graph.prepare (96000.0f));
        const auto out = rig.run (6000, 1.0f, { 100 }, 96000);
        EXPECT_EQ (out.back(), 1.0f);
        ASSERT_NE (rig.effect.first.find (96000.0f), nullptr);
        EXPECT_EQ (rig.effect.first.find (48000.0f), nullptr);
    }
}

TEST (AudioEffect, NodeResetClearsTheAlgorithmButLeavesTheFadeRunning)
{
    Rig rig;
    const auto before = rig.run (300, 1.0f, { 100 });
    const auto gain = rig.effect.getAlgorithmFadeGain();
    ASSERT_GT (gain, 0.3f);
    ASSERT_LT (gain, 0.9f);

    rig.graph.reset();
    EXPECT_EQ (rig.effect.getAlgorithmFadeGain(), gain);
    EXPECT_EQ (rig.effect.first.find (48000.0f)->resets, 2);

    // The fade carries on along the same law: 200 frames into the fade, then 100 more.
    const auto after = rig.run (100, 1.0f, { 100 });
    EXPECT_NEAR (after[99], 1.0 - std::pow (1.0 - fadeStep, 300.0), 2.0e-5);
}

TEST (AudioEffect, NodesSharingAMapperEachRefreshAtTheirOwnCycleStarts)
{
    Graph graph;
    auto mapper = std::make_shared<Mapper>();
    TestEffect one ("one", mapper), two ("two", mapper);
    Graph::connect (graph.mainInput, 0, one, 0);
    Graph::connect (one, 0, two, 0);
    Graph::connect (two, 0, graph.outputNode, 0);
    ASSERT_TRUE (graph.prepare (48000.0f));

    EXPECT_EQ (mapper->createdFor, (std::vector<juce::String> { "one", "two" }));
    EXPECT_EQ (one.getName(), "one");
    EXPECT_EQ (TestEffect ("", mapper).getName(), "Test");

    mapper->next.offset = 0.25f;
    Stereo buffer (1000);
    graphharness::runBlocks (graph, buffer, { 7 }, 48000);

    EXPECT_EQ (mapper->refreshes, 2 * 8);
    EXPECT_EQ (mapper->lastRate, 48000.0f);
    EXPECT_EQ (mapper->lastBandCount, 1);
    EXPECT_EQ (mapper->lastBandHigh, 24000.0f);
    EXPECT_EQ (one.getDspParameters().offset, 0.25f);
    EXPECT_EQ (two.getDspParameters().offset, 0.25f);

    graph.tick();
    EXPECT_EQ (one.getDspMeters().ticks, 1);
    EXPECT_EQ (two.getDspMeters().ticks, 1);
}

TEST (AudioEffect, AlgorithmsReceiveOneInputPointerPerPortInPortOrder)
{
    Graph graph;
    auto mapper = std::make_shared<Mapper>();
    auto offsetMapper = std::make_shared<Mapper>();
    offsetMapper->next.offset = 5.0f;
    TestEffect offsetter ("offset", offsetMapper), three ("three", mapper, 3);
    Graph::connect (graph.mainInput, 0, three, 0);
    Graph::connect (graph.mainInput, 0, offsetter, 0);
    Graph::connect (offsetter, 0, three, 1);
    Graph::connect (three, 0, graph.outputNode, 0);
    ASSERT_TRUE (graph.prepare (48000.0f));

    // x + 10 (x + 5) + 100 * (unconnected port: silence), with x = 1.
    Stereo buffer (5000, 1.0f);
    graphharness::runBlocks (graph, buffer, { 128 }, 48000);
    EXPECT_EQ (buffer.left.back(), 61.0f);
    EXPECT_EQ (buffer.right.back(), 61.0f);
}

TEST (AudioEffect, AlgorithmsByRateKeysOnTheIntegerRateAndNeverInsertsOnLookup)
{
    vlx::AlgorithmsByRate<TestAlgorithm> algorithms;
    std::vector<int> built;
    algorithms.build ({ 44100.7f, 48000.0f, 0.0f, -1.0f, std::nanf ("") }, [&] (int rate) {
        built.push_back (rate);
        return std::make_unique<TestAlgorithm> (1.0f, 1);
    });

    EXPECT_EQ (built, (std::vector<int> { 44100, 48000 }));
    EXPECT_NE (algorithms.find (44100.0f), nullptr);
    EXPECT_EQ (algorithms.find (44100.9f), algorithms.find (44100.0f));
    EXPECT_EQ (algorithms.find (96000.0f), nullptr);
    EXPECT_EQ (algorithms.size(), 2u);

    // Building a rate again replaces its Algorithm.
    algorithms.build ({ 48000.0f }, [] (int) { return std::make_unique<TestAlgorithm> (2.0f, 1); });
    EXPECT_EQ (algorithms.find (48000.0f)->scale, 2.0f);
    EXPECT_EQ (algorithms.size(), 2u);
}
