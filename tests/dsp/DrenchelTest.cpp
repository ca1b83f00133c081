#include "dsp/Drenchel.h"

#include "AlgorithmRunner.h"
#include "dsp/GraphHarness.h"
#include "SignalProbe.h"
#include "support/NoAllocationScope.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using DiffusionAlgorithm = vlx::Drenchel::Algorithm<float, 2, 1, 6, 2>;
using DiffusionEffect = vlx::Drenchel::Effect<float, 2, 1, 6, 2>;
using Parameters = vlx::Drenchel::DspParameters<float, 2, 1, 6, 2>;
using Frame = DiffusionAlgorithm::Frame;
using Mapper = graphharness::CopyMapper<vlx::Drenchel::ProcessorParameters<float, 2, 1, 6, 2>, Parameters>;

// The record as the diffusion mapper fills it, with its stage tables.
Parameters mapperRecord (float mix, float decay, float alignMs)
{
    const float lines[] = { 28.764f, 28.870f, 29.826f, 32.864f, 39.452f, 51.236f };
    const float preDelays[] = { 8.0f, 8.024f, 8.225f, 8.823f, 10.069f, 12.227f };
    Parameters p;
    p.mix = mix;
    p.preDelayMs = 0.0f;
    p.decay = decay;
    p.size = 50.0f;
    p.modulation = 0.0f;
    p.scatter = 0.0f;
    p.lowFreq = 0.0f;
    p.highFreq = 20000.0f;
    p.color = 0.0f;
    p.alignDelayMs = alignMs;
    for (int i = 0; i < 6; ++i)
    {
        p.lineLeftMs[i] = p.lineRightMs[i] = lines[i];
        p.stagePreDelayLeftMs[i] = p.stagePreDelayRightMs[i] = preDelays[i];
    }
    p.wetLevel = 100.0f;
    p.decayCurve = 100.0f;
    return p;
}

using StereoSignal = algorithmrunner::Stereo;

StereoSignal run (DiffusionAlgorithm& algorithm, const Parameters& p, const StereoSignal& input, int blockSize)
{
    auto record = p;
    vlx::Drenchel::DspMeters meters;
    return algorithmrunner::run (algorithm, record, meters, input, true, blockSize);
}

std::size_t peakIndex (const std::vector<float>& x, std::size_t begin = 0)
{
    std::size_t peak = begin;
    for (std::size_t i = begin; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[peak]))
            peak = i;
    return peak;
}

double energy (const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return sum;
}
} // namespace

TEST (Drenchel, MixZeroIsAPureDelayByTheAlignmentTime)
{
    struct Row
    {
        double rate;
        float alignMs;
        int blockSize;
    };
    const Row rows[] = {
        { 44100.0, 150.0f, 1 }, { 48000.0, 150.0f, 128 }, { 96000.0, 150.0f, 513 },
        { 48000.0, 25.3f, 7 },  { 44100.0, 25.3f, 100 },  { 48000.0, 0.0f, 128 },
    };
    for (const auto& row : rows)
    {
        DiffusionAlgorithm algorithm (static_cast<float> (row.rate));
        const auto p = mapperRecord (0.0f, 95.0f, row.alignMs);
        const int expected = std::max (1, static_cast<int> (row.alignMs * 0.001f * static_cast<float> (row.rate)));
        const int preRoll = static_cast<int> (0.3 * row.rate);
        StereoSignal input (static_cast<std::size_t> (preRoll + expected + 1000));
        input.left[static_cast<std::size_t> (preRoll)] = 1.0f;
        input.right[static_cast<std::size_t> (preRoll)] = -0.5f;

        auto out = run (algorithm, p, input, row.blockSize);
        const std::string label = std::to_string (static_cast<int> (row.rate)) + " Hz, align " + std::to_string (row.alignMs)
                                  + " ms, blocks of " + std::to_string (row.blockSize);
        const auto at = static_cast<std::size_t> (preRoll + expected);
        EXPECT_NEAR (out.left[at], 1.0f, 1.0e-6f) << label;
        EXPECT_NEAR (out.right[at], -0.5f, 1.0e-6f) << label;
        out.left[at] = out.right[at] = 0.0f;
        EXPECT_LT (signalprobe::maxAbs (out.left, 0, out.left.size()), 1.0e-6f) << label << ": nothing but the delayed input";
        EXPECT_LT (signalprobe::maxAbs (out.right, 0, out.right.size()), 1.0e-6f) << label;
    }
}

TEST (Drenchel, DecayZeroSilencesTheDiffusedPathWhileDecayDiffuses)
{
    const unsigned seed = 99;
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const int length = 96000;
    StereoSignal input (static_cast<std::size_t> (length));
    for (int i = 24000; i < 48000; ++i)
    {
        input.left[static_cast<std::size_t> (i)] = noise (rng);
        input.right[static_cast<std::size_t> (i)] = noise (rng);
    }

    for (const float decay : { 0.0f, 50.0f })
    {
        DiffusionAlgorithm algorithm (48000.0f);
        const auto out = run (algorithm, mapperRecord (100.0f, decay, 100.0f), input, 128);
        // Once settled, the float one-pole of the wet level rests within 6.2e-6 of 1, so
        // the dry path leaks at most that (below -100 dB); the diffused path adds nothing.
        const float loudest = std::max (signalprobe::maxAbs (out.left, 12000, out.left.size()),
                                        signalprobe::maxAbs (out.right, 12000, out.right.size()));
        if (decay == 0.0f)
        {
            EXPECT_LT (loudest, 7.0e-6f) << "seed " << seed;
        }
        else
        {
            EXPECT_GT (signalprobe::rms (out.left, 30000, 60000), 0.3) << "seed " << seed;
        }
    }
}

TEST (Drenchel, StagesAreAllpassForPositiveAndNegativeDecay)
{
    // A low tone burst keeps its energy through the six stages (wet only, no rotation, no
    // wander), and the sign factor keeps negative gains allpass as well. (The line reads
    // rest a few hundredths of a sample off the integer, a mild loss near Nyquist only.)
    const double sr = 48000.0;
    const int burstStart = 24000, burstLength = 4800, length = 48000 * 6;
    StereoSignal input (static_cast<std::size_t> (length));
    for (int i = 0; i < burstLength; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979 * i / burstLength);
        input.left[static_cast<std::size_t> (burstStart + i)] = static_cast<float> (window * std::sin (2.0 * 3.14159265358979 * 300.0 * i / sr));
    }
    const double in = energy (input.left, 0, input.left.size());

    for (const float decay : { 70.0f, -70.0f, 95.0f })
    {
        DiffusionAlgorithm algorithm (static_cast<float> (sr));
        const auto out = run (algorithm, mapperRecord (100.0f, decay, 150.0f), input, 128);
        EXPECT_NEAR (energy (out.left, 0, out.left.size()) / in, 1.0, 0.03) << "decay " << decay;

        // Diffused: a share of the burst's energy comes out long after the burst and the
        // alignment time, more the higher the decay.
        const double late = energy (out.left, static_cast<std::size_t> (burstStart + burstLength + 7200 + 4800), out.left.size()) / in;
        EXPECT_GT (late, std::abs (decay) > 90.0f ? 0.1 : 0.005) << "decay " << decay;
        EXPECT_EQ (signalprobe::maxAbs (out.right, 0, out.right.size()), 0.0f) << "no rotation: channels stay apart";
    }
}

TEST (Drenchel, NetworkDelayIsCountedAgainstTheAlignmentSoEchoesKeepTheirTime)
{
    // With a small decay the main arrival passes every line once; it must land at the
    // alignment time (the estimate is counted in whole samples, one per stage apart).
    struct Row
    {
        float alignMs;
        bool shrinks;
    };
    for (const Row row : { Row { 150.0f, false }, Row { 60.0f, true }, Row { 20.0f, true } })
    {
        DiffusionAlgorithm algorithm (48000.0f);
        const auto p = mapperRecord (100.0f, 10.0f, row.alignMs);
        const int preRoll = 48000;
        StereoSignal input (static_cast<std::size_t> (preRoll + 24000));
        input.left[static_cast<std::size_t> (preRoll)] = 1.0f;
        const auto out = run (algorithm, p, input, 128);

        const auto expected = static_cast<int> (row.alignMs * 48.0f);
        const auto peak = static_cast<int> (peakIndex (out.left, static_cast<std::size_t> (preRoll)));
        EXPECT_NEAR (peak - preRoll, expected, 8) << "align " << row.alignMs;
        // 0.99^6 of the impulse, smeared a little by the reads a hair off the integer.
        EXPECT_GT (std::abs (out.left[static_cast<std::size_t> (peak)]), 0.5f) << "align " << row.alignMs;

        const float factor = algorithm.getStage (0).getSizeFactor();
        if (row.shrinks)
        {
            EXPECT_LT (factor, 0.5f) << "align " << row.alignMs;
            EXPECT_LE (std::max (algorithm.getNetworkDelayMs (0), algorithm.getNetworkDelayMs (1)), row.alignMs);
        }
        else
        {
            EXPECT_EQ (factor, 0.5f) << "align " << row.alignMs;
        }
        for (int s = 1; s < 6; ++s)
            EXPECT_EQ (algorithm.getStage (s).getSizeFactor(), factor) << "all stages shrink alike";
    }

    DiffusionAlgorithm zero (48000.0f);
    (void) run (zero, mapperRecord (100.0f, 10.0f, 0.0f), StereoSignal (128), 128);
    for (int s = 0; s < 6; ++s)
    {
        EXPECT_EQ (zero.getStage (s).getSizeFactor(), 0.0f);
        EXPECT_EQ (zero.getStage (s).getLineTarget (0), 0);
        EXPECT_EQ (zero.getStage (s).getPreDelayTarget (1), 0);
    }
}

TEST (Drenchel, ScatterTakesEffectOnlyAtTheNextTick)
{
    DiffusionAlgorithm algorithm (48000.0f);
    auto p = mapperRecord (100.0f, 80.0f, 150.0f);
    p.scatter = 60.05f;

    StereoSignal input (48000);
    for (std::size_t i = 0; i < input.left.size(); i += 97)
        input.left[i] = 1.0f; // left only

    // Without a tick the matrices stay the identity: the channels never mix.
    auto out = run (algorithm, p, input, 128);
    EXPECT_EQ (signalprobe::maxAbs (out.right, 0, out.right.size()), 0.0f);

    Parameters unused;
    vlx::Drenchel::DspMeters meters;
    algorithm.onTick (unused, meters);
    out = run (algorithm, p, input, 128);
    EXPECT_GT (signalprobe::rms (out.right, 9600, out.right.size()), 0.05);

    const double angle = 60.05 * 3.14159265358979323846 / 100.0;
    const auto m = algorithm.getStage (3).getActiveMatrix();
    EXPECT_FLOAT_EQ (m.m00, static_cast<float> (std::cos (angle)));
    EXPECT_FLOAT_EQ (m.m01, static_cast<float> (std::sin (angle)));
    EXPECT_FLOAT_EQ (m.m10, -static_cast<float> (std::sin (angle)));
    EXPECT_FLOAT_EQ (m.m11, static_cast<float> (std::cos (angle)));
}

TEST (Drenchel, TicksOnAnotherThreadNeverTearTheMatrixTheAudioThreadReads)
{
    DiffusionAlgorithm algorithm (48000.0f);
    std::atomic<bool> running { true };
    std::atomic<int> ticks { 0 };
    std::thread ticker ([&] {
        Parameters unused;
        vlx::Drenchel::DspMeters meters;
        while (running.load())
        {
            algorithm.onTick (unused, meters);
            ticks.fetch_add (1);
        }
    });

    // A loaded machine may not schedule the ticker between two blocks: after each change of
    // the setting, wait (bounded, only against a hang) until it has published twice.
    const auto waitForTicks = [&ticks] {
        const auto target = ticks.load() + 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (ticks.load() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    };

    std::vector<Frame> in (128, Frame (0.1f, -0.1f)), out (128);
    const Frame* ins[] = { in.data() };
    Frame* outs[] = { out.data() };
    vlx::Drenchel::DspMeters meters;
    auto p = mapperRecord (100.0f, 60.0f, 150.0f);
    int torn = 0, changes = 0;
    float previous = 1.0f;
    for (int block = 0; block < 4000; ++block)
    {
        p.scatter = (block / 10) % 2 == 0 ? 60.05f : 25.0f;
        algorithm.process (p, meters, 128, ins, outs, nullptr, false);
        if (block % 10 == 0)
            waitForTicks();
        for (int s = 0; s < 6; ++s)
        {
            // A whole matrix is a rotation by one of the angles ever published (or the identity).
            const auto m = algorithm.getStage (s).getActiveMatrix();
            const bool rotation = m.m00 == m.m11 && m.m01 == -m.m10 && std::abs (m.m00 * m.m00 + m.m01 * m.m01 - 1.0f) < 1.0e-6f;
            const bool known = m.m01 == 0.0f || std::abs (m.m01 - std::sin (0.6005f * 3.14159265f)) < 1.0e-6f
                               || std::abs (m.m01 - std::sin (0.25f * 3.14159265f)) < 1.0e-6f;
            torn += rotation && known ? 0 : 1;
            if (s == 0 && m.m01 != previous)
            {
                ++changes;
                previous = m.m01;
            }
        }
    }
    running.store (false);
    ticker.join();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (changes, 10) << "the audio thread saw the published matrices";
}

TEST (Drenchel, ResetSilencesWetAndDryAtOnce)
{
    DiffusionAlgorithm algorithm (48000.0f);
    const auto p = mapperRecord (50.0f, 95.0f, 100.0f);
    StereoSignal noise (48000);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (std::size_t i = 0; i < noise.left.size(); ++i)
        noise.left[i] = noise.right[i] = dist (rng);
    (void) run (algorithm, p, noise, 128);

    std::vector<Frame> in (128, Frame::Zero()), out (128);
    const Frame* ins[] = { in.data() };
    Frame* outs[] = { out.data() };
    vlx::Drenchel::DspMeters meters;
    float loudest = 0.0f;
    int violations = -1;
    {
        NoAllocationScope scope;
        algorithm.reset();
        for (int b = 0; b < 375; ++b) // one second of silence
        {
            algorithm.process (p, meters, 128, ins, outs, nullptr, false);
            for (const auto& f : out)
                loudest = std::max (loudest, f.abs().maxCoeff());
        }
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
    EXPECT_EQ (loudest, 0.0f) << "seed 5: nothing from before the reset may sound";
}

TEST (Drenchel, NonFiniteRecordAndInputNeverReachTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (int field = 0; field < 8; ++field)
    {
        auto p = mapperRecord (60.0f, 95.0f, 100.0f);
        float* targets[] = { &p.mix, &p.decay, &p.size, &p.alignDelayMs, &p.lineLeftMs[2], &p.stagePreDelayRightMs[4], &p.decayCurve, &p.modulation };
        *targets[field] = field % 2 == 0 ? nan : inf;
        if (field == 7)
            p.decayCurve = -100.0f; // a negative curve would lift the gains above 1

        DiffusionAlgorithm algorithm (48000.0f);
        auto input = signalprobe::sine (330.0, 48000.0, 96000);
        input[1000] = nan;
        input[2000] = -inf;
        StereoSignal stereo (input.size());
        stereo.left = stereo.right = input;
        const auto out = run (algorithm, p, stereo, 128);
        bool finite = true;
        float loudest = 0.0f;
        for (std::size_t i = 0; i < out.left.size(); ++i)
        {
            finite = finite && std::isfinite (out.left[i]) && std::isfinite (out.right[i]);
            loudest = std::max (loudest, std::abs (out.left[i]));
        }
        EXPECT_TRUE (finite) << "field " << field;
        EXPECT_LT (loudest, 20.0f) << "field " << field << ": bounded";
    }
}

TEST (Drenchel, EffectBuildsPerRateAndNeverInsertsOnLookup)
{
    auto mapper = std::make_shared<Mapper>();
    DiffusionEffect effect ("Decay", mapper);
    EXPECT_EQ (effect.getName(), "Decay");
    EXPECT_EQ (DiffusionEffect ("", mapper).getName(), "Drenchel");
    EXPECT_EQ (effect.getTailSamples (48000.0f), 7200);
    EXPECT_EQ (effect.getTailSamples (44100.0f), 6615);

    effect.prepareImpl ({ 44100.0f, 48000.0f }, 128, false, 48000.0f);
    int violations = -1;
    vlx::Drenchel::EffectBase<float, 2, 1, 6, 2>::Algorithm *at48 = nullptr, *at96 = nullptr;
    {
        NoAllocationScope scope;
        at48 = effect.getAlgorithm (48000.9f);
        at96 = effect.getAlgorithm (96000.0f);
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
    ASSERT_NE (at48, nullptr);
    EXPECT_EQ (static_cast<DiffusionAlgorithm*> (at48)->getSampleRate(), 48000.0f);
    EXPECT_EQ (at96, nullptr);
    EXPECT_NE (effect.findAlgorithm (44100.0f), nullptr);

    effect.releaseImpl();
    EXPECT_EQ (effect.getAlgorithm (48000.0f), nullptr);
}

TEST (Drenchel, ThroughTheGraphMixZeroDelaysByTheAlignmentForEveryBlockPattern)
{
    for (const auto& pattern : graphharness::blockPatterns())
    {
        auto mapper = std::make_shared<Mapper>();
        mapper->next = mapperRecord (0.0f, 95.0f, 40.0f);
        graphharness::Graph graph;
        DiffusionEffect decay ("Decay", mapper);
        graphharness::Graph::connect (graph.mainInput, 0, decay, 0);
        graphharness::Graph::connect (decay, 0, graph.outputNode, 0);
        ASSERT_TRUE (graph.prepare (48000.0f));

        const int preRoll = 9600, expected = 1920;
        graphharness::Stereo buffer (static_cast<std::size_t> (preRoll + expected + 500));
        buffer.left[static_cast<std::size_t> (preRoll)] = 1.0f;
        buffer.right[static_cast<std::size_t> (preRoll)] = 0.5f;

        int violations = -1;
        {
            NoAllocationScope scope;
            graphharness::runBlocks (graph, buffer, pattern.sizes, 48000);
            violations = scope.violations();
        }
        EXPECT_EQ (violations, 0) << pattern.name;
        EXPECT_EQ (static_cast<int> (peakIndex (buffer.left)) - preRoll, expected) << pattern.name;
        EXPECT_NEAR (buffer.right[static_cast<std::size_t> (preRoll + expected)], 0.5f, 1.0e-5f) << pattern.name;
        graph.release();
    }
}
