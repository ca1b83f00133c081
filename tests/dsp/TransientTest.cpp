#include "dsp/Transient.h"

#include "AlgorithmRunner.h"
#include "GraphHarness.h"
#include "SignalProbe.h"
#include "support/NoAllocationScope.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
using Algorithm = vlx::Transient::Algorithm<float, 2, 1>;
using Parameters = vlx::Transient::DspParameters<float, 2, 1>;
using algorithmrunner::Stereo;

// The record as the transient mapper writes it for a length of 100 ms.
Parameters shaper (float amount, float rangeDb = 60.0f, bool normalise = true)
{
    Parameters p;
    p.amount = amount;
    p.rangeDb = rangeDb;
    p.normalise = normalise;
    p.sharpness = 7.5f;
    p.fastAttack = 0.0001f;
    p.fastRelease = 0.2f;
    p.slowAttack = 0.1001f;
    p.slowRelease = 0.2f;
    return p;
}

Stereo shape (Algorithm& transient, Parameters p, const Stereo& input, bool snapFirst = true)
{
    vlx::Transient::DspMeters meters;
    return algorithmrunner::run (transient, p, meters, input, snapFirst);
}

// Silence, then a steady DC burst of `level` from frame `onset`.
Stereo burst (std::size_t onset, std::size_t length, float level)
{
    Stereo s (onset + length);
    std::fill (s.left.begin() + (long) onset, s.left.end(), level);
    std::fill (s.right.begin() + (long) onset, s.right.end(), -level);
    return s;
}

Stereo noise (std::size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    Stereo s (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Bursts with gaps, so both envelopes move.
        const float gate = (i / 2000) % 3 == 0 ? 0.0f : 1.0f;
        s.left[i] = d (rng) * gate;
        s.right[i] = d (rng) * gate * 0.3f;
    }
    return s;
}
} // namespace

TEST (Transient, GainPairsOfTheWorkedExamples)
{
    struct Row
    {
        const char* name;
        Parameters record;
        float transientGain, sustainGain;
    };
    const std::vector<Row> rows {
        { "amount 0", shaper (0.0f), 1.0f, 1.0f },
        { "amount 50, normalised", shaper (50.0f), 1.0f, std::pow (10.0f, -1.5f) },
        { "amount -70, normalised", shaper (-70.0f), std::pow (10.0f, -2.1f), 1.0f },
        { "amount 30, not normalised", shaper (30.0f, 60.0f, false), std::pow (10.0f, 0.9f), 1.0f },
        { "amount 100, range 12", shaper (100.0f, 12.0f), 1.0f, std::pow (10.0f, -0.6f) },
        { "amount 150 is 100", shaper (150.0f, 12.0f), 1.0f, std::pow (10.0f, -0.6f) },
    };
    for (const auto& row : rows)
    {
        Algorithm transient;
        shape (transient, row.record, Stereo (16));
        EXPECT_NEAR (transient.getTransientGain() / row.transientGain, 1.0f, 1.0e-4f) << row.name;
        EXPECT_NEAR (transient.getSustainGain() / row.sustainGain, 1.0f, 1.0e-4f) << row.name;
    }
}

TEST (Transient, NeutralCasesApplyOnlyTheOutputGain)
{
    const auto input = noise (24000, 42u);
    struct Row
    {
        const char* name;
        Parameters record;
    };
    auto disabled = shaper (100.0f);
    disabled.enabled = false;
    disabled.outputGain = 0.5f;
    auto neutral = shaper (0.0f);
    neutral.outputGain = 2.0f;

    for (const auto& row : { Row { "amount 0", neutral }, Row { "disabled", disabled } })
    {
        Algorithm transient;
        const auto out = shape (transient, row.record, input);
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], input.left[i] * row.record.outputGain, 1.0e-6f) << row.name << ", seed 42, frame " << i;
            ASSERT_NEAR (out.right[i], input.right[i] * row.record.outputGain, 1.0e-6f) << row.name << ", seed 42, frame " << i;
        }
    }
}

TEST (Transient, OnsetKeepsTheTransientGainAndTheSustainFalls)
{
    for (const float sampleRate : { 44100.0f, 96000.0f })
    {
        // Amount 50, range 60: transient gain 1, sustain 0.0316.
        Algorithm emphasise;
        emphasise.tune (sampleRate);
        const auto onset = static_cast<std::size_t> (sampleRate * 0.1f);
        const auto input = burst (onset, static_cast<std::size_t> (sampleRate * 2.0f), 0.5f);
        const auto out = shape (emphasise, shaper (50.0f), input);
        const auto gainAt = [&] (std::size_t i) { return out.left[i] / input.left[i]; };

        EXPECT_GT (gainAt (onset + 2), 0.95f) << sampleRate;
        EXPECT_EQ (out.left[onset + 2], -out.right[onset + 2]) << "one gain for both channels";
        // Once the slow envelope has caught up with a steady level, both weights are a half.
        EXPECT_NEAR (gainAt (input.size() - 1), 0.5f * (1.0f + std::pow (10.0f, -1.5f)), 0.01f) << sampleRate;
        for (std::size_t i = onset + 1; i < input.size(); ++i)
            ASSERT_LE (gainAt (i), gainAt (i - 1) + 1.0e-6f) << "falls monotonically, frame " << i;

        // Amount -70 softens the same onset: the transient gain is 0.0079.
        Algorithm soften;
        soften.tune (sampleRate);
        const auto soft = shape (soften, shaper (-70.0f), input);
        EXPECT_LT (soft.left[onset + 2] / input.left[onset + 2], 0.05f) << sampleRate;
        EXPECT_NEAR (soft.left.back() / input.left.back(), 0.5f * (1.0f + std::pow (10.0f, -2.1f)), 0.01f) << sampleRate;
    }
}

TEST (Transient, SlowLevelShiftsTheBalanceTowardsSustain)
{
    // +12 dB on the slow envelope (a "transientamount" of 200) pushes a steady signal
    // towards the sustain gain.
    const auto input = burst (4800, 96000, 0.5f);
    Algorithm plain, shifted;
    auto p = shaper (100.0f);
    const float plainGain = shape (plain, p, input).left.back() / 0.5f;
    p.slowLevelDb = 12.0f;
    const float shiftedGain = shape (shifted, p, input).left.back() / 0.5f;
    EXPECT_LT (shiftedGain, plainGain - 0.2f);
    EXPECT_GT (shiftedGain, 0.001f);
}

TEST (Transient, SilenceAndBadInputStayFinite)
{
    Algorithm transient;
    const auto silent = shape (transient, shaper (100.0f), Stereo (48000));
    EXPECT_EQ (signalprobe::maxAbs (silent.left, 0, silent.size()), 0.0f);

    Stereo broken = noise (512, 5u);
    broken.left[100] = NAN;
    broken.right[200] = INFINITY;
    shape (transient, shaper (100.0f), broken, false);
    const auto after = shape (transient, shaper (100.0f), noise (4096, 6u), false);
    EXPECT_TRUE (std::isfinite (signalprobe::rms (after.left, 0, after.size())));
    EXPECT_TRUE (std::isfinite (transient.getLastShapingGain()));

    // Times of zero and a sharpness far beyond the mapper's keep the exponentials in range.
    auto extreme = shaper (100.0f);
    extreme.fastAttack = extreme.fastRelease = extreme.slowAttack = extreme.slowRelease = 0.0f;
    extreme.sharpness = 1.0e6f;
    for (const float sampleRate : { 8000.0f, 192000.0f })
    {
        Algorithm fast;
        fast.tune (sampleRate);
        const auto out = shape (fast, extreme, noise (4096, 7u));
        EXPECT_TRUE (std::isfinite (signalprobe::rms (out.left, 0, out.size()))) << sampleRate;
    }
}

TEST (Transient, ResetEnvelopesRestartsTheOnset)
{
    const auto input = burst (0, 48000, 0.5f);
    Algorithm transient;
    auto p = shaper (50.0f);
    shape (transient, p, input);
    // Steady now; a restart of the envelopes makes the next frame an onset again.
    p.resetEnvelopes = true;
    const auto restarted = shape (transient, p, burst (0, 1, 0.5f), false);
    EXPECT_GT (restarted.left[0] / 0.5f, 0.95f);

    // A node reset keeps them.
    Algorithm kept;
    shape (kept, shaper (50.0f), input);
    kept.reset();
    EXPECT_LT (shape (kept, shaper (50.0f), burst (0, 1, 0.5f), false).left[0] / 0.5f, 0.6f);
}

TEST (Transient, ProcessingAllocatesNothing)
{
    Algorithm transient;
    auto p = shaper (60.0f);
    vlx::Transient::DspMeters meters;
    std::vector<algorithmrunner::Frame> in (128, algorithmrunner::Frame (0.5f, -0.25f)), out (128);
    const algorithmrunner::Frame* inputs[] = { in.data() };
    algorithmrunner::Frame* outputs[] = { out.data() };

    int violations = -1;
    {
        NoAllocationScope scope;
        for (int block = 0; block < 64; ++block)
        {
            p.amount = static_cast<float> (block * 3 - 100);
            p.resetEnvelopes = block % 16 == 0;
            transient.process (p, meters, 128, inputs, outputs, nullptr, block == 0);
        }
        transient.tune (44100.0f);
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}

TEST (Transient, EffectName)
{
    using Mapper = graphharness::CopyMapper<vlx::Transient::ProcessorParameters<float, 2, 1>, Parameters>;
    using Effect = vlx::Transient::Effect<float, 2, 1>;
    EXPECT_EQ (Effect ("", std::make_shared<Mapper>()).getName(), "Transient");
    EXPECT_EQ (Effect ("Transient", std::make_shared<Mapper>()).getNumInputs(), 1);
}
