#include "dsp/DelayModuleDSP.h"
#include "dsp/FastSin.h"
#include "dsp/GrainReader.h"
#include "dsp/GuardedDelayLine.h"
#include "dsp/InterpolatedRead.h"
#include "dsp/LFOModuleDSP.h"
#include "dsp/UniformRandom.h"
#include "SignalProbe.h"

#include <Eigen/Core>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Reference weight of the four-tap windowed sinc, in double precision.
double referenceWeight (double t)
{
    const double x = pi * t;
    const double sinc = std::abs (x) <= 1.0e-4 ? 1.0 : std::sin (x) / x;
    return sinc * (0.5 + 0.5 * std::cos (x * 0.5));
}

// A line filled with `count` values, newest first: value(k) is what tap k returns,
// with the fade gain already settled at 1 (no guard).
struct FilledLine
{
    vlx::GuardedDelayLine<float> line;
    std::vector<float> values;

    FilledLine (int count, unsigned seed)
    {
        line.resize (count + 8);
        line.setGuard (0, 1.0f); // coefficient 1: the fade is at its target after one read
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        values.resize (static_cast<std::size_t> (count));
        for (int k = count - 1; k >= 0; --k)
        {
            values[static_cast<std::size_t> (k)] = dist (rng);
            line.write (values[static_cast<std::size_t> (k)]);
        }
        (void) line.read (0);
    }

    float value (int k) const { return values[static_cast<std::size_t> (k)]; }
};

std::vector<float> runModule (vlx::DelayModuleDSP<1>& module, const std::vector<float>& input, float chorus = 0.0f)
{
    std::vector<float> out (input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        out[i] = module.processSample (input[i], chorus);
    return out;
}
} // namespace

TEST (FastSin, TablesAndLookupMatchTheTrueSine)
{
    for (int k = 0; k < 256; ++k)
    {
        const double coarse = 2.0 * pi * k / 256.0, fine = 2.0 * pi * k / 65536.0;
        const auto ku = static_cast<std::size_t> (k);
        // Within float rounding of the true values.
        ASSERT_NEAR (vlx::coarseSinCosTable[ku].sin, std::sin (coarse), 6.0e-8) << "k " << k;
        ASSERT_NEAR (vlx::coarseSinCosTable[ku].cos, std::cos (coarse), 6.0e-8) << "k " << k;
        ASSERT_NEAR (vlx::fineSinCosTable[ku].sin, std::sin (fine), 6.0e-8) << "k " << k;
        ASSERT_NEAR (vlx::fineSinCosTable[ku].cos, std::cos (fine), 6.0e-8) << "k " << k;
    }

    // Resolution 2 pi / 65536: half a step of argument error at most, over several turns.
    float worst = 0.0f;
    for (double x = -20.0; x <= 20.0; x += 0.000731)
        worst = std::max (worst, std::abs (vlx::fastSin (static_cast<float> (x)) - std::sin (static_cast<float> (x))));
    EXPECT_LT (worst, 6.0e-5);
    EXPECT_EQ (vlx::fastSin (0.0f), 0.0f);
    EXPECT_NEAR (vlx::fastCos (0.0f), 1.0f, 1.0e-6f);
}

TEST (UniformRandom, MinimalStandardSequenceWithScaleAndOffset)
{
    vlx::UniformRandom random (1.0f / 1073741824.0f, -1.0f); // 2^-30, values in (-1, 1)
    random.seed (1);
    // Park-Miller with 48271: 48271, 182605794, 1291394886, ...
    const std::uint32_t expected[] = { 48271u, 182605794u, 1291394886u };
    for (auto e : expected)
    {
        const float v = random.next();
        EXPECT_EQ (random.getState(), e);
        EXPECT_FLOAT_EQ (v, static_cast<float> (e) / 1073741824.0f - 1.0f);
        EXPECT_GT (v, -1.0f);
        EXPECT_LT (v, 1.0f);
    }

    random.seed (0); // 0 cannot be left, so it becomes 1
    EXPECT_EQ (random.getState(), 1u);
    random.seed (vlx::UniformRandom::modulus);
    EXPECT_EQ (random.getState(), 1u);
}

TEST (UniformRandom, ScopedSeedMakesConstructionRepeatable)
{
    const std::uint32_t base = 12345;
    std::vector<float> first, second;
    for (auto* run : { &first, &second })
    {
        vlx::UniformRandom::ScopedSeed seed (base);
        vlx::UniformRandom a (1.0f, 0.0f), b (1.0f, 0.0f);
        run->push_back (a.next());
        run->push_back (b.next());
    }
    EXPECT_EQ (first, second) << "seed " << base;
    EXPECT_NE (first[0], first[1]) << "instances in one scope must differ, seed " << base;
}

TEST (GuardedDelayLine, RingLengthIsThePowerOfTwoAboveTheCapacity)
{
    struct Row
    {
        double rate;
        int expected;
    };
    for (const Row row : { Row { 44100.0, 1 << 21 }, Row { 48000.0, 1 << 21 }, Row { 96000.0, 1 << 22 } })
    {
        vlx::GuardedDelayLine<float> line;
        line.resize (vlx::GuardedDelayLine<float>::capacityFor (32000.0, row.rate));
        EXPECT_EQ (line.size(), row.expected) << "rate " << row.rate;
    }

    vlx::GuardedDelayLine<float> exact;
    exact.resize (16384); // strictly greater: a full power of two doubles
    EXPECT_EQ (exact.size(), 32768);
    exact.resize (0); // degenerate capacity still gives a usable ring
    EXPECT_EQ (exact.size(), 2);
    exact.write (1.0f);
    EXPECT_EQ (exact.tap (0), 1.0f);
}

TEST (GuardedDelayLine, GuardSilencesOldContentAfterResetAndFadesIn)
{
    vlx::GuardedDelayLine<float> line;
    line.resize (1000);
    const int guard = 50;
    const float coefficient = 0.1f;
    line.setGuard (guard, coefficient);

    for (int i = 0; i < 500; ++i)
        line.write (1.0f); // old content the reset must hide
    line.resetLine();

    const int k = 20;
    float expectedGain = 0.0f;
    for (int n = 1; n <= 200; ++n)
    {
        line.write (1.0f);
        const float value = line.read (k);
        const bool open = n > k + guard;
        expectedGain += ((open ? 1.0f : 0.0f) - expectedGain) * coefficient;
        if (std::abs (expectedGain - (open ? 1.0f : 0.0f)) < 1.0e-4f)
            expectedGain = open ? 1.0f : 0.0f;
        ASSERT_FLOAT_EQ (value, expectedGain) << "written " << n;
    }
    EXPECT_EQ (line.getFadeGain(), 1.0f);

    // Stereo frames share one fade gain.
    vlx::GuardedDelayLine<Eigen::Array<float, 2, 1>> frames;
    frames.resize (16);
    frames.setGuard (0, 1.0f);
    frames.write (Eigen::Array<float, 2, 1> (0.25f, -0.5f));
    frames.write (Eigen::Array<float, 2, 1> (1.0f, 2.0f));
    const Eigen::Array<float, 2, 1> older = frames.read (1);
    EXPECT_EQ (older (0), 0.25f);
    EXPECT_EQ (older (1), -0.5f);
}

TEST (InterpolatedRead, ExactAtZeroFractionAndWindowedSincBetween)
{
    const unsigned seed = 2024;
    FilledLine filled (64, seed);

    for (int n = 1; n < 60; ++n)
        ASSERT_EQ (vlx::interpolatedRead (filled.line, static_cast<float> (n)), filled.value (n)) << "offset " << n << " seed " << seed;

    for (float f : { 1.0e-6f, 0.001f, 0.1f, 0.25f, 0.5f, 0.73f, 0.999f, 0.99999f })
    {
        const int n = 30;
        double sum = 0.0, weights = 0.0;
        for (int i = -1; i <= 2; ++i)
        {
            const double w = referenceWeight (static_cast<double> (f) - i);
            sum += w * filled.value (n + i);
            weights += w;
        }
        const float got = vlx::interpolatedRead (filled.line, static_cast<float> (n) + f);
        EXPECT_NEAR (got, sum / weights, 4.0e-4) << "fraction " << f << " seed " << seed;
    }
}

TEST (InterpolatedRead, FractionalDelayShiftsTheToneByTheFraction)
{
    // A 1 kHz tone read at 10.3 samples comes out 10.3 samples late, at unit level.
    const double sr = 48000.0, freq = 1000.0;
    vlx::GuardedDelayLine<float> line;
    line.resize (4096);
    line.setGuard (0, 1.0f);
    std::vector<float> out;
    for (int i = 0; i < 4800; ++i)
    {
        line.write (static_cast<float> (std::sin (2.0 * pi * freq * i / sr)));
        out.push_back (i > 20 ? vlx::interpolatedRead (line, 10.3f) : 0.0f);
    }
    double err = 0.0;
    for (int i = 100; i < 4800; ++i)
        err = std::max (err, std::abs (out[static_cast<std::size_t> (i)] - std::sin (2.0 * pi * freq * (i - 10.3) / sr)));
    EXPECT_LT (err, 0.01);
}

TEST (GrainReader, RaisedCosineCrossfadeOfLengthSamples)
{
    // A ramp input makes every read identify its offset; a change of position from 100
    // to 300 is taken at the next grain boundary and crossfaded with 0.5 + 0.5 cos.
    vlx::GuardedDelayLine<float> line;
    line.resize (4096);
    line.setGuard (0, 1.0f);
    vlx::GrainReader grain;
    const float length = 64.0f;

    std::vector<float> out;
    for (int n = 0; n < 2000; ++n)
    {
        line.write (static_cast<float> (n));
        out.push_back (grain.read (line, n < 1000 ? 100.0f : 300.0f, length));
    }

    // The first boundary after n = 999: grains start at n = 0, 64, 128, ... (first call
    // starts one), so the grain starting at 1024 takes the new position.
    for (int n = 900; n < 1024; ++n)
        ASSERT_NEAR (out[static_cast<std::size_t> (n)], n - 100.0f, 1.0e-3f) << "n " << n;
    for (int k = 0; k < 64; ++k)
    {
        const int n = 1024 + k;
        const double c = 0.5 + 0.5 * std::cos (pi * k / length);
        const double expected = c * (n - 100) + (1.0 - c) * (n - 300);
        ASSERT_NEAR (out[static_cast<std::size_t> (n)], expected, 0.03) << "grain sample " << k;
    }
    for (int n = 1088; n < 2000; ++n)
        ASSERT_NEAR (out[static_cast<std::size_t> (n)], n - 300.0f, 1.0e-3f) << "n " << n;
}

TEST (DelayModule, NamesRangesAndDefaults)
{
    vlx::DelayModuleDSP<1> module (48000.0);
    EXPECT_EQ (module.getSampleRate(), 48000.0);
    ASSERT_EQ (module.getNumInputs(), 4);
    EXPECT_EQ (module.getInputName (1), "Chorus");
    EXPECT_EQ (module.getOutputName (0), "Output");
    ASSERT_EQ (module.getNumParameters(), 6);
    EXPECT_EQ (module.getParameterName (2), "Slew Rate");
    EXPECT_EQ (module.getParameterUnit (2), "mS/mS");
    EXPECT_EQ (module.getParameterMinimum (2), 0.01f);
    EXPECT_EQ (module.getParameterMaximum (0), 32000.0f);
    EXPECT_EQ (module.getParameterDefault (3), 1000.0f);
    EXPECT_EQ (module.getModuleKind(), 10);

    EXPECT_EQ (module.getTargetDelay(), 24000.0f);
    EXPECT_EQ (module.getCurrentDelay(), 24000.0f);
    EXPECT_EQ (module.getGrainLength(), 144.0f);
    EXPECT_EQ (module.getLine().getGuardSamples(), 4800);

    vlx::LFOModuleDSP<1> lfo (44100.0);
    EXPECT_EQ (lfo.getNumOutputs(), 5);
    EXPECT_EQ (lfo.getOutputName (1), "Tri");
    EXPECT_EQ (lfo.getParameterName (4), "Polarity");
    EXPECT_EQ (lfo.getModuleKind(), 3);
    EXPECT_NEAR (lfo.getPitchCents(), 1200.0 * std::log2 (1.0 / 440.0), 1.0e-9);
}

TEST (DelayModule, ImpulseLandsAtTheDelayInEveryReadMode)
{
    struct Row
    {
        const char* name;
        int type;
        float delayMs;
        int expected; // samples at 48 kHz
    };
    const Row rows[] = {
        { "grain", 0, 10.0f, 480 },
        { "gliding", 4, 10.0f, 480 },
        { "crossfading", 5, 10.0f, 480 },
        { "grain, zero time", 0, 0.0f, 1 },
        { "gliding, zero time", 4, 0.0f, 1 },
        { "crossfading, zero time", 5, 0.0f, 1 },
    };
    for (const auto& row : rows)
    {
        vlx::DelayModuleDSP<1> module (48000.0);
        module.setDelayType (static_cast<float> (row.type));
        module.setDelayAmount (row.delayMs);
        module.snapDelay();
        module.setSlewRate (0.0f);
        module.setModAmount (0.0f);
        module.snapModDepth();

        // Let the guard open and the 5 Hz position smoother settle.
        const int preRoll = 48000;
        std::vector<float> input (static_cast<std::size_t> (preRoll + 2000), 0.0f);
        input[static_cast<std::size_t> (preRoll)] = 1.0f;
        const auto out = runModule (module, input);

        std::size_t peak = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (std::abs (out[i]) > std::abs (out[peak]))
                peak = i;
        EXPECT_EQ (static_cast<int> (peak) - preRoll, row.expected) << row.name;
        EXPECT_NEAR (out[peak], 1.0f, 1.0e-3f) << row.name;
    }
}

TEST (DelayModule, ResetHidesOldAudioUntilTheGuardOpensThenFadesIn)
{
    // One fade gain per line steps once per tap read: 2 taps per sample in mode 0, 4 in
    // mode 4, 8 in mode 5, so the 75 ms law runs that many times faster per sample.
    const double sr = 48000.0;
    struct Row
    {
        int type, taps;
    };
    for (const Row row : { Row { 0, 2 }, Row { 4, 4 }, Row { 5, 8 } })
    {
        const int type = row.type;
        vlx::DelayModuleDSP<1> module (sr);
        module.setDelayType (static_cast<float> (type));
        module.setDelayAmount (20.0f); // 960 samples
        module.snapDelay();
        module.setModAmount (0.0f);
        module.snapModDepth();

        for (int i = 0; i < 48000; ++i)
            (void) module.processSample (1.0f, 0.0f);
        module.resetLine();

        // Guard: 960 + 4800 samples must be written before anything sounds.
        std::vector<float> out;
        for (int i = 0; i < 48000; ++i)
            out.push_back (module.processSample (1.0f, 0.0f));
        const int opens = 960 + 4800;
        EXPECT_EQ (signalprobe::maxAbs (out, 0, static_cast<std::size_t> (opens - 4)), 0.0f) << "type " << type;
        // 90 % of the way per 75 ms (3600 samples) of tap reads once open.
        const auto at = [&] (int n) { return out[static_cast<std::size_t> (n)]; };
        const int n = 900;
        EXPECT_NEAR (at (opens + n), 1.0 - std::pow (10.0, -row.taps * n / 3600.0), 0.01) << "type " << type;
        EXPECT_NEAR (at (47999), 1.0f, 1.0e-4f) << "type " << type;
    }
}

TEST (DelayModule, GlidingModeFollowsAJumpAtTheSlewRate)
{
    vlx::DelayModuleDSP<1> module (48000.0);
    module.setDelayType (4.0f);
    module.setDelayAmount (1000.0f * 1000.0f / 48000.0f); // 1000 samples
    module.snapDelay();
    module.setSlewRate (0.5f); // at most 2 samples per sample
    module.setDelayAmount (49000.0f * 1000.0f / 48000.0f);
    ASSERT_FLOAT_EQ (module.getTargetDelay(), 49000.0f);

    for (int n = 1; n <= 24000; ++n)
    {
        (void) module.processSample (0.0f, 0.0f);
        if (n == 12000)
        {
            EXPECT_FLOAT_EQ (module.getCurrentDelay(), 25000.0f);
        }
        if (n == 23999)
        {
            EXPECT_LT (module.getCurrentDelay(), 49000.0f);
        }
    }
    EXPECT_EQ (module.getCurrentDelay(), 49000.0f);
}

TEST (DelayModule, CrossfadingModeChangesTimeOnlyAtABoundaryByALinearFade)
{
    vlx::DelayModuleDSP<1> module (48000.0);
    module.setDelayType (5.0f);
    module.setDelayAmount (10.0f); // 480 samples
    module.setModAmount (0.0f);
    module.snapModDepth(); // grain length: the default 3 ms, 144 samples

    // Ramp input: output = n - offset identifies the heads and their weights.
    const int change = 20000, end = 21000;
    std::vector<float> out;
    for (int n = 0; n < end; ++n)
    {
        if (n == change)
            module.setDelayAmount (20.0f); // 960 samples
        out.push_back (module.processSample (static_cast<float> (n), 0.0f));
    }
    const auto newWeight = [&] (int n) { return (static_cast<double> (n - 480) - out[static_cast<std::size_t> (n)]) / 480.0; };

    // Ramp values near 2e4 carry float steps of 2e-3, 4e-6 of the 480-sample jump.
    for (int n = 19000; n < change; ++n)
        ASSERT_NEAR (newWeight (n), 0.0, 2.0e-5) << "n " << n;

    int start = change;
    while (start < end && newWeight (start) < 2.0e-5)
        ++start;
    EXPECT_LE (start - change, 146) << "the change must wait for the next boundary only";
    int finish = start;
    while (finish < end && newWeight (finish) < 1.0 - 2.0e-5)
        ++finish;
    EXPECT_NEAR (finish - start, 143, 2) << "crossfade lasts the grain length";
    for (int n = start + 1; n < finish - 1; ++n)
        ASSERT_NEAR (newWeight (n + 1) - newWeight (n), 1.0 / 144.0, 1.0e-4) << "linear fade at n " << n;
    for (int n = finish; n < end; ++n)
        ASSERT_NEAR (newWeight (n), 1.0, 2.0e-5) << "n " << n;
}

TEST (LFOModule, BipolarTriangleAfterTheSixMillisecondPolarityRamp)
{
    const double sr = 48000.0;
    vlx::LFOModuleDSP<1> lfo (sr);
    lfo.setFrequency (100.0f); // 480-sample period
    lfo.setPolarity (1.0f);

    std::vector<float> out;
    for (int i = 0; i < 2400; ++i)
        out.push_back (lfo.nextTriangle());

    // Starts unipolar: the first samples sit at the bottom of a 0..1 triangle.
    EXPECT_GE (out[0], -0.01f);
    EXPECT_EQ (lfo.getPolarity(), -1.0f);

    // After 6 ms: -1 at phase 0, +1 half a period later, straight lines between.
    const auto lo = *std::min_element (out.begin() + 960, out.end());
    const auto hi = *std::max_element (out.begin() + 960, out.end());
    EXPECT_NEAR (lo, -1.0f, 0.01f);
    EXPECT_NEAR (hi, 1.0f, 0.01f);
    for (std::size_t i = 961; i < 2399; ++i)
    {
        const float slope = out[i] - out[i - 1];
        if (std::abs (out[i]) < 0.95f && std::abs (out[i - 1]) < 0.95f)
        {
            ASSERT_NEAR (std::abs (slope), 4.0f / 480.0f, 1.0e-4f) << "sample " << i;
        }
    }
    int crossings = 0;
    for (std::size_t i = 961; i < 2400; ++i)
        crossings += (out[i - 1] < 0.0f) != (out[i] < 0.0f) ? 1 : 0;
    EXPECT_EQ (crossings, 6) << "three periods of 480 samples";
}

// The run form of the triangle against single samples while every setting moves between
// runs: polarity and level ramps under way or at rest, a sync, pulse width and frequency
// changes, and run lengths from 1 up.
TEST (LFOModule, TriangleRunMatchesSampleBySampleWhileSettingsMove)
{
    const double sr = 48000.0;
    vlx::LFOModuleDSP<1> single (sr), run (sr);
    for (auto* lfo : { &single, &run })
    {
        lfo->setPolarity (1.0f);
        lfo->setPhase (0.3);
    }

    // Each round of seven edits starts with a long run, so the ramps come to rest before
    // the sync that follows.
    const int lengths[] = { 6000, 7, 128, 3, 128, 64, 1 };
    std::vector<float> got (6000);
    int mismatches = 0;
    for (int edit = 0; edit < 70; ++edit)
    {
        for (auto* lfo : { &single, &run })
        {
            switch (edit % 7)
            {
                case 1: lfo->sync(); break;
                case 2: lfo->setOutputLevel (edit % 2 == 0 ? 0.4f : 1.0f); break;
                case 3: lfo->setFrequency (0.5f + (float) edit); break;
                case 4: lfo->setPolarity (edit % 3 == 0 ? 0.0f : 1.0f); break;
                case 5: lfo->setPulseWidth (0.2f + 0.01f * (float) edit); break;
                default: break;
            }
        }
        const int n = lengths[edit % 7];
        run.nextTriangleRun (got.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const float x = single.nextTriangle();
            if (std::memcmp (&x, &got[(size_t) i], sizeof x) != 0)
                ++mismatches;
        }
        EXPECT_EQ (run.getPhase(), single.getPhase()) << "after edit " << edit;
    }
    EXPECT_EQ (mismatches, 0);
}
