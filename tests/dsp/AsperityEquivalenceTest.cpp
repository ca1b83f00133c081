// The noise stage against its slow reference form (tests/dsp/reference): with the same
// seed, record and input the outputs are bit-identical while the amount is above 0 or
// settled at 0. After a rest the noise sequence and the filter memories differ (nothing
// was drawn while resting), so there the statistics must match instead.
#include "reference/AsperityReference.h"

#include "SignalProbe.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <vector>

namespace
{
using Algorithm = vlx::Asperity::Algorithm<float, 2, 1>;
using Parameters = vlx::Asperity::DspParameters<float, 2, 1>;
using Frame = Eigen::Array<float, 2, 1>;

Parameters record (float amount, float filterHz, float mod, float hiss, float saturation, float crush)
{
    Parameters p;
    p.amountPercent = amount;
    p.amountScale = 1.0f;
    p.noiseFilterHz = filterHz;
    p.bitDepth = 6.0f;
    p.modNoisePercent = mod;
    p.hissPercent = hiss;
    p.saturationPercent = saturation;
    p.crushPercent = crush;
    p.reservedA = p.reservedB = 0.0f;
    p.emphasisDb = 10.0f;
    return p;
}

struct Renders
{
    std::vector<Frame> input, optimised, reference;

    std::vector<float> channel (const std::vector<Frame>& v, int c) const
    {
        std::vector<float> x (v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            x[i] = v[i] (c);
        return x;
    }
};

// Overwrites some input samples (per channel) after the test signal is made.
using Spoiler = std::function<void (std::vector<Frame>&)>;

Renders render (Parameters p, int frames, int block, const std::function<void (int, Parameters&)>& change = {},
                const Spoiler& spoil = {})
{
    Algorithm optimised;
    reference::asperity::Noise slow;
    optimised.tune (48000.0f);
    slow.tune (48000.0f);
    optimised.seed (5u);
    slow.seed (5u);

    juce::Random random (3);
    Renders r { std::vector<Frame> ((std::size_t) frames), std::vector<Frame> ((std::size_t) frames),
                std::vector<Frame> ((std::size_t) frames) };
    for (std::size_t i = 0; i < r.input.size(); ++i)
        r.input[i] = Frame (0.4f * std::sin (0.031f * (float) i) + 0.1f * (random.nextFloat() - 0.5f),
                            0.3f * std::sin (0.017f * (float) i));
    if (spoil)
        spoil (r.input);

    vlx::Asperity::DspMeters meters;
    for (int pos = 0; pos < frames; pos += block)
    {
        const int n = std::min (block, frames - pos);
        if (change)
            change (pos, p);
        const Frame* inputs[] = { r.input.data() + pos };
        Frame* outputs[] = { r.optimised.data() + pos };
        optimised.process (p, meters, n, inputs, outputs, nullptr, pos == 0);
        slow.process (p, n, r.input.data() + pos, r.reference.data() + pos, pos == 0);
    }
    return r;
}

// Bit patterns, so that NaN outputs compare too; the first frame where they differ, or -1.
int firstDifferentFrame (const Renders& r)
{
    for (std::size_t i = 0; i < r.optimised.size(); ++i)
        for (int c = 0; c < 2; ++c)
            if (std::bit_cast<std::uint32_t> (r.optimised[i] (c)) != std::bit_cast<std::uint32_t> (r.reference[i] (c)))
                return (int) i;
    return -1;
}

double maxDifference (const Renders& r, int begin, int end)
{
    double d = 0.0;
    for (int i = begin; i < end; ++i)
        d = std::max (d, (double) (r.optimised[(std::size_t) i] - r.reference[(std::size_t) i]).abs().maxCoeff());
    return d;
}
} // namespace

TEST (AsperityEquivalence, IdenticalToTheReferenceWithNoiseOnOrSettledOff)
{
    const Parameters cases[] = {
        record (100, 666, 100, 0, 0, 0),  // GRIT
        record (35, 3000, 30, 0, 100, 0), // GRIME
        record (60, 3000, 0, 0, 0, 100),  // BIT
        record (100, 3000, 15, 100, 0, 0), // HISS
        record (0, 666, 100, 0, 0, 0),
        record (0, 3000, 15, 100, 0, 0),
    };
    for (const auto& p : cases)
        for (const int block : { 128, 32 })
        {
            const auto r = render (p, 24000, block);
            EXPECT_EQ (maxDifference (r, 0, 24000), 0.0) << "amount " << p.amountPercent << " hiss " << p.hissPercent;
        }
}

TEST (AsperityEquivalence, IdenticalToTheReferenceWhileControlsGlideAndSettle)
{
    // Every audible control moves at some point and then rests, so runs with gliding
    // controls, runs that settle part-way and settled runs all meet the reference.
    const std::function<void (int, Parameters&)> change = [] (int pos, Parameters& p) {
        if (pos >= 4800)
            p.amountPercent = 35.0f;
        if (pos >= 9600)
            p.noiseFilterHz = 3000.0f;
        if (pos >= 14400)
        {
            p.emphasisDb = 4.0f;
            p.crushPercent = 100.0f;
            p.saturationPercent = 60.0f;
        }
        if (pos >= 19200)
        {
            p.modNoisePercent = 15.0f;
            p.hissPercent = 100.0f;
            p.bitDepth = 10.0f;
        }
    };
    for (const int block : { 128, 100, 32 })
    {
        const auto r = render (record (100, 666, 100, 0, 0, 0), 36000, block, change);
        EXPECT_EQ (maxDifference (r, 0, 36000), 0.0) << "block " << block;
    }
}

TEST (AsperityEquivalence, IdenticalToTheReferenceThroughNonFiniteHugeAndTinyInputs)
{
    // NaN, infinities, huge and subnormal samples, on one channel at a time or both, reach
    // every branch of the quantiser and the de-emphasis hold; the filters recover after
    // each block. Block 1 and 512 runs, settled and with the amount gliding down and back.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // A settled amount of 0 hands the input on as it is, where the reference adds +0 to a
    // -0 input: negative zeros only go in where the noise runs.
    const auto spoilerFor = [&] (bool negativeZeros) -> Spoiler {
        return [negativeZeros] (std::vector<Frame>& x) {
            const struct
            {
                int frame, channel;
                float value;
            } marks[] = { { 700, 0, nan },      { 1500, 1, inf },      { 2300, 0, -inf },     { 2301, 1, -inf },
                          { 3100, 0, 3.0e20f }, { 3900, 1, -1.0e15f }, { 4700, 0, 1.0e-40f }, { 4701, 1, -1.0e-40f },
                          { 5500, 0, nan },     { 5500, 1, nan },      { 6300, 1, 2.0f },     { 7100, 0, -0.0f } };
            for (const auto& m : marks)
                x[(std::size_t) m.frame] ((int) m.channel) = m.value;
            const float zero = negativeZeros ? -0.0f : 0.0f;
            for (int i = 8000; i < 8200; ++i)
                x[(std::size_t) i] = Frame (i % 2 == 0 ? 0.0f : zero, 0.0f); // exact silence
            if (! negativeZeros)
                x[7100] (0) = 0.0f;
        };
    };
    // Down and back up without reaching 0, where the noise would rest (the next test).
    const std::function<void (int, Parameters&)> glide = [] (int pos, Parameters& p) {
        p.amountPercent = pos >= 2000 && pos < 6000 ? 10.0f : 60.0f;
    };
    const Parameters cases[] = {
        record (100, 666, 100, 0, 0, 0),
        record (35, 3000, 30, 0, 100, 0),
        record (60, 3000, 0, 0, 0, 100),
        record (100, 3000, 15, 100, 0, 0),
        record (0, 3000, 15, 100, 100, 100),
    };
    for (const auto& p : cases)
        for (const int block : { 1, 512 })
            for (const bool moving : { false, true })
            {
                const auto r = render (p, 9000, block, moving ? glide : std::function<void (int, Parameters&)> {},
                                       spoilerFor (p.amountPercent > 0.0f));
                EXPECT_EQ (firstDifferentFrame (r), -1)
                    << "amount " << p.amountPercent << " block " << block << (moving ? " gliding" : "");
            }
}

TEST (AsperityEquivalence, AfterARestTheNoiseHasTheReferenceStatistics)
{
    // Off for the first half second, then HISS at 100 %: the added noise has the
    // reference's level and tilt within 0.3 dB, and the switch-on does not click.
    const std::function<void (int, Parameters&)> change = [] (int pos, Parameters& p) {
        p.amountPercent = pos >= 24000 ? 100.0f : 0.0f;
    };
    const auto r = render (record (0, 3000, 15, 100, 0, 0), 4 * 48000, 128, change);
    EXPECT_EQ (maxDifference (r, 0, 24000), 0.0);

    const auto x = r.channel (r.input, 0);
    std::vector<float> added[2];
    for (int k = 0; k < 2; ++k)
    {
        const auto y = r.channel (k == 0 ? r.optimised : r.reference, 0);
        added[k].resize (y.size());
        for (std::size_t i = 0; i < y.size(); ++i)
            added[k][i] = y[i] - x[i];
    }
    const auto band = [&] (int k, double lo, double hi) {
        return signalprobe::bandVariance (added[k], 48000.0, 48000, added[k].size(), lo, hi);
    };
    for (const auto& [lo, hi] : { std::pair { 200.0, 2000.0 }, std::pair { 5000.0, 7000.0 }, std::pair { 15000.0, 20000.0 } })
        EXPECT_NEAR (10.0 * std::log10 (band (0, lo, hi) / band (1, lo, hi)), 0.0, 0.3) << lo << " Hz";

    EXPECT_LT (signalprobe::maxAbs (added[0], 24000, 24480), 2.0f * signalprobe::maxAbs (added[1], 24000, 24480) + 1.0e-3f);
}

TEST (AsperityEquivalence, RestingAndWakingAllocateNothing)
{
    Algorithm a;
    a.tune (48000.0f);
    auto p = record (0, 3000, 15, 100, 0, 0);
    std::vector<Frame> in (128, Frame (0.25f, -0.25f)), out (128);
    const Frame* inputs[] = { in.data() };
    Frame* outputs[] = { out.data() };
    vlx::Asperity::DspMeters meters;
    const NoAllocationScope noAllocation;
    a.process (p, meters, 128, inputs, outputs, nullptr, true);
    EXPECT_TRUE (a.isResting());
    p.amountPercent = 50.0f;
    a.process (p, meters, 128, inputs, outputs, nullptr, false);
    EXPECT_FALSE (a.isResting());
    EXPECT_EQ (noAllocation.violations(), 0);
}
