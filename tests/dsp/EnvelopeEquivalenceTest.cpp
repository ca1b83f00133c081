// The envelope follower against its slow reference form (tests/dsp/reference): identical
// samples at exponent 1, and within 2e-5 of them where the output is raised to a power, over
// a table of detector settings, block lengths and signals, including exponents that glide,
// silence, huge and non-finite input. Runs start snapped (the settled two-lane loop) and the
// exponent's glide mid-run takes the per-frame loop until it settles again.
#include "reference/EnvelopeReference.h"

#include "dsp/Envelope.h"

#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Frame = Eigen::Array<float, 2, 1>;

struct Setting
{
    int detector;
    float attackMs, releaseMs, exponent, filterHz, link;
};

// Noise bursts at several levels with silent gaps, a slow sine and one loud spike, the same every run.
std::vector<Frame> testSignal (int frames, bool withNonFinite)
{
    juce::Random random (31);
    std::vector<Frame> x ((std::size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const int section = (i / 5000) % 5;
        const float level = section == 0 ? 0.25f : section == 1 ? 0.0f : section == 2 ? 1.0e-4f : section == 3 ? 3.0f : 0.5f;
        x[(std::size_t) i] = Frame (level * (2.0f * random.nextFloat() - 1.0f), level * std::sin (0.003f * (float) i));
    }
    if (frames > 20000)
        x[12345] = Frame (1.0e30f, -7.0f);
    if (withNonFinite && frames > 30000)
    {
        x[27000] = Frame (std::numeric_limits<float>::quiet_NaN(), 0.1f);
        x[29000] = Frame (0.1f, std::numeric_limits<float>::infinity());
    }
    return x;
}

// Bit for bit; any NaN matches any NaN (their sign and payload are not the follower's).
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0 || (std::isnan (a) && std::isnan (b));
}

// The output power |level|^exponent is taken by the bounded lane power, not powf: within 2e-5
// of the reference (relative, with a floor far below any key a dynamics stage tells apart).
// The detector itself stays bit for bit, so the error does not build up.
bool withinPowerBound (float a, float b)
{
    if (sameBits (a, b))
        return true;
    return std::isfinite (a) && std::isfinite (b)
           && std::abs ((double) a - (double) b) <= 2.0e-5 * std::max (std::abs ((double) b), 1.0e-30);
}

// The envelope and its reference side by side, given the same records and input.
struct SideBySide
{
    explicit SideBySide (const Setting& s)
        : p { s.detector, s.attackMs, s.releaseMs, s.exponent, s.filterHz, s.link },
          r { s.detector, s.attackMs, s.releaseMs, s.exponent, s.filterHz, s.link }
    {
    }

    // One block through both; the samples that differ beyond what the exponent in use allows
    // (none at exponent 1).
    int run (const Frame* input, int frames, bool snap)
    {
        a.resize ((std::size_t) frames);
        b.resize ((std::size_t) frames);
        const Frame* inputs[] = { input };
        Frame* fastOut[] = { a.data() };
        Frame* slowOut[] = { b.data() };
        fast.process (p, m, frames, inputs, fastOut, nullptr, snap);
        slow.process (r, n, frames, inputs, slowOut, nullptr, snap);
        int mismatches = 0;
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = a[(std::size_t) i] (ch), y = b[(std::size_t) i] (ch);
                mismatches += (p.exponent == 1.0f ? sameBits (x, y) : withinPowerBound (x, y)) ? 0 : 1;
            }
        return mismatches;
    }

    vlx::Envelope::Algorithm<float, 2, 1> fast;
    reference::envelope::Algorithm<float, 2, 1> slow;
    vlx::Envelope::DspParameters<float, 2, 1> p;
    reference::envelope::DspParameters<float, 2, 1> r;
    vlx::Envelope::DspMeters m;
    reference::envelope::DspMeters n;
    std::vector<Frame> a, b;
};
} // namespace

TEST (EnvelopeEquivalence, MatchesTheReferenceBitForBitAtExponentOneAndWithinTheBoundElsewhere)
{
    const Setting settings[] = {
        { 1, 8.61f, 108.53f, 6.7f, 0.0f, 0.0f },   // the compressors' detector
        { 10, 25.0f, 200.0f, 1.0f, 100.0f, 0.0f }, // the ducker's detector
        { 1, 0.1f, 1.0f, 0.5f, 0.0f, 50.0f },
        { 10, 2.0f, 50.0f, 2.0f, 30.0f, 100.0f },
        { 1, 1.0f, 3000.0f, 100.0f, 0.0f, 0.0f },  // extreme exponents, both ways
        { 1, 1.0f, 3000.0f, 0.01f, 0.0f, 0.0f },
        { 10, 0.0f, 0.0f, 6.7f, 20.0f, 0.0f },
    };
    const int blockLengths[] = { 128, 37, 1000 };

    for (const bool nonFinite : { false, true })
    {
        const auto input = testSignal (48000, nonFinite);
        for (const auto& s : settings)
            for (const int block : blockLengths)
            {
                SideBySide pair (s);
                int mismatches = 0;
                for (int pos = 0; pos + block <= (int) input.size(); pos += block)
                {
                    // The exponent moves once, mid-run, so its glide is covered too.
                    if (pos >= 24000 && s.exponent != 1.0f)
                        pair.p.exponent = pair.r.exponent = s.exponent * 1.5f;
                    mismatches += pair.run (input.data() + pos, block, pos == 0);
                }
                EXPECT_EQ (mismatches, 0) << "detector " << s.detector << ", exponent " << s.exponent << ", block " << block
                                          << (nonFinite ? ", with non-finite input" : "");
            }
    }
}

// Times that change from block to block (the coefficients and the release power are kept
// from one call to the next while they hold) follow the reference exactly as a steady run does.
TEST (EnvelopeEquivalence, TimesChangingBetweenBlocksFollowTheReference)
{
    struct Times
    {
        float attackMs, releaseMs;
    };
    const Times schedule[] = { { 8.61f, 108.53f }, { 8.61f, 20.0f }, { 0.5f, 20.0f }, { 0.5f, 3000.0f }, { 8.61f, 108.53f } };
    const auto input = testSignal (48000, false);
    for (const int detector : { 1, 10 })
        for (const float exponentValue : { 1.0f, 6.7f })
        {
            SideBySide pair ({ detector, 1.0f, 1.0f, exponentValue, 0.0f, 0.0f });
            int mismatches = 0;
            for (int pos = 0, block = 0; pos + 128 <= (int) input.size(); pos += 128, ++block)
            {
                const auto& t = schedule[(block / 3) % 5];
                pair.p.attackMs = pair.r.attackMs = t.attackMs;
                pair.p.releaseMs = pair.r.releaseMs = t.releaseMs;
                mismatches += pair.run (input.data() + pos, 128, pos == 0);
            }
            EXPECT_EQ (mismatches, 0) << "detector " << detector << ", exponent " << exponentValue;
        }
}

TEST (EnvelopeEquivalence, PoweredDetectorAllocatesNothing)
{
    vlx::Envelope::Algorithm<float, 2, 1> envelope;
    vlx::Envelope::DspParameters<float, 2, 1> p { 1, 8.61f, 108.53f, 6.7f, 0.0f, 0.0f };
    vlx::Envelope::DspMeters m;
    const auto input = testSignal (128 * 16, false);
    std::vector<Frame> out (128);
    int violations = -1;
    {
        NoAllocationScope scope;
        for (int pos = 0; pos < (int) input.size(); pos += 128)
        {
            const Frame* inputs[] = { input.data() + pos };
            Frame* outputs[] = { out.data() };
            envelope.process (p, m, 128, inputs, outputs, nullptr, pos == 0);
        }
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}
