#include "dsp/Sievon.h"

#include "AlgorithmRunner.h"
#include "GraphHarness.h"
#include "SignalProbe.h"
#include "support/NoAllocationScope.h"

#include <complex>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
using Algorithm = vlx::Sievon::Algorithm<float, 2, 1>;
using Parameters = vlx::Sievon::DspParameters<float, 2, 1>;
using algorithmrunner::Stereo;

vlx::Sievon::DspMeters meters;

Stereo runFilter (Algorithm& filter, Parameters& p, const Stereo& input, bool snapFirst = true,
                  const std::function<void (int, Parameters&)>& update = {})
{
    return algorithmrunner::run (filter, p, meters, input, snapFirst, 128, update);
}

Stereo noise (std::size_t n, unsigned seed, float amplitude = 0.5f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    Stereo s (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        s.left[i] = d (rng);
        s.right[i] = d (rng);
    }
    return s;
}

// Gain of a sine through the filter, measured after it settled.
double measuredGain (float sampleRate, const Parameters& record, double frequency, double amplitude = 1.0e-3)
{
    Algorithm filter;
    filter.tune (sampleRate);
    Parameters p = record;
    const auto n = static_cast<int> (sampleRate); // one second; the slowest case settles well within it
    const auto out = runFilter (filter, p, algorithmrunner::mono (signalprobe::sine (frequency, sampleRate, n, amplitude)));
    const auto begin = static_cast<std::size_t> (n / 2);
    return signalprobe::measureTone (out.left, frequency, sampleRate, begin, static_cast<std::size_t> (n)).amplitude / amplitude;
}

// Small-signal response of the trapezoidal filter: the analogue prototype with the
// bilinear frequency warping.
std::complex<double> responseOf (double hpWeight, double lpWeight, double bpWeight, double cutoff, double q,
                                 double frequency, double sampleRate)
{
    const double pi = 3.141592653589793;
    const std::complex<double> s (0.0, std::tan (pi * frequency / sampleRate) / std::tan (pi * cutoff / sampleRate));
    const double k = 1.0 / q;
    const auto d = s * s + k * s + 1.0;
    return (hpWeight * s * s + lpWeight + bpWeight * s) / d;
}
} // namespace

// The nine corners of the two mixes and the responses they stand for.
TEST (Sievon, CornerResponsesOfTheTwoMixes)
{
    struct Corner
    {
        const char* name;
        float lowHigh, band;
        double hp, lp, bp; // weights; "k" marks -1/q
    };
    constexpr double minusK = 1.0e9; // placeholder: -k of the row's q
    const std::vector<Corner> corners {
        { "low-pass", -100.0f, -100.0f, 0, 1, 0 },
        { "low-pass minus k band", -100.0f, 0.0f, 0, 1, minusK },
        { "low-pass minus band", -100.0f, 100.0f, 0, 1, -1 },
        { "band-reject", 0.0f, -100.0f, 1, 1, 0 },
        { "all-pass", 0.0f, 0.0f, 1, 1, minusK },
        { "inverted band-pass", 0.0f, 100.0f, 0, 0, -1 },
        { "high-pass", 100.0f, -100.0f, 1, 0, 0 },
        { "high-pass minus k band", 100.0f, 0.0f, 1, 0, minusK },
        { "high-pass minus band", 100.0f, 100.0f, 1, 0, -1 },
    };

    for (const float sampleRate : { 44100.0f, 96000.0f })
        for (const float q : { 0.707f, 3.0f })
            for (const auto& c : corners)
            {
                Parameters p;
                p.frequency = 1000.0f;
                p.q = q;
                p.lowHighMix = c.lowHigh;
                p.bandMix = c.band;
                const double bp = c.bp == minusK ? -1.0 / q : c.bp;

                for (const double f : { 100.0, 700.0, 1000.0, 1400.0, 8000.0 })
                {
                    const double expected = std::abs (responseOf (c.hp, c.lp, bp, 1000.0, q, f, sampleRate));
                    const double measured = measuredGain (sampleRate, p, f);
                    // The feedback path adds about 0.002 to the damping of the linear filter.
                    if (expected > 0.01)
                        EXPECT_NEAR (signalprobe::toDb (measured), signalprobe::toDb (expected), 0.15)
                            << c.name << ", q " << q << ", " << f << " Hz at " << sampleRate << " Hz";
                    else
                        EXPECT_LT (measured, 0.01) << c.name << ", q " << q << ", " << f << " Hz at " << sampleRate << " Hz";
                }
            }
}

TEST (Sievon, LowPassAndBandPassPeakGainsAreCloseToQ)
{
    for (const float q : { 0.707f, 2.0f, 8.0f })
    {
        Parameters p;
        p.frequency = 2000.0f;
        p.q = q;
        p.lowHighMix = -100.0f;
        p.bandMix = -100.0f;
        EXPECT_NEAR (measuredGain (48000.0f, p, 2000.0) / q, 1.0, 0.03) << "low-pass, q " << q;

        p.lowHighMix = 0.0f;
        p.bandMix = 100.0f;
        EXPECT_NEAR (measuredGain (48000.0f, p, 2000.0) / q, 1.0, 0.03) << "band-pass, q " << q;
    }

    // The band-pass is inverted: at the cut-off the output is in anti-phase with the input.
    Algorithm filter;
    filter.tune (48000.0f);
    Parameters p;
    p.frequency = 2000.0f;
    p.bandMix = 100.0f;
    const auto out = runFilter (filter, p, algorithmrunner::mono (signalprobe::sine (2000.0, 48000.0, 9600, 1.0e-3)));
    const double phase = signalprobe::measureTone (out.left, 2000.0, 48000.0, 4800, 9600).phase;
    EXPECT_NEAR (std::abs (std::remainder (phase - 3.141592653589793, 6.283185307179586)), 0.0, 0.05);
}

TEST (Sievon, DisabledIsABitExactCopyAndKeepsTheFilterState)
{
    const auto input = noise (4096, 7u);

    Algorithm filter;
    Parameters p;
    p.enabled = false;
    const auto copy = runFilter (filter, p, input);
    EXPECT_EQ (std::memcmp (copy.left.data(), input.left.data(), input.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (copy.right.data(), input.right.data(), input.size() * sizeof (float)), 0);

    // Filtering A, pausing through B, then filtering C continues exactly where A left off.
    const auto a = noise (1024, 1u), b = noise (1024, 2u), c = noise (1024, 3u);
    Parameters on;
    on.q = 4.0f;
    on.lowHighMix = -100.0f;
    on.bandMix = -100.0f;
    Parameters off = on;
    off.enabled = false;

    Algorithm paused, reference;
    runFilter (paused, on, a);
    runFilter (paused, off, b, false);
    const auto resumed = runFilter (paused, on, c, false);
    runFilter (reference, on, a);
    const auto expected = runFilter (reference, on, c, false);
    EXPECT_EQ (resumed.left, expected.left);
    EXPECT_EQ (resumed.right, expected.right);
}

TEST (Sievon, OutOfRangeValuesAreLimitedBeforeSmoothing)
{
    struct Row
    {
        const char* name;
        Parameters given, limited;
    };
    const auto with = [] (auto change) {
        Parameters p;
        p.lowHighMix = -100.0f;
        p.bandMix = -100.0f;
        change (p);
        return p;
    };
    const std::vector<Row> rows {
        { "frequency 30000", with ([] (Parameters& p) { p.frequency = 30000.0f; }), with ([] (Parameters& p) { p.frequency = 20000.0f; }) },
        { "negative frequency", with ([] (Parameters& p) { p.frequency = -5.0f; }), with ([] (Parameters& p) { p.frequency = 0.0f; }) },
        { "q 0", with ([] (Parameters& p) { p.q = 0.0f; }), with ([] (Parameters& p) { p.q = 0.1f; }) },
        { "q 100", with ([] (Parameters& p) { p.q = 100.0f; }), with ([] (Parameters& p) { p.q = 66.6f; }) },
        { "q infinite", with ([] (Parameters& p) { p.q = INFINITY; }), with ([] (Parameters& p) { p.q = 66.6f; }) },
        { "mixes 150", with ([] (Parameters& p) { p.lowHighMix = 150.0f; p.bandMix = 150.0f; }),
          with ([] (Parameters& p) { p.lowHighMix = 100.0f; p.bandMix = 100.0f; }) },
        { "mixes -150", with ([] (Parameters& p) { p.lowHighMix = -150.0f; p.bandMix = -150.0f; }),
          with ([] (Parameters& p) { p.lowHighMix = -100.0f; p.bandMix = -100.0f; }) },
    };

    const auto input = noise (2048, 11u);
    for (auto row : rows)
    {
        Algorithm a, b;
        // Start from the defaults and glide, so the limit also applies to the smoothers' targets.
        Parameters start;
        runFilter (a, start, noise (256, 5u));
        runFilter (b, start, noise (256, 5u));
        const auto given = runFilter (a, row.given, input, false);
        const auto limited = runFilter (b, row.limited, input, false);
        EXPECT_EQ (given.left, limited.left) << row.name;
    }
}

TEST (Sievon, SnapJumpsAndTheGlideCovers90PercentIn10Ms)
{
    for (const float sampleRate : { 44100.0f, 48000.0f, 96000.0f })
    {
        Algorithm filter;
        filter.tune (sampleRate);
        Parameters p;
        p.frequency = 1000.0f;
        const Stereo silence (static_cast<std::size_t> (sampleRate * 0.01f));
        runFilter (filter, p, Stereo (16));
        EXPECT_EQ (filter.getFrequency(), 1000.0f);

        p.frequency = 2000.0f;
        runFilter (filter, p, silence, false);
        EXPECT_NEAR (filter.getFrequency(), 1900.0f, 5.0f) << sampleRate;

        p.frequency = 5000.0f;
        runFilter (filter, p, Stereo (1), true);
        EXPECT_EQ (filter.getFrequency(), 5000.0f) << "snap at " << sampleRate;
    }
}

TEST (Sievon, LoudResonanceStaysBounded)
{
    // A linear band-pass at q 66.6 would ring up to 66.6 times the input.
    Algorithm filter;
    Parameters p;
    p.frequency = 1000.0f;
    p.q = 66.6f;
    p.bandMix = 100.0f;
    const auto out = runFilter (filter, p, algorithmrunner::mono (signalprobe::sine (1000.0, 48000.0, 48000, 1.0)));
    const float peak = signalprobe::maxAbs (out.left, 0, out.size());
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 12.0f);
    EXPECT_GT (peak, 1.0f);
}

TEST (Sievon, CutOffStaysBelowNyquistAtLowRates)
{
    for (const float sampleRate : { 8000.0f, 22050.0f, 32000.0f, 40000.0f })
    {
        Algorithm filter;
        filter.tune (sampleRate);
        Parameters p;
        p.frequency = 20000.0f;
        p.q = 10.0f;
        p.lowHighMix = -100.0f;
        p.bandMix = -100.0f;
        const auto out = runFilter (filter, p, noise (static_cast<std::size_t> (sampleRate), 3u));
        EXPECT_TRUE (std::isfinite (signalprobe::rms (out.left, 0, out.size()))) << sampleRate;
        EXPECT_LT (signalprobe::maxAbs (out.left, 0, out.size()), 20.0f) << sampleRate;
    }
}

TEST (Sievon, ResetClearsTheStateAndBadInputDoesNotStick)
{
    Parameters p;
    p.q = 5.0f;
    p.lowHighMix = -100.0f;
    p.bandMix = -100.0f;
    Stereo impulse (512);
    impulse.left[0] = impulse.right[0] = 1.0f;

    Algorithm fresh, used;
    const auto expected = runFilter (fresh, p, impulse);
    runFilter (used, p, noise (1000, 4u));
    used.reset();
    EXPECT_EQ (runFilter (used, p, impulse, false).left, expected.left);

    Stereo broken = noise (256, 9u);
    broken.left[10] = NAN;
    broken.right[20] = INFINITY;
    runFilter (used, p, broken, false);
    const auto after = runFilter (used, p, noise (256, 10u), false);
    EXPECT_TRUE (std::isfinite (signalprobe::rms (after.left, 0, after.size())));
    EXPECT_TRUE (std::isfinite (signalprobe::rms (after.right, 0, after.size())));
}

TEST (Sievon, ProcessingAllocatesNothing)
{
    Algorithm filter;
    Parameters p;
    p.q = 3.0f;
    std::vector<algorithmrunner::Frame> in (128, algorithmrunner::Frame (0.25f, -0.25f)), out (128);
    const algorithmrunner::Frame* inputs[] = { in.data() };
    algorithmrunner::Frame* outputs[] = { out.data() };

    int violations = -1;
    {
        NoAllocationScope scope;
        for (int block = 0; block < 64; ++block)
        {
            p.frequency = 200.0f + 50.0f * static_cast<float> (block);
            p.enabled = block % 7 != 3;
            filter.process (p, meters, 128, inputs, outputs, nullptr, block == 0);
        }
        filter.tune (96000.0f);
        filter.reset();
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}

TEST (Sievon, EffectNameAndSingleRetunedAlgorithm)
{
    using Effect = vlx::Sievon::Effect<float, 2, 1>;
    using Mapper = graphharness::CopyMapper<vlx::Sievon::ProcessorParameters<float, 2, 1>, Parameters>;

    Effect unnamed ("", std::make_shared<Mapper>());
    Effect named ("LP Filter Dry", std::make_shared<Mapper>());
    EXPECT_EQ (unnamed.getName(), "Sievon");
    EXPECT_EQ (named.getName(), "LP Filter Dry");
    EXPECT_EQ (named.getAlgorithm (48000.0f), nullptr);

    named.prepareImpl ({ 48000.0f }, 128, false, 48000.0f);
    auto* a = named.getAlgorithm (44100.0f);
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (named.getAlgorithm (96000.0f), a);
    EXPECT_EQ (named.getTypedAlgorithm()->getSampleRate(), 96000.0f);
    named.releaseImpl();
}
