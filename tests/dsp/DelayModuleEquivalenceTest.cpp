// The delay line module against its slow reference form (tests/dsp/reference): every read
// mode, with and without modulation, time jumps, slews and resets, must give the same
// samples bit for bit.
#include "reference/DelayModuleReference.h"

#include "dsp/DelayLanes.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// What drives the module in these tests: noise in [-0.5, 0.5) drawn from `random`, and a
// chorus sine at `chorusHz` (silence at 0 Hz).
struct DrivingSignals
{
    std::vector<float> input, chorus;
};

DrivingSignals drivingSignals (int length, juce::Random& random, float chorusHz, double sr)
{
    DrivingSignals d { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (int i = 0; i < length; ++i)
    {
        d.input[(size_t) i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
        d.chorus[(size_t) i] = chorusHz > 0.0f ? std::sin (6.2831853f * chorusHz * (float) i / (float) sr) : 0.0f;
    }
    return d;
}

// The crossfading read at a fixed grain size and modulation depth, with the position
// smoother's slew off, set to one delay time: the same calls on the module and the reference.
template <typename Module>
void setCrossfading (Module& m, float grainMs, float modulationMs, float delayMs)
{
    m.setDelayType (5.0f);
    m.setGrainSize (grainMs);
    m.setModAmount (modulationMs);
    m.setSlewRate (0.0f);
    m.setDelayAmount (delayMs);
}
} // namespace

TEST (DelayModuleEquivalence, EveryReadModeMatchesTheReferenceExactly)
{
    struct Case
    {
        const char* name;
        float type, slew, modulationMs, chorusHz, grainMs;
        bool jumps;
    };
    const Case cases[] = {
        { "standard steady", 5, 0, 10, 0, 100, false },
        { "standard modulated, jumping", 5, 0, 10, 0.7f, 100, true },
        { "standard short crossfade", 5, 0, 4, 3.0f, 3, true },
        { "pitch warp gliding", 4, 0.5f, 100, 0.4f, 100, true },
        { "pitch warp steady", 4, 0.5f, 100, 0, 100, false },
        { "granular", 0, 0, 100, 0, 50, true },
    };
    constexpr double sr = 48000.0;
    for (const auto& c : cases)
    {
        vlx::DelayModuleDSP<1> optimised (sr);
        reference::DelayModuleDSP<1> slow (sr);
        const auto configure = [&] (auto& m, float ms) {
            m.setDelayType (c.type);
            m.setGrainSize (c.grainMs);
            m.setModAmount (c.modulationMs);
            m.setSlewRate (c.slew);
            m.setDelayAmount (ms);
        };
        configure (optimised, 250.0f);
        configure (slow, 250.0f);
        optimised.snapDelay();
        slow.snapDelay();

        juce::Random random (11);
        double maxDifference = 0.0;
        for (int i = 0; i < 4 * 48000; ++i)
        {
            if (c.jumps && i % 30000 == 0 && i > 0)
            {
                const float ms = 40.0f + 400.0f * random.nextFloat();
                configure (optimised, ms);
                configure (slow, ms);
            }
            if (i == 100000)
            {
                optimised.resetLine();
                slow.resetLine();
            }
            const float x = 0.5f * (2.0f * random.nextFloat() - 1.0f);
            const float chorus = c.chorusHz > 0.0f ? std::sin (6.2831853f * c.chorusHz * (float) i / (float) sr) : 0.0f;
            const float a = optimised.processSample (x, chorus);
            const float b = slow.processSample (x, chorus);
            maxDifference = std::max (maxDifference, (double) std::abs (a - b));
        }
        EXPECT_EQ (maxDifference, 0.0) << c.name;
    }
}

// The run form (what the stereo echo calls) against the reference sample by sample, over odd
// and whole-chunk block sizes, with the settings moved between blocks: time jumps, modulation
// depth, mode switches and a line reset, so the settled fast loops are entered and left.
TEST (DelayModuleEquivalence, RunFormMatchesTheReferenceAcrossBlockSizesAndMovingSettings)
{
    struct Case
    {
        const char* name;
        float type, slew, modulationMs, chorusHz, grainMs;
        bool jumps, switchesModes;
    };
    const Case cases[] = {
        { "standard steady, jumping", 5, 0, 10, 0, 100, true, false },
        { "standard modulated, jumping", 5, 0, 10, 0.7f, 100, true, false },
        { "standard short crossfade", 5, 0, 4, 3.0f, 3, true, false },
        { "modes switching", 5, 0.5f, 20, 0.4f, 50, true, true },
    };
    constexpr double sr = 48000.0;
    constexpr int length = 3 * 48000;
    for (const int blockSize : { 1, 7, 128, 1000 })
    {
        for (const auto& c : cases)
        {
            vlx::DelayModuleDSP<1> optimised (sr);
            reference::DelayModuleDSP<1> slow (sr);
            const auto configure = [&] (auto& m, float type, float ms, float modulationMs) {
                m.setDelayType (type);
                m.setGrainSize (c.grainMs);
                m.setModAmount (modulationMs);
                m.setSlewRate (c.slew);
                m.setDelayAmount (ms);
            };
            configure (optimised, c.type, 250.0f, c.modulationMs);
            configure (slow, c.type, 250.0f, c.modulationMs);
            optimised.snapDelay();
            slow.snapDelay();

            juce::Random random (23);
            auto signals = drivingSignals (length, random, c.chorusHz, sr);
            auto& input = signals.input;
            auto& chorus = signals.chorus;
            std::vector<float> fast (length);

            const float modes[] = { 5, 4, 0, 5 };
            int nextEdit = 17001, edits = 0;
            int mismatches = 0;
            for (int start = 0; start < length; start += blockSize)
            {
                const int n = std::min (blockSize, length - start);
                if (start >= nextEdit)
                {
                    ++edits;
                    nextEdit += 17001;
                    if (edits == 5)
                    {
                        optimised.resetLine();
                        slow.resetLine();
                    }
                    else if (c.jumps)
                    {
                        const float type = c.switchesModes ? modes[edits % 4] : c.type;
                        const float ms = 1.0f + 400.0f * random.nextFloat();
                        const float depth = (edits % 3) * c.modulationMs;
                        configure (optimised, type, ms, depth);
                        configure (slow, type, ms, depth);
                    }
                }
                optimised.processRun (input.data() + start, chorus.data() + start, fast.data() + start, n);
                for (int i = start; i < start + n; ++i)
                {
                    const float b = slow.processSample (input[(size_t) i], chorus[(size_t) i]);
                    mismatches += fast[(size_t) i] == b ? 0 : 1;
                }
            }
            EXPECT_EQ (mismatches, 0) << c.name << ", block " << blockSize;
        }
    }
}

// The run form of the weights against one set at a time, on and near the taps (where the
// single form takes its other branch) and across the fraction range.
TEST (DelayModuleEquivalence, WeightsOfARunMatchOneSetAtATime)
{
    std::vector<float> fractions { 0.0f, 1.0e-7f, 3.0e-5f, 3.3e-5f, 0.25f, 0.5f, 0.9999f, 1.0f - 3.0e-5f, 1.0f - 1.0e-7f };
    juce::Random random (5);
    while (fractions.size() < 128)
        fractions.push_back (random.nextFloat());

    const int n = (int) fractions.size();
    std::vector<float> w0 (fractions.size()), w1 (w0), w2 (w0), w3 (w0), inverseSum (w0);
    vlx::interpolationWeightsRun (fractions.data(), n, w0.data(), w1.data(), w2.data(), w3.data(), inverseSum.data());
    for (int i = 0; i < n; ++i)
    {
        const vlx::InterpolationWeights single (fractions[(size_t) i]);
        const float run[] = { w0[(size_t) i], w1[(size_t) i], w2[(size_t) i], w3[(size_t) i] };
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (run[j], single.w[(size_t) j]) << "fraction " << fractions[(size_t) i] << ", tap " << j;
        EXPECT_EQ (inverseSum[(size_t) i], single.inverseSum) << "fraction " << fractions[(size_t) i];
    }
}

// Runs where fractions on a tap repeat (a position held at the line's start) or alternate
// with others and with each other, compared bit for bit so a zero weight's sign counts too.
TEST (DelayModuleEquivalence, WeightsOfARunMatchOneSetAtATimeWhenOnSampleFractionsRepeat)
{
    const float near = 1.0f - 1.0e-7f;
    const std::vector<std::vector<float>> runs {
        std::vector<float> (37, 0.0f),
        { 0.0f, 0.0f, 0.5f, 0.0f, 2.0e-5f, 2.0e-5f, 0.0f, near, near, 0.0f, 0.25f },
        { 2.0e-5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0e-7f, 1.0e-7f, 0.75f, 1.0e-7f },
        { -0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.3f, -0.0f },
        { 0.4f, 0.6f, near, 0.0f, near, near },
    };
    const auto bits = [] (float x) { return std::bit_cast<std::uint32_t> (x); };

    for (size_t r = 0; r < runs.size(); ++r)
    {
        const auto& fractions = runs[r];
        const int n = (int) fractions.size();
        std::vector<float> w0 (fractions.size()), w1 (w0), w2 (w0), w3 (w0), inverseSum (w0);
        vlx::interpolationWeightsRun (fractions.data(), n, w0.data(), w1.data(), w2.data(), w3.data(), inverseSum.data());
        for (int i = 0; i < n; ++i)
        {
            const vlx::InterpolationWeights single (fractions[(size_t) i]);
            const float run[] = { w0[(size_t) i], w1[(size_t) i], w2[(size_t) i], w3[(size_t) i], inverseSum[(size_t) i] };
            const float one[] = { single.w[0], single.w[1], single.w[2], single.w[3], single.inverseSum };
            for (int j = 0; j < 5; ++j)
                EXPECT_EQ (bits (run[j]), bits (one[j])) << "run " << r << ", sample " << i << ", value " << j;
        }
    }
}

// At 1 kHz the ring holds 32768 samples, so long runs wrap its index many times and the
// longest times and deepest modulation put taps at its far end, where a group of samples
// could read what the group itself writes later. Non-finite input bursts must travel the
// line as the reference carries them: samples are compared bit for bit, any NaN matching
// any other (its sign bit depends on operand order and carries no sound).
TEST (DelayModuleEquivalence, RunFormMatchesTheReferenceAcrossTheRingEnd)
{
    struct Case
    {
        const char* name;
        float delayMs, modulationMs, chorusHz;
    };
    const Case cases[] = {
        { "steady, mid ring", 20000.37f, 0.0f, 0.0f },
        { "steady, seven short of the end", 32761.5f, 0.0f, 0.0f },
        { "steady, six short of the end", 32762.5f, 0.0f, 0.0f },
        { "steady, five short of the end", 32763.25f, 0.0f, 0.0f },
        { "steady, clamped to the end", 40000.0f, 0.0f, 0.0f },
        { "modulated, mid ring", 20000.0f, 900.0f, 0.9f },
        { "modulated into the end", 32600.0f, 300.0f, 1.3f },
        { "modulated, short", 3.0f, 2.0f, 5.0f },
    };
    constexpr double sr = 1000.0;
    constexpr int length = 100000;

    const auto same = [] (float a, float b) {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y || (std::isnan (a) && std::isnan (b));
    };

    for (const int blockSize : { 1, 7, 32, 128, 512 })
    {
        for (const auto& c : cases)
        {
            vlx::DelayModuleDSP<1> optimised (sr);
            reference::DelayModuleDSP<1> slow (sr);
            const auto configure = [&] (auto& m) {
                setCrossfading (m, 100.0f, c.modulationMs, c.delayMs);
                m.snapDelay();
            };
            configure (optimised);
            configure (slow);

            juce::Random random (41);
            auto signals = drivingSignals (length, random, c.chorusHz, sr);
            auto& input = signals.input;
            auto& chorus = signals.chorus;
            std::vector<float> fast (length);
            input[50001] = std::numeric_limits<float>::quiet_NaN();
            input[50002] = std::numeric_limits<float>::infinity();
            input[50003] = -std::numeric_limits<float>::infinity();

            int mismatches = 0, firstMismatch = -1;
            for (int start = 0; start < length; start += blockSize)
            {
                const int n = std::min (blockSize, length - start);
                optimised.processRun (input.data() + start, chorus.data() + start, fast.data() + start, n);
                for (int i = start; i < start + n; ++i)
                {
                    const float b = slow.processSample (input[(size_t) i], chorus[(size_t) i]);
                    if (! same (fast[(size_t) i], b))
                    {
                        firstMismatch = firstMismatch < 0 ? i : firstMismatch;
                        ++mismatches;
                    }
                }
            }
            EXPECT_EQ (mismatches, 0) << c.name << ", block " << blockSize << ", first at sample " << firstMismatch;
        }
    }
}

// The four-lane table sine against the scalar one over every kind of argument: the rounding
// at halves, signed zeros, the range guard's edge, infinities, NaN and random bit patterns.
TEST (DelayModuleEquivalence, LaneSineMatchesTheScalarSineForAnyArgument)
{
    const auto bitsOf = [] (float x) {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    };
    std::vector<float> arguments { 0.0f, -0.0f, 0.5f / 10430.378f, -0.5f / 10430.378f, 1.5707963f, -3.14159265f,
                                   1.9e9f / 10430.378f, 2.0e9f / 10430.378f, -2.1e9f / 10430.378f, 1.0e30f, -1.0e-40f,
                                   std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min() };
    for (int i = -40000; i <= 40000; ++i)
        arguments.push_back ((float) i * 2.0e-4f);
    std::uint32_t state = 12345u; // fixed xorshift seed: any bit pattern, NaNs included
    for (int i = 0; i < 100000; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        float x;
        std::memcpy (&x, &state, sizeof x);
        arguments.push_back (x);
    }
    while (arguments.size() % 4 != 0)
        arguments.push_back (0.25f);

    int mismatches = 0;
    for (size_t i = 0; i < arguments.size(); i += 4)
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, vlx::delaylanes::fastSin (_mm_loadu_ps (arguments.data() + i)));
        for (size_t j = 0; j < 4; ++j)
        {
            const float x = arguments[i + j];
            if (bitsOf (lanes[j]) != bitsOf (vlx::fastSin (x)))
                ADD_FAILURE() << "argument " << x << " (bits " << bitsOf (x) << ")" << (++mismatches > 10 ? ", stopping" : "");
            if (mismatches > 10)
                return;
        }
    }
}

// The run form of the weights over the whole fraction range [0, 1), every 64th float.
TEST (DelayModuleEquivalence, WeightsOfARunMatchOneSetAtATimeOverTheWholeFractionRange)
{
    constexpr int chunk = 128;
    std::vector<float> fractions;
    for (std::uint32_t bits = 0; bits < 0x3f800000u; bits += 64)
    {
        float f;
        std::memcpy (&f, &bits, sizeof f);
        fractions.push_back (f);
    }
    fractions.push_back (std::nextafter (1.0f, 0.0f));

    int mismatches = 0;
    float w0[chunk], w1[chunk], w2[chunk], w3[chunk], inverseSum[chunk];
    for (size_t start = 0; start < fractions.size() && mismatches <= 10; start += chunk)
    {
        const int n = (int) std::min<size_t> (chunk, fractions.size() - start);
        vlx::interpolationWeightsRun (fractions.data() + start, n, w0, w1, w2, w3, inverseSum);
        for (int i = 0; i < n; ++i)
        {
            const float f = fractions[start + (size_t) i];
            const vlx::InterpolationWeights single (f);
            const bool same = w0[i] == single.w[0] && w1[i] == single.w[1] && w2[i] == single.w[2] && w3[i] == single.w[3]
                              && inverseSum[i] == single.inverseSum;
            if (! same && ++mismatches <= 10)
                ADD_FAILURE() << "fraction " << f;
        }
    }
}

// Runs without modulation (only the fade phase moves) against the reference: fade lengths
// of a power of two samples make the phase land on 1 exactly, time jumps keep the two heads
// apart for a whole fade, and lone modulated samples, placed at every offset within a group
// of four, interrupt long stretches of rest.
TEST (DelayModuleEquivalence, ResumingRestMatchesTheReferenceThroughExactFadeTurnsAndLoneModulation)
{
    struct Case
    {
        const char* name;
        float grainMs, modulationMs;
        bool blips;
    };
    const Case cases[] = {
        { "fade of 64 samples, jumps", 64.0f, 0.0f, false },
        { "fade of 128 samples, jumps, blips", 128.0f, 20.0f, true },
        { "fade of 100 samples, jumps, blips", 100.0f, 20.0f, true },
    };
    constexpr double sr = 1000.0;
    constexpr int length = 160000;
    const float times[] = { 250.0f, 250.0f, 1000.0f, 37.5f, 4000.0f };

    for (const int blockSize : { 1, 7, 32, 128, 512 })
    {
        for (const auto& c : cases)
        {
            vlx::DelayModuleDSP<1> optimised (sr);
            reference::DelayModuleDSP<1> slow (sr);
            const auto configure = [&] (auto& m, float ms) { setCrossfading (m, c.grainMs, c.modulationMs, ms); };
            configure (optimised, times[0]);
            configure (slow, times[0]);
            optimised.snapDelay();
            slow.snapDelay();
            optimised.snapModDepth();
            slow.snapModDepth();

            // The smoother rests again about 25000 samples after a blip at this rate.
            juce::Random random (57);
            std::vector<float> input (length), chorus (length, 0.0f), fast (length);
            for (int i = 0; i < length; ++i)
                input[(size_t) i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
            if (c.blips)
                for (const int at : { 40001, 80002, 80003, 120003 })
                    chorus[(size_t) at] = 0.5f;

            int mismatches = 0, firstMismatch = -1, nextJump = 9001, jumps = 0;
            for (int start = 0; start < length; start += blockSize)
            {
                const int n = std::min (blockSize, length - start);
                if (start >= nextJump)
                {
                    nextJump += 9001;
                    const float ms = times[++jumps % 5];
                    configure (optimised, ms);
                    configure (slow, ms);
                }
                optimised.processRun (input.data() + start, chorus.data() + start, fast.data() + start, n);
                for (int i = start; i < start + n; ++i)
                {
                    if (fast[(size_t) i] != slow.processSample (input[(size_t) i], chorus[(size_t) i]))
                    {
                        firstMismatch = firstMismatch < 0 ? i : firstMismatch;
                        ++mismatches;
                    }
                }
            }
            EXPECT_EQ (mismatches, 0) << c.name << ", block " << blockSize << ", first at sample " << firstMismatch;
        }
    }
}

// The line's start-up after each reset against the reference: taps opening one by one, the
// fade rising, both heads apart (a time jump just before the reset keeps a crossfade going
// through it), with and without modulation, and non-finite input or modulation arriving
// while the line starts up.
TEST (DelayModuleEquivalence, StartUpAfterAResetMatchesTheReferenceWithTheHeadsApart)
{
    struct Case
    {
        const char* name;
        float modulationMs, chorusHz;
        bool badInput, badChorus;
    };
    const Case cases[] = {
        { "no modulation", 0.0f, 0.0f, false, false },
        { "modulated", 3.0f, 2.3f, false, false },
        { "modulated, NaN and infinite input at start-up", 3.0f, 2.3f, true, false },
        { "NaN and infinite modulation at start-up", 3.0f, 2.3f, false, true },
    };
    constexpr double sr = 48000.0;
    constexpr int length = 60000, resetEvery = 9000;
    const float times[] = { 12.0f, 40.5f, 3.25f, 25.0f, 60.0f };

    const auto same = [] (float a, float b) {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y || (std::isnan (a) && std::isnan (b));
    };

    for (const int blockSize : { 1, 32, 128, 512 })
    {
        for (const auto& c : cases)
        {
            vlx::DelayModuleDSP<1> optimised (sr);
            reference::DelayModuleDSP<1> slow (sr);
            const auto configure = [&] (auto& m, float ms) { setCrossfading (m, 50.0f, c.modulationMs, ms); };
            configure (optimised, times[0]);
            configure (slow, times[0]);
            optimised.snapDelay();
            slow.snapDelay();

            juce::Random random (73);
            auto signals = drivingSignals (length, random, c.chorusHz, sr);
            auto& input = signals.input;
            auto& chorus = signals.chorus;
            std::vector<float> fast (length);
            const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
            // Bad input while the line is still silent and while the fade rises; a NaN position
            // stays in the smoother for good, so bad modulation comes once, in the last start-up,
            // after the taps open.
            const auto spoil = [&] (std::vector<float>& signal, int at) {
                signal[(size_t) at] = nan;
                signal[(size_t) at + 1] = inf;
                signal[(size_t) at + 2] = -inf;
            };
            if (c.badInput)
                for (const int at : { 2 * resetEvery + 5, 4 * resetEvery + 5300 })
                    spoil (input, at);
            if (c.badChorus)
                spoil (chorus, 6 * resetEvery + 5200);

            // Edits fall between blocks: a jump shortly before each reset, and one soon after the
            // first taps open (about 4800 samples in), which leaves the new head shut a while.
            int mismatches = 0, firstMismatch = -1, jumps = 0;
            for (int start = 0; start < length; start += blockSize)
            {
                const int n = std::min (blockSize, length - start);
                const int phase = start % resetEvery;
                if (start > 0 && phase < blockSize)
                {
                    optimised.resetLine();
                    slow.resetLine();
                }
                else if ((phase >= resetEvery - 600 && phase < resetEvery - 600 + blockSize) || (phase >= 5000 && phase < 5000 + blockSize))
                {
                    const float ms = times[++jumps % 5];
                    configure (optimised, ms);
                    configure (slow, ms);
                }
                optimised.processRun (input.data() + start, chorus.data() + start, fast.data() + start, n);
                for (int i = start; i < start + n; ++i)
                {
                    if (! same (fast[(size_t) i], slow.processSample (input[(size_t) i], chorus[(size_t) i])))
                    {
                        firstMismatch = firstMismatch < 0 ? i : firstMismatch;
                        ++mismatches;
                    }
                }
            }
            EXPECT_EQ (mismatches, 0) << c.name << ", block " << blockSize << ", first at sample " << firstMismatch;
        }
    }
}
