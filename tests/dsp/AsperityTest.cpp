#include "dsp/Asperity.h"

#include "AlgorithmRunner.h"
#include "SignalProbe.h"
#include "SingleNodeGraph.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using Algorithm = vlx::Asperity::Algorithm<float, 2, 1>;
using Params = vlx::Asperity::DspParameters<float, 2, 1>;
using Effect = vlx::Asperity::Effect<float, 2, 1>;
using algorithmrunner::Stereo;
using signalprobe::toDb;

struct NoiseType
{
    const char* name;
    float filterHz, modPercent, hissPercent, saturationPercent, crushPercent;
};

// The four configurations the noise-type control selects.
constexpr NoiseType grit { "GRIT", 666, 100, 0, 0, 0 };
constexpr NoiseType grime { "GRIME", 3000, 30, 0, 100, 0 };
constexpr NoiseType bit { "BIT", 3000, 0, 0, 0, 100 };
constexpr NoiseType hiss { "HISS", 3000, 15, 100, 0, 0 };
constexpr NoiseType allTypes[] = { grit, grime, bit, hiss };

Params recordFor (const NoiseType& type, float amountPercent)
{
    Params p;
    p.amountPercent = amountPercent;
    p.noiseFilterHz = type.filterHz;
    p.bitDepth = 6;
    p.amountScale = 1;
    p.modNoisePercent = type.modPercent;
    p.hissPercent = type.hissPercent;
    p.saturationPercent = type.saturationPercent;
    p.crushPercent = type.crushPercent;
    p.reservedA = 0;
    p.reservedB = 0;
    return p;
}

Stereo runNoise (Params params, const Stereo& input, double sampleRate, std::uint32_t seed = 1,
                 const std::function<void (int, Params&)>& update = {})
{
    Algorithm algorithm;
    algorithm.tune ((float) sampleRate);
    algorithm.seed (seed);
    vlx::Asperity::DspMeters meters;
    return algorithmrunner::run (algorithm, params, meters, input, true, 128, update);
}

std::vector<float> residual (const std::vector<float>& y, const std::vector<float>& x, float gain)
{
    std::vector<float> r (y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        r[i] = y[i] - gain * x[i];
    return r;
}
} // namespace

TEST (Asperity, SignalGainOfEachNoiseTypeAndAmount)
{
    // Mean Poisson value 1 lifts the signal by 0.5 x mod x amount; GRIME's saturation
    // weight sets the compensation 1 / (amount x 0.5 + 1).
    struct Case
    {
        NoiseType type;
        float amount;
        double expectedGain;
    };
    const Case cases[] = {
        { grit, 100, 1.5 }, { grit, 50, 1.25 }, { grime, 100, 1.15 / 1.5 }, { grime, 50, 1.075 / 1.25 },
        { hiss, 100, 1.075 }, { grit, 0, 1.0 }, { hiss, 0, 1.0 },
        // Truncation toward zero loses half a step on average: 0.9607 of a 0.5 sine at 6 bits.
        { bit, 100, 0.9607 },
    };
    constexpr double sr = 48000.0;
    const auto x = signalprobe::sine (200.0, sr, 48000, 0.5);
    for (const auto& c : cases)
    {
        const auto y = runNoise (recordFor (c.type, c.amount), algorithmrunner::mono (x), sr);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto tone = signalprobe::measureTone (y.channel (ch), 200.0, sr, 4800, 48000);
            EXPECT_NEAR (tone.amplitude / 0.5, c.expectedGain, 0.02)
                << c.type.name << " amount " << c.amount << " channel " << ch;
            EXPECT_NEAR (tone.phase, 0.0, 0.02) << c.type.name << " amount " << c.amount << " channel " << ch;
        }
    }
}

TEST (Asperity, HissLevelAndDeEmphasisTilt)
{
    // Hiss x 0.5 x Poisson(1) at weight 0.01: mean 0.005 and white variance 0.005^2, then
    // 10 dB less above the 5829 Hz de-emphasis shelf.
    for (double sr : { 44100.0, 48000.0, 96000.0 })
    {
        const Stereo silence ((std::size_t) sr * 2);
        const auto y = runNoise (recordFor (hiss, 100), silence, sr, 20240601u);
        const auto begin = (std::size_t) sr / 10, end = y.size();
        EXPECT_NEAR (signalprobe::mean (y.left, begin, end), 0.005, 0.0002) << sr << " Hz";

        const double low = signalprobe::bandVariance (y.left, sr, begin, end, 200.0, 2000.0);
        const double high = signalprobe::bandVariance (y.left, sr, begin, end, 0.35 * sr, 0.45 * sr);
        EXPECT_NEAR (std::sqrt (low), 0.005, 0.0005) << sr << " Hz";
        EXPECT_NEAR (10.0 * std::log10 (low / high), 10.0, 1.0) << sr << " Hz";

        // Left and right draw alternately from one engine: uncorrelated channels.
        double cross = 0.0, power = 0.0;
        for (std::size_t i = begin; i < end; ++i)
        {
            cross += (y.left[i] - 0.005) * (y.right[i] - 0.005);
            power += (y.left[i] - 0.005) * (y.left[i] - 0.005);
        }
        EXPECT_LT (std::abs (cross / power), 0.05) << sr << " Hz";
    }
}

TEST (Asperity, GritIsDarkNoiseFollowingTheSignal)
{
    constexpr double sr = 48000.0;
    const auto x = signalprobe::sine (200.0, sr, 96000, 0.5);
    const auto y = runNoise (recordFor (grit, 100), algorithmrunner::mono (x), sr, 777u);
    const auto r = residual (y.left, x, 1.5f);

    // Poisson noise of std 0.5 through the 666 Hz one-pole keeps pi x 666 / sr of its
    // variance; multiplied by the 0.5 sine and set against the 1.5 x louder signal.
    const double noiseRms = std::sqrt (0.25 * 3.14159 * 666.0 / sr) * 0.5 / std::sqrt (2.0);
    const double expectedDb = toDb (noiseRms / (1.5 * 0.5 / std::sqrt (2.0)));
    const double measuredDb = toDb (signalprobe::rms (r, 4800, r.size()) / signalprobe::rms (y.left, 4800, r.size()));
    EXPECT_NEAR (measuredDb, expectedDb, 2.0);

    const double low = signalprobe::bandVariance (r, sr, 4800, r.size(), 100.0, 1000.0);
    const double high = signalprobe::bandVariance (r, sr, 4800, r.size(), 8000.0, 16000.0);
    EXPECT_GT (10.0 * std::log10 (low / high), 25.0) << "GRIT noise is dark";

    // With the signal gone the crackle goes too.
    const Stereo silence (48000);
    const auto quiet = runNoise (recordFor (grit, 100), silence, sr);
    EXPECT_EQ (signalprobe::maxAbs (quiet.left, 0, quiet.size()), 0.0f);
}

TEST (Asperity, GrimeAddsEvenHarmonicsAndBitQuantises)
{
    constexpr double sr = 48000.0;
    const auto x = signalprobe::sine (200.0, sr, 48000, 0.5);

    // GRIME: the signal times its own saturation gives a second harmonic about 15 dB
    // under the fundamental (0.1 against 0.575 x 0.5 before the common compensation).
    const auto grimy = runNoise (recordFor (grime, 100), algorithmrunner::mono (x), sr);
    const auto f1 = signalprobe::measureTone (grimy.left, 200.0, sr, 4800, 48000).amplitude;
    const auto f2 = signalprobe::measureTone (grimy.left, 400.0, sr, 4800, 48000).amplitude;
    EXPECT_NEAR (toDb (f2 / f1), toDb (0.1 / 0.2875 * 0.5), 2.0);

    // BIT: a 6-bit truncating quantiser (31 steps per polarity) errs by up to one step
    // toward zero, step / sqrt (3) RMS; the de-emphasis takes a little off the top.
    const auto crushed = runNoise (recordFor (bit, 100), algorithmrunner::mono (x), sr);
    const auto r = residual (crushed.left, x, 1.0f);
    const double quantisationRms = (1.0 / 31.0) / std::sqrt (3.0);
    const double measured = signalprobe::rms (r, 4800, r.size());
    EXPECT_GT (measured, 0.7 * quantisationRms);
    EXPECT_LT (measured, 1.05 * quantisationRms);

    // Below one step the relative error is about -1: quiet passages are pulled to silence.
    const auto soft = signalprobe::sine (100.0, sr, 48000, 0.01);
    const auto gated = runNoise (recordFor (bit, 100), algorithmrunner::mono (soft), sr);
    EXPECT_LT (toDb (signalprobe::rms (gated.left, 4800, 48000) / signalprobe::rms (soft, 4800, 48000)), -30.0);
}

TEST (Asperity, SilenceAndTransparency)
{
    constexpr double sr = 44100.0;
    const Stereo silence (22050);
    for (const auto& type : allTypes)
    {
        const auto y = runNoise (recordFor (type, 100), silence, sr);
        const float peak = signalprobe::maxAbs (y.left, 0, y.size());
        if (type.hissPercent > 0)
            EXPECT_GT (peak, 0.0f) << type.name << ": hiss is added whatever the input";
        else
            EXPECT_EQ (peak, 0.0f) << type.name;
    }

    // Amount 0, or every weight 0: the input comes out unchanged, bit for bit.
    juce::Random random (4242);
    Stereo noiseIn (8192);
    for (std::size_t i = 0; i < noiseIn.size(); ++i)
    {
        noiseIn.left[i] = random.nextFloat() * 2.0f - 1.0f;
        noiseIn.right[i] = random.nextFloat() * 2.0f - 1.0f;
    }
    Params zeroWeights = recordFor (grit, 100);
    zeroWeights.modNoisePercent = 0;
    const std::pair<const char*, Params> transparent[] = {
        { "GRIT amount 0", recordFor (grit, 0) }, { "GRIME amount 0", recordFor (grime, 0) },
        { "BIT amount 0", recordFor (bit, 0) },   { "HISS amount 0", recordFor (hiss, 0) },
        { "all weights 0", zeroWeights },
    };
    for (const auto& [name, params] : transparent)
    {
        const auto y = runNoise (params, noiseIn, sr);
        for (std::size_t i = 0; i < y.size(); ++i)
        {
            ASSERT_EQ (y.left[i], noiseIn.left[i]) << name << " sample " << i << " (seed 4242)";
            ASSERT_EQ (y.right[i], noiseIn.right[i]) << name << " sample " << i << " (seed 4242)";
        }
    }

    // Turning the amount down: once the de-emphasis has rung out the input passes again.
    const auto x = signalprobe::sine (300.0, sr, 44100, 0.5);
    const auto y = runNoise (recordFor (grit, 100), algorithmrunner::mono (x), sr, 1u,
                             [] (int pos, Params& p) { p.amountPercent = pos < 11025 ? 100.0f : 0.0f; });
    const auto r = residual (y.left, x, 1.0f);
    EXPECT_LT (signalprobe::maxAbs (r, 22050, r.size()), 1.0e-6f);
}

TEST (Asperity, SameSeedSameNoiseAndSeedsCanBeChosen)
{
    constexpr double sr = 48000.0;
    const auto x = algorithmrunner::mono (signalprobe::sine (440.0, sr, 4800, 0.5));
    const auto a = runNoise (recordFor (hiss, 100), x, sr, 1u);
    const auto b = runNoise (recordFor (hiss, 100), x, sr, 1u);
    const auto c = runNoise (recordFor (hiss, 100), x, sr, 99u);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_NE (a.left, c.left);
}

TEST (Asperity, AmountAndTypeChangesGlideWithoutClicks)
{
    // GRIME without its noise ingredient is deterministic, so a click would stand out.
    constexpr double sr = 48000.0;
    const auto x = signalprobe::sine (150.0, sr, 48000, 0.8);
    Params start = recordFor (grime, 0);
    start.modNoisePercent = 0;
    const auto y = runNoise (start, algorithmrunner::mono (x), sr, 1u, [] (int pos, Params& p) {
        p.amountPercent = pos < 12000 ? 0.0f : (pos < 24000 ? 100.0f : 30.0f);
        p.noiseFilterHz = pos < 36000 ? 3000.0f : 666.0f;
    });
    EXPECT_LT (signalprobe::clickRatio (y.left, 11900, 46000, 640), 1.5);
}

TEST (Asperity, FiniteAndBoundedAtEveryRate)
{
    juce::Random random (31337);
    for (double sr : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (const auto& type : allTypes)
        {
            Stereo in ((std::size_t) sr / 2);
            for (std::size_t i = 0; i < in.size(); ++i)
                in.left[i] = in.right[i] = random.nextFloat() * 2.0f - 1.0f;
            auto params = recordFor (type, 100);
            params.noiseFilterHz = 20000.0f; // above Nyquist at the low rates
            const auto y = runNoise (params, in, sr);
            bool finite = true;
            for (float v : y.left)
                finite = finite && std::isfinite (v);
            EXPECT_TRUE (finite) << type.name << " at " << sr << " Hz (seed 31337)";
            EXPECT_LT (signalprobe::maxAbs (y.left, 0, y.size()), 8.0f) << type.name << " at " << sr << " Hz";
        }
}

TEST (Asperity, NodesShareTheSequenceAndProcessWithoutAllocating)
{
    auto mapper = std::make_shared<graphharness::CopyMapper<vlx::Asperity::EffectBase<float, 2, 1>::ProcessorParameters, Params>>();
    mapper->next = recordFor (hiss, 100);

    Effect wet ("Noise", mapper), dry ("Noise Dry", mapper), unnamed ("", mapper);
    EXPECT_EQ (wet.getName(), "Noise");
    EXPECT_EQ (unnamed.getName(), "Asperity");
    EXPECT_EQ (wet.getTailSamples (48000.0f), 1);

    SingleNodeGraph rigA (wet), rigB (dry);
    for (float sr : { 48000.0f, 22050.0f })
    {
        ASSERT_TRUE (rigA.graph.prepare (sr));
        ASSERT_TRUE (rigB.graph.prepare (sr));
        graphharness::Stereo a ((std::size_t) sr), b ((std::size_t) sr);
        for (std::size_t i = 0; i < a.size(); ++i)
            a.left[i] = a.right[i] = b.left[i] = b.right[i] = 0.25f * std::sin (0.05f * (float) i);

        EXPECT_EQ (rigA.runCountingAllocations (a, (int) sr), 0) << sr << " Hz";
        EXPECT_EQ (rigB.runCountingAllocations (b, (int) sr), 0) << sr << " Hz";
        // Both nodes restart from seed 1 at prepare: identical noise whatever the blocks.
        EXPECT_EQ (a.left, b.left) << sr << " Hz";
        EXPECT_NE (a.left, a.right) << sr << " Hz: the channels draw different values";
        EXPECT_GT (signalprobe::rms (a.left, a.size() / 2, a.size()), 0.1) << sr << " Hz: the node faded in";
        rigA.graph.release();
        rigB.graph.release();
    }
}
