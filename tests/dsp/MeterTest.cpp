#include "dsp/PeakMeter.h"
#include "dsp/RmsMeter.h"

#include "GraphHarness.h"
#include "support/NoAllocationScope.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
using Graph = vlx::AudioGraph<2>;
using PeakMeter = vlx::PeakMeter::Meter<float, 2, 1>;
using RmsMeter = vlx::RmsMeter::Meter<float, 2, 1>;
using graphharness::Stereo;

constexpr float floorDb = -144.0f;

// INPUT -> peak meter -> RMS meter -> OUTPUT, as the processor chains its meters.
struct MeterChain
{
    explicit MeterChain (float sampleRate, bool monoBus = false, PeakMeter::ChannelMap map = {})
    {
        if (monoBus)
            peak.channelMap = rms.channelMap = [] (const Graph::Frame& f) { return Graph::Frame (f.sum(), f.sum()); };
        if (map)
            peak.channelMap = rms.channelMap = map;
        Graph::connect (graph.mainInput, 0, peak, 0);
        Graph::connect (peak, 0, rms, 0);
        Graph::connect (rms, 0, graph.outputNode, 0);
        prepared = graph.prepare (sampleRate);
    }

    // Runs `signal` through in host blocks of `block` frames and returns the left readings
    // (latest pair, lower half) of `meter` after every block. `rate` is what the host reports.
    std::vector<float> run (Stereo signal, int rate, int block, vlx::AudioMeter<float, 2, 1>& meter, int channel = 0)
    {
        std::vector<float> readings;
        auto* display = meter.getDisplayChannel (0, 0, channel);
        graphharness::runBlocks (graph, signal, { block }, rate, [&] (int pos) {
            if (pos > 0)
                readings.push_back (display->getLatest().first);
        });
        readings.push_back (display->getLatest().first);
        return readings;
    }

    PeakMeter peak { "", std::make_shared<vlx::PeakMeter::ProcessorParametersDefault<2, 1>>() };
    RmsMeter rms { "", std::make_shared<vlx::RmsMeter::ProcessorParametersDefault<2, 1>>() };
    Graph graph; // destroyed before the meters it points to
    bool prepared = false;
};

Stereo constant (std::size_t n, float left, float right)
{
    Stereo s (n);
    std::fill (s.left.begin(), s.left.end(), left);
    std::fill (s.right.begin(), s.right.end(), right);
    return s;
}

Stereo sine (std::size_t n, double frequency, double sampleRate)
{
    Stereo s (n);
    for (std::size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = static_cast<float> (std::sin (6.283185307179586 * frequency * (double) i / sampleRate));
    return s;
}

const float rates[] = { 44100.0f, 48000.0f, 96000.0f };
} // namespace

TEST (DisplayChannelDB, FloorAndDecibels)
{
    struct Row
    {
        float linear, db;
    };
    const Row rows[] = { { 0.0f, floorDb }, { 6.3095761e-8f, floorDb }, { -6.3095761e-8f, floorDb }, { 1.0e-9f, floorDb },
                         { NAN, floorDb }, { 1.0f, 0.0f }, { -1.0f, 0.0f }, { 0.5f, -6.0206f }, { 1.0e-7f, -140.0f },
                         { 10.0f, 20.0f } };
    DisplayChannelDB channel;
    EXPECT_EQ (channel.getRingSize(), 1);
    EXPECT_EQ (channel.getLatest(), std::make_pair (floorDb, floorDb)) << "a new channel reads the floor";
    for (const auto& row : rows)
    {
        EXPECT_NEAR (channel.toDisplay (row.linear), row.db, 1.0e-3f) << row.linear;
        EXPECT_FALSE (std::isinf (channel.toDisplay (row.linear))) << row.linear;
    }

    // One pair per sample: each push stores the previous value.
    channel.push (1.0f);
    channel.push (0.5f);
    EXPECT_NEAR (channel.getLatest().first, 0.0f, 1.0e-6f);
    channel.push (0.25f);
    EXPECT_NEAR (channel.getLatest().second, -6.0206f, 1.0e-3f);
    channel.reset();
    EXPECT_EQ (channel.getLatest(), std::make_pair (floorDb, floorDb));
}

TEST (DisplayChannelDB, LongerRingsKeepTheirHistory)
{
    DisplayChannelDB channel (5); // rounded up to 8
    EXPECT_EQ (channel.getRingSize(), 8);
    for (int i = 0; i <= 10; ++i)
        channel.push (static_cast<float> (i + 1));
    EXPECT_EQ (channel.getWriteIndex(), 11 & 7);
    EXPECT_NEAR (channel.getPair (channel.getWriteIndex() - 1).first, 20.0f * std::log10 (10.0f), 1.0e-4f);
    EXPECT_NEAR (channel.getPair (channel.getWriteIndex() - 2).first, 20.0f * std::log10 (9.0f), 1.0e-4f);
}

// A chunk of deferred pushes followed by publish must leave every pair as plain pushes do.
TEST (DisplayChannelDB, DeferredPushesPublishWhatPlainPushesStore)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> chunks { { 0.5f }, { 1.0f, 0.25f, 2.0f }, { nan, 0.125f }, { 0.0f, nan },
                                                   { 3.0e-8f, -0.5f, 1.0e-3f, 0.75f } };
    for (const int ringSize : { 1, 4 })
    {
        DisplayChannelDB plain (ringSize), deferred (ringSize);
        for (std::size_t c = 0; c < chunks.size(); ++c)
        {
            if (c == 3)
            {
                plain.reset();
                deferred.reset();
            }
            for (const float v : chunks[c])
            {
                plain.push (v);
                deferred.pushDeferred (v);
            }
            deferred.publish();
            ASSERT_EQ (deferred.getWriteIndex(), plain.getWriteIndex()) << "ring " << ringSize << ", chunk " << c;
            for (int i = 0; i < ringSize; ++i)
                EXPECT_EQ (deferred.getPair (i), plain.getPair (i)) << "ring " << ringSize << ", chunk " << c << ", pair " << i;

            // Whatever a ring keeps, a reader gets decibels: on one pair, the value each push
            // completes (the one before it; a reset level of 0 after a reset), twice.
            if (ringSize == 1)
            {
                const float completed = chunks[c].size() > 1 ? chunks[c][chunks[c].size() - 2] : (c == 0 || c == 3 ? 0.0f : chunks[c - 1].back());
                const float shown = plain.toDisplay (completed);
                EXPECT_EQ (plain.getLatest(), std::make_pair (shown, shown)) << "chunk " << c;
                EXPECT_EQ (deferred.getLatest(), std::make_pair (shown, shown)) << "chunk " << c;
            }
        }
    }
}

TEST (Meters, SilenceReadsTheFloor)
{
    MeterChain chain (48000.0f);
    ASSERT_TRUE (chain.prepared);
    for (auto* meter : { static_cast<vlx::AudioMeter<float, 2, 1>*> (&chain.peak), static_cast<vlx::AudioMeter<float, 2, 1>*> (&chain.rms) })
        for (const int channel : { 0, 1 })
            for (const float reading : chain.run (Stereo (4800), 48000, 128, *meter, channel))
                ASSERT_EQ (reading, floorDb) << meter->getName();
}

TEST (Meters, ConstantLevelsOnPeakAndRms)
{
    for (const float rate : rates)
    {
        MeterChain plus (rate), minus (rate);
        const auto n = static_cast<std::size_t> (rate * 2.0f);

        // +1: the peak is at 0 dB from the first block; the RMS rises as 10 log10 (1 - e^(-2.2 t)).
        const auto peak = plus.run (constant (n, 1.0f, 1.0f), (int) rate, 64, plus.peak);
        EXPECT_NEAR (peak.front(), 0.0f, 1.0e-4f) << rate;
        EXPECT_NEAR (peak.back(), 0.0f, 1.0e-4f) << rate;

        MeterChain again (rate);
        const auto rms = again.run (constant (n, 1.0f, 1.0f), (int) rate, 64, again.rms);
        const auto at = [&] (double seconds) { return rms[(std::size_t) std::lround (seconds * rate / 64.0) - 1]; };
        // The fast exponential rounds coefficients this close to 1 by up to 8 % of the time
        // constant (at 96 kHz).
        const auto law = [] (double t) { return 10.0 * std::log10 (1.0 - std::exp (-2.2 * t)); };
        for (const double t : { 0.25, 0.5, 1.0 })
        {
            EXPECT_GT (at (t), law (t * 0.92) - 0.01) << t << " s at " << rate;
            EXPECT_LT (at (t), law (t * 1.08) + 0.01) << t << " s at " << rate;
        }
        EXPECT_LT (at (1.5), -0.1f) << rate;
        EXPECT_GT (at (1.9), -0.1f) << rate;

        // -1: 0 dB RMS, but negative samples never raise the peak envelope.
        EXPECT_EQ (minus.run (constant (n, -1.0f, -1.0f), (int) rate, 64, minus.peak).back(), floorDb) << rate;
        MeterChain negative (rate);
        EXPECT_NEAR (negative.run (constant (n * 2, -1.0f, -1.0f), (int) rate, 64, negative.rms).back(), 0.0f, 0.01f) << rate;
    }
}

TEST (Meters, SineReadsItsPeakAndRms)
{
    for (const float rate : rates)
    {
        const auto n = static_cast<std::size_t> (rate * 4.0f);
        MeterChain a (rate), b (rate);
        const auto peak = a.run (sine (n, 997.0, rate), (int) rate, 100, a.peak, 1);
        const auto rms = b.run (sine (n, 997.0, rate), (int) rate, 100, b.rms, 1);
        EXPECT_NEAR (peak.back(), 0.0f, 0.1f) << rate;
        EXPECT_NEAR (rms.back(), -3.0103f, 0.05f) << rate;
    }
}

TEST (Meters, PeakReleasesAt63Point7DbPerSecond)
{
    for (const float rate : rates)
    {
        MeterChain chain (rate);
        const auto on = static_cast<std::size_t> (rate * 0.1f);
        auto signal = constant (on + static_cast<std::size_t> (rate * 3.0f), 1.0f, 1.0f);
        std::fill (signal.left.begin() + (long) on, signal.left.end(), 0.0f);
        std::fill (signal.right.begin() + (long) on, signal.right.end(), 0.0f);

        constexpr int block = 32;
        const auto readings = chain.run (signal, (int) rate, block, chain.peak);
        const auto after = [&] (double seconds) { return readings[(std::size_t) ((on + (std::size_t) (seconds * rate)) / block)]; };

        const float slope = (after (0.5) - after (1.5)) / 1.0f;
        EXPECT_NEAR (slope, 20.0f * std::log10 (std::exp (1.0f)) * 2.2f / 0.3f, 63.7f * 0.035f) << rate;
        EXPECT_GT (after (2.1), floorDb) << rate;
        EXPECT_EQ (after (2.45), floorDb) << rate;
    }
}

TEST (Meters, MonoBusShowsTheSumOnBothChannels)
{
    MeterChain chain (48000.0f, true);
    const auto left = chain.run (constant (4800, 0.2f, 0.05f), 48000, 128, chain.peak, 0);
    EXPECT_NEAR (left.back(), 20.0f * std::log10 (0.25f), 1.0e-3f);
    EXPECT_EQ (chain.peak.getDisplayChannel (0, 0, 1)->getLatest(), chain.peak.getDisplayChannel (0, 0, 0)->getLatest());
}

// The owner's flag map, applied inline, reads exactly as the same map called through the
// function: the sum while the flag is set, the identity (the default map) while it is not.
TEST (Meters, FlagMapReadsAsTheMapItStandsFor)
{
    const auto signal = [] { auto s = sine (9600, 440.0, 48000.0); for (auto& r : s.right) r *= 0.3f; return s; };
    const auto readings = [&] (PeakMeter::ChannelMap map, vlx::AudioMeter<float, 2, 1>& (*meter) (MeterChain&), int channel) {
        MeterChain chain (48000.0f, false, std::move (map));
        return chain.run (signal(), 48000, 100, meter (chain), channel);
    };
    const auto peakOf = [] (MeterChain& c) -> vlx::AudioMeter<float, 2, 1>& { return c.peak; };
    const auto rmsOf = [] (MeterChain& c) -> vlx::AudioMeter<float, 2, 1>& { return c.rms; };

    bool sum = true, keep = false;
    const PeakMeter::ChannelMap called = [] (const Graph::Frame& f) { return Graph::Frame (f.sum(), f.sum()); };
    for (auto* meter : { +peakOf, +rmsOf })
        for (const int channel : { 0, 1 })
        {
            EXPECT_EQ (readings (PeakMeter::SumChannelsWhen { &sum }, meter, channel), readings (called, meter, channel)) << channel;
            EXPECT_EQ (readings (PeakMeter::SumChannelsWhen { &keep }, meter, channel), readings ({}, meter, channel)) << channel;
            EXPECT_NE (readings (PeakMeter::SumChannelsWhen { &keep }, meter, channel), readings (called, meter, channel)) << channel;
        }
}

// The detectors step both channels in SSE2 lanes: against the per-channel steps they stand
// for, bit for bit, over levels from silence to huge and non-finite, in either channel.
TEST (Meters, DetectorStepsMatchThePerChannelSteps)
{
    using Frame = Graph::Frame;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = { 0.0f, -0.0f, 1.0e-30f, 0.25f, -0.7f, 1.0f, 3.0e19f, -inf, inf, nan };
    vlx::AudioMeter<float, 2, 1>::DetectorState lanes, plain;
    lanes.coefficients = plain.coefficients = { 0.25f, 0.5f, 0.999f, 0.9f };
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b)); };
    int mismatches = 0;
    for (const float left : values)
        for (const float right : values)
        {
            const Frame x (left, right);
            vlx::RmsMeter::Kind::advance (lanes, x);
            vlx::PeakMeter::Kind::advance (lanes, x);
            for (int c = 0; c < 2; ++c)
            {
                const float square = x (c) * x (c);
                const float k = plain.meanSquare (c) < square ? plain.coefficients[(size_t) c] : plain.coefficients[(size_t) c + 2];
                plain.meanSquare (c) = (plain.meanSquare (c) - square) * k + square;
                plain.peak (c) = std::max (x (c), plain.peak (c) * plain.coefficients[(size_t) c + 2]);
                mismatches += same (lanes.meanSquare (c), plain.meanSquare (c)) && same (lanes.peak (c), plain.peak (c)) ? 0 : 1;
            }
            // Back to finite states now and then, so later rows do not all start from NaN.
            if (! lanes.meanSquare.isFinite().all() || ! lanes.peak.isFinite().all())
                lanes.meanSquare = plain.meanSquare = lanes.peak = plain.peak = Frame (0.5f, 0.125f);
        }
    EXPECT_EQ (mismatches, 0);
}

TEST (Meters, RateChangeWithoutPrepareKeepsTheDetector)
{
    MeterChain chain (48000.0f);
    // Full scale at 48 kHz, then the host reports 96 kHz: the level carries on and falls at
    // 63.7 dB per second of the new rate.
    chain.run (constant (4800, 1.0f, 1.0f), 48000, 128, chain.peak);
    const auto readings = chain.run (Stereo (96000), 96000, 96, chain.peak);
    EXPECT_GT (readings.front(), -1.0f) << "not reset by the rate change";
    EXPECT_NEAR (readings[499] - readings[999], 63.7f * 0.5f, 63.7f * 0.5f * 0.035f);
    EXPECT_EQ (chain.peak.getAlgorithm (96000.0f)->getDetector (0).sampleRate, 96000.0f);
}

TEST (Meters, ResetZeroesDetectorsAndDisplays)
{
    MeterChain chain (48000.0f);
    chain.run (constant (48000, 0.5f, 0.5f), 48000, 128, chain.rms);
    ASSERT_GT (chain.rms.getDisplayChannel (0, 0, 0)->getLatest().first, -7.0f);

    chain.peak.resetImpl();
    chain.rms.resetImpl();
    for (auto* d : { chain.peak.getDisplayChannel (0, 0, 0), chain.rms.getDisplayChannel (0, 0, 1) })
        EXPECT_EQ (d->getLatest(), std::make_pair (floorDb, floorDb));
    EXPECT_EQ (chain.run (Stereo (256), 48000, 128, chain.rms).back(), floorDb) << "the detector restarted from zero";
}

TEST (Meters, PassTheSignalThroughUnchanged)
{
    MeterChain chain (48000.0f);
    auto signal = sine (3000, 440.0, 48000.0);
    signal.right[17] = -3.5f;
    const auto original = signal;
    graphharness::runBlocks (chain.graph, signal, { 100 }, 48000);
    EXPECT_EQ (signal.left, original.left);
    EXPECT_EQ (signal.right, original.right);
}

TEST (Meters, DisplayChannelLookupNeverGivesAStrayPointer)
{
    MeterChain chain (48000.0f);
    EXPECT_EQ (chain.peak.getName(), "Peak Meter");
    EXPECT_EQ (chain.rms.getName(), "RMS Meter");
    EXPECT_EQ (PeakMeter ("In Peak", std::make_shared<vlx::PeakMeter::ProcessorParametersDefault<2, 1>>()).getName(), "In Peak");
    EXPECT_EQ (chain.peak.getTailSamples (48000.0f), 0);

    auto* left = chain.peak.getDisplayChannel (0, 0, 0);
    auto* right = chain.peak.getDisplayChannel (0, 0, 1);
    ASSERT_NE (left, nullptr);
    ASSERT_NE (right, nullptr);
    EXPECT_NE (left, right);
    EXPECT_EQ (chain.peak.getDisplayChannel (1, -1, 0), left);

    struct Bad
    {
        int port, offset, channel;
    };
    for (const auto& bad : { Bad { 1, 0, 0 }, Bad { 0, 1, 0 }, Bad { -1, 0, 0 }, Bad { 0, 0, 2 }, Bad { 0, 0, -1 },
                             Bad { INT_MAX, INT_MAX, 0 }, Bad { INT_MIN, INT_MIN, 1 } })
        EXPECT_EQ (chain.rms.getDisplayChannel (bad.port, bad.offset, bad.channel), nullptr)
            << bad.port << ", " << bad.offset << ", " << bad.channel;

    // Display channels outlive release and a new prepare.
    chain.graph.release();
    ASSERT_TRUE (chain.graph.prepare (44100.0f));
    EXPECT_EQ (chain.peak.getDisplayChannel (0, 0, 0), left);
}

// The message thread reads while the audio thread writes: every value read is one that was
// written, never a torn or garbage number.
TEST (Meters, ConcurrentReaderSeesOnlyWrittenValues)
{
    DisplayChannelDB channel;
    std::atomic<bool> done { false };
    std::atomic<int> bad { 0 };
    std::thread reader ([&] {
        while (! done.load())
        {
            const auto [lower, higher] = channel.getLatest();
            for (const float v : { lower, higher })
                if (! (v == floorDb || std::abs (v) < 1.0e-6f || std::abs (v + 6.0206f) < 1.0e-3f))
                    bad.fetch_add (1);
            const int index = channel.getWriteIndex();
            if (index < 0 || index >= channel.getRingSize())
                bad.fetch_add (1);
        }
    });

    const float values[] = { 0.0f, 0.5f, 1.0f, 1.0e-9f };
    for (int i = 0; i < 2000000; ++i)
    {
        channel.push (values[i & 3]);
        if (i % 100000 == 0)
            channel.reset();
    }
    done.store (true);
    reader.join();
    EXPECT_EQ (bad.load(), 0);
}

TEST (Meters, MeteringAllocatesNothing)
{
    MeterChain chain (48000.0f);
    auto signal = sine (9600, 1000.0, 48000.0);
    juce::AudioPlayHead::PositionInfo position;

    int violations = -1;
    {
        NoAllocationScope scope;
        for (int pos = 0; pos + 300 <= 9600; pos += 300)
        {
            float* channels[] = { signal.left.data() + pos, signal.right.data() + pos };
            chain.graph.process (channels, 300, 2, 2, pos < 4800 ? 48000 : 96000, position);
        }
        chain.peak.resetImpl();
        chain.rms.resetImpl();
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}
