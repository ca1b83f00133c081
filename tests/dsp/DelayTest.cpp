#include "dsp/Delay.h"

#include "AlgorithmRunner.h"
#include "dsp/GraphHarness.h"
#include "SignalProbe.h"
#include "support/NoAllocationScope.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
using DelayAlgorithm = vlx::Delay::Algorithm<float, 2, 1>;
using DelayEffect = vlx::Delay::Effect<float, 2, 1>;
using Parameters = vlx::Delay::DspParameters<float, 2, 1>;
using Frame = DelayAlgorithm::Frame;
using Mapper = graphharness::CopyMapper<vlx::Delay::ProcessorParameters<float, 2, 1>, Parameters>;

enum class Behaviour
{
    standard,
    pitchWarp,
    granular,
    pingPong
};

const char* nameOf (Behaviour b)
{
    switch (b)
    {
        case Behaviour::standard: return "standard";
        case Behaviour::pitchWarp: return "pitch warp";
        case Behaviour::granular: return "granular";
        case Behaviour::pingPong: return "ping pong";
    }
    return "?";
}

// The record as the echo mappers fill it for each behaviour, times in ms, no modulation.
Parameters recordFor (Behaviour b, float timeMs)
{
    Parameters p;
    p.timeMs[0] = p.timeMs[1] = timeMs;
    p.useMilliseconds = 1;
    p.modRate = 1.0f;
    p.grainSize = 100.0f;
    switch (b)
    {
        case Behaviour::standard: p.delayType = 5; p.modRangeMs = 10.0f; p.invertLeftModulation = true; break;
        case Behaviour::pitchWarp: p.delayType = 4; p.slew = true; p.modRangeMs = 100.0f; break;
        case Behaviour::granular: p.delayType = 0; p.modRangeMs = 100000.0f; p.invertLeftModulation = true; break;
        case Behaviour::pingPong: p.delayType = 5; p.modRangeMs = 10.0f; break;
    }
    return p;
}

using StereoSignal = algorithmrunner::Stereo;

// Hands the algorithm a host position, which the shared runner does not carry.
struct WithPosition
{
    DelayAlgorithm& algorithm;
    juce::AudioPlayHead::PositionInfo* position;

    void process (const Parameters& p, vlx::Delay::DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void*, bool snap)
    {
        algorithm.process (p, meters, numFrames, inputs, outputs, position, snap);
    }
};

// Block by block, snapping on the first block as after an Algorithm swap; `edit` may change
// the record before a block (given the block's first frame).
StereoSignal run (DelayAlgorithm& algorithm, Parameters& p, const StereoSignal& input, int blockSize,
                  juce::AudioPlayHead::PositionInfo* position = nullptr,
                  const std::function<void (int, Parameters&)>& edit = {})
{
    WithPosition withPosition { algorithm, position };
    vlx::Delay::DspMeters meters;
    return algorithmrunner::run (withPosition, p, meters, input, true, blockSize, edit);
}

StereoSignal impulseAfter (int preRoll, int tail)
{
    StereoSignal s (static_cast<std::size_t> (preRoll + tail));
    s.left[static_cast<std::size_t> (preRoll)] = s.right[static_cast<std::size_t> (preRoll)] = 1.0f;
    return s;
}

std::size_t peakIndex (const std::vector<float>& x)
{
    std::size_t peak = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[peak]))
            peak = i;
    return peak;
}

bool allFinite (const StereoSignal& s)
{
    for (std::size_t i = 0; i < s.left.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}

// Offset of the read position behind the write, from a ramp input: y(n) = n - offset(n).
std::vector<float> offsets (const std::vector<float>& out, std::size_t begin, std::size_t end)
{
    std::vector<float> o;
    for (std::size_t n = begin; n < end; ++n)
        o.push_back (static_cast<float> (n) - out[n]);
    return o;
}

StereoSignal ramp (std::size_t n)
{
    StereoSignal s (n);
    for (std::size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = static_cast<float> (i);
    return s;
}
} // namespace

TEST (DelayEffect, EchoLandsExactlyAtTheSetTimeInMillisecondsAndBeats)
{
    struct Time
    {
        const char* name;
        bool milliseconds;
        float value;
        double bpm; // 0: no tempo in the position
        double expectedMs;
    };
    const Time times[] = {
        { "250 ms", true, 250.0f, 0.0, 250.0 },
        { "1/2 beat at 125 bpm", false, 0.5f, 125.0, 240.0 },
        { "1 beat at 100 bpm", false, 1.0f, 100.0, 600.0 },
        { "1/2 beat, no tempo", false, 0.5f, 0.0, 250.0 },
    };
    const int blockSizes[] = { 1, 7, 100, 128, 513 };
    int row = 0;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto behaviour : { Behaviour::standard, Behaviour::pitchWarp, Behaviour::granular, Behaviour::pingPong })
            for (const auto& time : times)
            {
                const int blockSize = blockSizes[row++ % 5];
                const std::string label = std::string (nameOf (behaviour)) + ", " + time.name + ", " + std::to_string (static_cast<int> (rate))
                                          + " Hz, blocks of " + std::to_string (blockSize);

                DelayAlgorithm algorithm (static_cast<float> (rate));
                auto p = recordFor (behaviour, time.value);
                p.useMilliseconds = time.milliseconds ? 1 : 0;
                p.beats[0] = p.beats[1] = time.value;
                juce::AudioPlayHead::PositionInfo position;
                if (time.bpm > 0.0)
                    position.setBpm (time.bpm);

                // Past the guard (echo time + 0.1 s) and its 75 ms fade before the impulse.
                const auto expected = static_cast<int> (std::lround (time.expectedMs * rate / 1000.0));
                const int preRoll = expected + static_cast<int> (0.6 * rate);
                const auto out = run (algorithm, p, impulseAfter (preRoll, expected + 2000), blockSize, &position);

                for (const auto* channel : { &out.left, &out.right })
                {
                    const auto peak = peakIndex (*channel);
                    EXPECT_EQ (static_cast<int> (peak) - preRoll, expected) << label;
                    EXPECT_NEAR ((*channel)[peak], 1.0f, 1.0e-5f) << label;
                    float elsewhere = 0.0f;
                    for (std::size_t i = 0; i < channel->size(); ++i)
                        if (i != peak)
                            elsewhere = std::max (elsewhere, std::abs ((*channel)[i]));
                    EXPECT_LT (elsewhere, 1.0e-5f) << label;
                }
            }
}

TEST (DelayEffect, UnusableHostTempoFallsBackTo120Bpm)
{
    struct Row
    {
        const char* name;
        bool present;
        double bpm;
    };
    const Row rows[] = {
        { "no position", false, 0.0 },
        { "zero", true, 0.0 },
        { "negative", true, -90.0 },
        { "infinite", true, std::numeric_limits<double>::infinity() },
        { "NaN", true, std::numeric_limits<double>::quiet_NaN() },
        { "beyond float", true, 1.0e300 },
    };
    for (const auto& row : rows)
        for (const auto behaviour : { Behaviour::standard, Behaviour::pitchWarp, Behaviour::granular })
        {
            DelayAlgorithm algorithm (48000.0f);
            auto p = recordFor (behaviour, 0.0f);
            p.useMilliseconds = 0;
            p.beats[0] = p.beats[1] = 0.5f; // 250 ms at 120 bpm
            juce::AudioPlayHead::PositionInfo position;
            position.setBpm (row.bpm);

            const int preRoll = 48000;
            const auto out = run (algorithm, p, impulseAfter (preRoll, 14000), 64, row.present ? &position : nullptr);
            ASSERT_TRUE (allFinite (out)) << row.name << ", " << nameOf (behaviour);
            EXPECT_EQ (static_cast<int> (peakIndex (out.left)) - preRoll, 12000) << row.name << ", " << nameOf (behaviour);
            EXPECT_NEAR (algorithm.getLine (0).getTargetDelay(), 12000.0f, 1.0e-3f) << row.name;
        }
}

TEST (DelayEffect, NonFiniteRecordValuesAndInputNeverReachTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        void (*spoil) (Parameters&);
    };
    const Row rows[] = {
        { "time NaN", [] (Parameters& p) { p.timeMs[0] = std::numeric_limits<float>::quiet_NaN(); } },
        { "time +inf", [] (Parameters& p) { p.timeMs[1] = std::numeric_limits<float>::infinity(); } },
        { "time -inf", [] (Parameters& p) { p.timeMs[0] = -std::numeric_limits<float>::infinity(); } },
        { "beats inf", [] (Parameters& p) { p.useMilliseconds = 0; p.beats[0] = std::numeric_limits<float>::infinity(); } },
        { "modulation NaN", [] (Parameters& p) { p.modAmount = std::numeric_limits<float>::quiet_NaN(); p.grainSpray = p.modAmount; } },
        { "rate and range NaN", [] (Parameters& p) { p.modRate = p.modRangeMs = std::numeric_limits<float>::quiet_NaN(); } },
        { "grain size NaN", [] (Parameters& p) { p.grainSize = std::numeric_limits<float>::quiet_NaN(); } },
        { "callback NaN", [] (Parameters& p) { p.delayCallback = [] (Frame, float) { return Frame::Constant (std::numeric_limits<float>::quiet_NaN()); }; } },
    };
    for (const auto& row : rows)
        for (const auto behaviour : { Behaviour::standard, Behaviour::pitchWarp, Behaviour::granular, Behaviour::pingPong })
        {
            DelayAlgorithm algorithm (48000.0f);
            auto p = recordFor (behaviour, 20.0f);
            p.modAmount = 100.0f;
            p.grainSpray = 100.0f;
            row.spoil (p);

            auto input = signalprobe::sine (440.0, 48000.0, 24000);
            input[100] = nan;
            input[200] = inf;
            StereoSignal stereo (input.size());
            stereo.left = stereo.right = input;
            const auto out = run (algorithm, p, stereo, 128);
            EXPECT_TRUE (allFinite (out)) << row.name << ", " << nameOf (behaviour);
        }
}

TEST (DelayEffect, LatencyIsTakenOffPerRateAndAnAbsentRateNeverInserts)
{
    DelayEffect effect ("Repeat Echo", std::make_shared<Mapper>());
    EXPECT_EQ (effect.getName(), "Repeat Echo");
    EXPECT_EQ (DelayEffect ("", std::make_shared<Mapper>()).getName(), "Delay");
    EXPECT_EQ (effect.getAlgorithm (48000.0f), nullptr) << "nothing before prepare";

    effect.prepareImpl ({ 48000.0f }, 128, false, 48000.0f);
    effect.latencySamples[48000] = 128;

    int violations = -1;
    float latency48 = 0.0f, latency44 = -1.0f;
    DelayAlgorithm* first = nullptr;
    vlx::AudioEffect<float, Parameters, vlx::Delay::DspMeters, 2, 1>::Algorithm* second = nullptr;
    {
        NoAllocationScope scope;
        first = static_cast<DelayAlgorithm*> (effect.getAlgorithm (48000.5f));
        latency48 = first->getLatencyMs();
        second = effect.getAlgorithm (44100.0f);
        latency44 = first->getLatencyMs();
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
    EXPECT_EQ (first, second) << "one algorithm answers for every rate";
    EXPECT_FLOAT_EQ (latency48, 128.0f * 1000.0f / 48000.0f);
    EXPECT_EQ (latency44, 0.0f);
    EXPECT_EQ (effect.latencySamples.size(), 1u);

    // With the default callback the echo comes 128 samples early, so the loop keeps the time.
    auto p = recordFor (Behaviour::standard, 250.0f);
    Parameters withDefault = p;
    withDefault.delayCallback = [] (Frame echoMs, float latencyMs) { return Frame (echoMs - latencyMs); };
    (void) effect.getAlgorithm (48000.0f);
    const auto out = run (*first, withDefault, impulseAfter (48000, 14000), 128);
    EXPECT_EQ (static_cast<int> (peakIndex (out.left)) - 48000, 12000 - 128);

    // A latency beyond the echo time: the line falls to the smallest delay, 1 ms in mode 5.
    auto shortEcho = withDefault;
    shortEcho.timeMs[0] = shortEcho.timeMs[1] = 1.0f;
    DelayAlgorithm fresh (48000.0f);
    fresh.setLatencyMs (10.0f);
    (void) run (fresh, shortEcho, StereoSignal (128), 128);
    EXPECT_FLOAT_EQ (fresh.getLine (0).getTargetDelay(), 48.0f);

    effect.releaseImpl();
    EXPECT_EQ (effect.getAlgorithm (48000.0f), nullptr);
}

TEST (DelayEffect, PitchWarpGlidesWithAPitchShiftWhileStandardCrossfades)
{
    // 1000 ms to 100 ms: in pitch warp the delay shrinks by 2 samples per sample, so the
    // read point runs at 3 times the input speed for 21600 samples and a 250 Hz tone comes
    // out at 750 Hz; standard changes by a crossfade and keeps 250 Hz.
    const double sr = 48000.0, tone = 250.0;
    const int change = 96000;
    StereoSignal input (static_cast<std::size_t> (change + 30000));
    input.left = input.right = signalprobe::sine (tone, sr, static_cast<int> (input.left.size()));

    for (const auto behaviour : { Behaviour::pitchWarp, Behaviour::standard })
    {
        DelayAlgorithm algorithm (static_cast<float> (sr));
        auto p = recordFor (behaviour, 1000.0f);
        const auto out = run (algorithm, p, input, 128, nullptr, [&] (int pos, Parameters& q) {
            if (pos >= change)
                q.timeMs[0] = q.timeMs[1] = 100.0f;
        });

        // After five time constants of the 5 Hz position smoother, until the glide ends.
        const auto begin = static_cast<std::size_t> (change + 8000), end = static_cast<std::size_t> (change + 21500);
        const double shifted = signalprobe::measureTone (out.left, 3.0 * tone, sr, begin, end).amplitude;
        const double original = signalprobe::measureTone (out.left, tone, sr, begin, end).amplitude;
        if (behaviour == Behaviour::pitchWarp)
        {
            EXPECT_GT (shifted, 0.9) << nameOf (behaviour);
            EXPECT_LT (original, 0.05) << nameOf (behaviour);
        }
        else
        {
            EXPECT_LT (shifted, 0.01) << nameOf (behaviour);
            EXPECT_GT (original, 0.99) << nameOf (behaviour);
        }
    }
}

TEST (DelayEffect, StandardCrossfadesOverTheGrainSizeKeptFromGranular)
{
    // Mode 5 crossfades a time change linearly over the last grain size: 100 ms after
    // construction, and what granular set last once switched back.
    struct Row
    {
        const char* name;
        float granularGrainMs; // 0: never granular
        int expectedFade;
    };
    for (const Row row : { Row { "fresh", 0.0f, 4800 }, Row { "after granular 40 ms", 40.0f, 1920 } })
    {
        DelayAlgorithm algorithm (48000.0f);
        const int change = 80000;
        auto p = recordFor (Behaviour::granular, 100.0f);
        p.grainSize = row.granularGrainMs;
        const auto input = ramp (static_cast<std::size_t> (change + 12000));
        const auto out = run (algorithm, p, input, 128, nullptr, [&] (int pos, Parameters& q) {
            const bool granularPhase = row.granularGrainMs > 0.0f && pos < 20000;
            q = recordFor (granularPhase ? Behaviour::granular : Behaviour::standard, pos < change ? 100.0f : 200.0f);
            q.grainSize = row.granularGrainMs;
        });

        const auto o = offsets (out.left, static_cast<std::size_t> (change), out.left.size());
        std::size_t start = 0;
        while (start < o.size() && o[start] < 4800.5f)
            ++start;
        std::size_t finish = start;
        while (finish < o.size() && o[finish] < 9599.5f)
            ++finish;
        EXPECT_LE (start, static_cast<std::size_t> (row.expectedFade + 2)) << row.name;
        EXPECT_NEAR (static_cast<double> (finish - start), row.expectedFade, 3.0) << row.name;
    }
}

TEST (DelayEffect, ModulationMovesTheLinesOppositeInStandardAndTogetherInPingPong)
{
    const double sr = 48000.0;
    const int length = 288000; // 6 s: more than one period of the 0.25 Hz LFO after 1 s
    for (const auto behaviour : { Behaviour::standard, Behaviour::pingPong })
    {
        DelayAlgorithm algorithm (static_cast<float> (sr));
        auto p = recordFor (behaviour, 50.0f);
        p.modAmount = 100.0f; // depth factor 1: the full 10 ms range
        p.modRate = 0.25f;
        const auto out = run (algorithm, p, ramp (static_cast<std::size_t> (length)), 128);

        const auto left = offsets (out.left, 48000, out.left.size());
        const auto right = offsets (out.right, 48000, out.right.size());
        const auto [lo, hi] = std::minmax_element (right.begin(), right.end());
        // 2400 samples +- 480 (10 ms); the 5 Hz position smoother rounds the corners by
        // about slope x tau x ln 2 = 11 samples.
        EXPECT_NEAR (*hi - 2400.0f, 469.0f, 6.0f) << nameOf (behaviour);
        EXPECT_NEAR (2400.0f - *lo, 469.0f, 6.0f) << nameOf (behaviour);

        double sumOfDeviations = 0.0, sumOfDifferences = 0.0;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            sumOfDeviations += std::abs ((left[i] - 2400.0f) + (right[i] - 2400.0f));
            sumOfDifferences += std::abs (left[i] - right[i]);
        }
        if (behaviour == Behaviour::standard)
        {
            EXPECT_LT (sumOfDeviations / static_cast<double> (left.size()), 0.5) << "mirror images";
        }
        else
        {
            EXPECT_LT (sumOfDifferences / static_cast<double> (left.size()), 1.0e-3) << "in step";
        }
    }
}

TEST (DelayEffect, GranularSprayScattersGrainStartsWithinTheSprayWindow)
{
    const std::uint32_t seed = 777;
    const double sr = 48000.0;
    const float timeMs = 100.0f; // 4800 samples
    std::vector<float> firstRun;
    for (const float spray : { 0.0f, 50.0f, 50.0f })
    {
        vlx::UniformRandom::ScopedSeed seeding (seed);
        DelayAlgorithm algorithm (static_cast<float> (sr));
        auto p = recordFor (Behaviour::granular, timeMs);
        p.grainSpray = spray;
        p.grainSize = 20.0f; // 960-sample grains
        const auto out = run (algorithm, p, ramp (192000), 128);
        const auto o = offsets (out.right, 96000, out.right.size());

        const auto [lo, hi] = std::minmax_element (o.begin(), o.end());
        if (spray == 0.0f)
        {
            EXPECT_NEAR (*lo, 4800.0f, 0.5f) << "seed " << seed;
            EXPECT_NEAR (*hi, 4800.0f, 0.5f) << "seed " << seed;
            continue;
        }
        // Grain starts within 4800 +- 2400 and spread over that window.
        EXPECT_GE (*lo, 2400.0f - 1.0f) << "seed " << seed;
        EXPECT_LE (*hi, 7200.0f + 1.0f) << "seed " << seed;
        EXPECT_LT (*lo, 3000.0f) << "seed " << seed;
        EXPECT_GT (*hi, 6600.0f) << "seed " << seed;

        if (firstRun.empty())
        {
            firstRun = out.right;
        }
        else
        {
            EXPECT_EQ (firstRun, out.right) << "same seed, same grains; seed " << seed;
        }
    }
}

TEST (DelayEffect, ResetSilencesEveryBehaviourAtOnceWithoutClearingTheLine)
{
    for (const auto behaviour : { Behaviour::standard, Behaviour::pitchWarp, Behaviour::granular, Behaviour::pingPong })
    {
        DelayAlgorithm algorithm (48000.0f);
        auto p = recordFor (behaviour, 50.0f);
        StereoSignal dc (48000);
        dc.left.assign (dc.left.size(), 1.0f);
        dc.right = dc.left;
        const auto before = run (algorithm, p, dc, 128);
        EXPECT_NEAR (before.left.back(), 1.0f, 1.0e-4f) << nameOf (behaviour);

        algorithm.reset();
        std::vector<Frame> in (128, Frame::Zero()), out (128);
        const Frame* ins[] = { in.data() };
        Frame* outs[] = { out.data() };
        vlx::Delay::DspMeters meters;
        float loudest = 0.0f;
        int violations = -1;
        {
            NoAllocationScope scope;
            for (int b = 0; b < 60; ++b) // 2400 + 4800 samples: the guard stays shut
            {
                algorithm.process (p, meters, 128, ins, outs, nullptr, false);
                for (const auto& f : out)
                    loudest = std::max (loudest, f.abs().maxCoeff());
            }
            violations = scope.violations();
        }
        EXPECT_EQ (violations, 0) << nameOf (behaviour);
        EXPECT_EQ (loudest, 0.0f) << nameOf (behaviour) << ": the old DC must not be heard";
    }
}

TEST (DelayEffect, ProcessingAllocatesNothingInAnyBehaviour)
{
    DelayAlgorithm algorithm (48000.0f);
    std::vector<Frame> in (128), out (128);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = Frame (std::sin (0.1f * static_cast<float> (i)), std::cos (0.1f * static_cast<float> (i)));
    const Frame* ins[] = { in.data() };
    Frame* outs[] = { out.data() };
    vlx::Delay::DspMeters meters;
    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (97.0);

    Parameters records[4];
    int k = 0;
    for (const auto behaviour : { Behaviour::standard, Behaviour::pitchWarp, Behaviour::granular, Behaviour::pingPong })
    {
        records[k] = recordFor (behaviour, 300.0f);
        records[k].modAmount = 60.0f;
        records[k].grainSpray = 40.0f;
        records[k].useMilliseconds = k % 2;
        records[k].beats[0] = records[k].beats[1] = 0.75f;
        records[k].delayCallback = [] (Frame echoMs, float latencyMs) { return Frame (echoMs - latencyMs); };
        ++k;
    }

    int violations = -1;
    {
        NoAllocationScope scope;
        for (int block = 0; block < 400; ++block)
            algorithm.process (records[(block / 100) % 4], meters, 128, ins, outs, &position, block % 100 == 0);
        algorithm.reset();
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}

TEST (DelayEffect, EchoTimeThroughTheGraphForEveryHostBlockPattern)
{
    for (const auto& pattern : graphharness::blockPatterns())
        for (const int rate : { 44100, 96000 })
        {
            auto mapper = std::make_shared<Mapper>();
            mapper->next = recordFor (Behaviour::standard, 250.0f);
            graphharness::Graph graph;
            DelayEffect echo ("First Echo", mapper);
            graphharness::Graph::connect (graph.mainInput, 0, echo, 0);
            graphharness::Graph::connect (echo, 0, graph.outputNode, 0);
            ASSERT_TRUE (graph.prepare (static_cast<float> (rate)));
            echo.latencySamples[rate] = 0;

            const int expected = rate / 4;
            const int preRoll = rate; // past the guard, the fade and the node's fade-in
            graphharness::Stereo buffer (static_cast<std::size_t> (preRoll + expected + 1000));
            buffer.left[static_cast<std::size_t> (preRoll)] = 1.0f;
            buffer.right[static_cast<std::size_t> (preRoll)] = -1.0f;

            int violations = -1;
            {
                NoAllocationScope scope;
                graphharness::runBlocks (graph, buffer, pattern.sizes, rate);
                violations = scope.violations();
            }
            EXPECT_EQ (violations, 0) << pattern.name;

            EXPECT_EQ (static_cast<int> (peakIndex (buffer.left)) - preRoll, expected) << pattern.name << " at " << rate;
            EXPECT_NEAR (buffer.left[static_cast<std::size_t> (preRoll + expected)], 1.0f, 1.0e-5f) << pattern.name;
            EXPECT_NEAR (buffer.right[static_cast<std::size_t> (preRoll + expected)], -1.0f, 1.0e-5f) << pattern.name;
            graph.release();
        }
}

// Fingerprints (64-bit FNV-1a of every output bit) of the stereo echo over four seconds of
// different noise per channel with non-finite bursts, per behaviour and host block size,
// with the time, modulation and spray moved along the way. The values were recorded from the
// plain per-sample form of the echo; the stereo runs must reproduce it bit for bit. After a
// deliberate change of sound, the failure messages give the new values to paste in.
TEST (DelayEffect, OutputKeepsItsRecordedFingerprintPerBehaviourAndBlockSize)
{
    struct Case
    {
        Behaviour behaviour;
        int blockSize;
        std::uint64_t fingerprint;
    };
    const Case cases[] = {
        { Behaviour::standard, 1, 0x8752f1dda8b97163ull },   { Behaviour::standard, 32, 0x80310f1230ecfdf1ull },
        { Behaviour::standard, 512, 0x508c535d06c04737ull }, { Behaviour::pingPong, 128, 0xdb3b9fb225c63babull },
        { Behaviour::pitchWarp, 32, 0x131475a72af7bd81ull }, { Behaviour::granular, 512, 0xe1640a40ed0d21b1ull },
    };
    constexpr float sr = 48000.0f;
    constexpr int length = 4 * 48000;

    std::vector<Frame> in (length), out (length);
    std::uint32_t state = 99u; // fixed xorshift seed
    const auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (state >> 8) / 16777216.0f - 0.5f;
    };
    for (auto& frame : in)
        frame = Frame (noise(), 0.5f * noise());
    for (int i = 60000; i < 60040; ++i)
        in[(size_t) i] (i % 2) = i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();

    for (const auto& c : cases)
    {
        const vlx::UniformRandom::ScopedSeed seed (7u); // the granular scatter's source
        DelayAlgorithm algorithm (sr);
        Parameters p = recordFor (c.behaviour, 300.0f);
        p.timeMs[1] = 237.3f;
        p.modAmount = 60.0f;
        p.modRate = 3.0f;
        p.grainSpray = 40.0f;
        p.delayCallback = [] (Frame echoMs, float latencyMs) { return Frame (echoMs - latencyMs); };
        vlx::Delay::DspMeters meters;

        std::uint64_t hash = 1469598103934665603ull;
        for (int start = 0; start < length; start += c.blockSize)
        {
            const int n = std::min (c.blockSize, length - start);
            if (start >= 90000 && start - c.blockSize < 90000)
            {
                p.timeMs[0] = 120.7f;
                p.modAmount = 0.0f;
            }
            if (start >= 130000 && start - c.blockSize < 130000)
            {
                p.modAmount = 90.0f;
                p.grainSpray = 10.0f;
            }
            const Frame* ins[] = { in.data() + start };
            Frame* outs[] = { out.data() + start };
            algorithm.process (p, meters, n, ins, outs, nullptr, start == 0);
        }
        for (const auto& frame : out)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                std::uint32_t bits;
                const float x = frame (ch);
                std::memcpy (&bits, &x, sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }
        }
        EXPECT_EQ (hash, c.fingerprint) << nameOf (c.behaviour) << ", block " << c.blockSize << ": 0x" << std::hex << hash;
    }
}
