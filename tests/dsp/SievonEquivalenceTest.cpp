// The filter node against its slow reference form (tests/dsp/reference): identical samples
// over a table of settings that rest, glide between and switch off and on again.
#include "reference/SievonReference.h"

#include "dsp/Sievon.h"

#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TEST (SievonEquivalence, MatchesTheReferenceBitForBitRestingAndGliding)
{
    using Frame = Eigen::Array<float, 2, 1>;
    struct Setting
    {
        bool enabled;
        float frequency, q, lowHighMix, bandMix;
    };
    // The feedback filters at their defaults (both sides in slope mode), resonant and notch
    // settings, a move of the cut-off and one switched off.
    const Setting schedule[] = { { true, 20.0f, 0.2f, 50.0f, -50.0f },    { true, 20000.0f, 0.2f, -50.0f, -50.0f },
                                 { true, 800.0f, 5.0f, -100.0f, -100.0f }, { true, 1200.0f, 5.0f, -100.0f, -100.0f },
                                 { false, 1200.0f, 5.0f, 0.0f, 0.0f },     { true, 3000.0f, 0.7f, 0.0f, -75.0f },
                                 { true, 150.0f, 0.707f, 100.0f, 30.0f } };
    juce::Random random (12);
    std::vector<Frame> input (128 * 140);
    for (auto& x : input)
        x = Frame (2.0f * random.nextFloat() - 1.0f, 0.3f * (2.0f * random.nextFloat() - 1.0f));

    vlx::Sievon::Algorithm<float, 2, 1> fast;
    reference::sievon::Algorithm<float, 2, 1> slow;
    vlx::Sievon::DspMeters m;
    reference::sievon::DspMeters n;
    std::vector<Frame> a (128), b (128);
    int mismatches = 0, violations = -1;
    {
        NoAllocationScope scope;
        for (int block = 0; block < 140; ++block)
        {
            const auto& s = schedule[block / 20];
            vlx::Sievon::DspParameters<float, 2, 1> p { s.enabled, s.frequency, s.q, s.lowHighMix, s.bandMix };
            reference::sievon::DspParameters<float, 2, 1> r { s.enabled, s.frequency, s.q, s.lowHighMix, s.bandMix };
            const Frame* in[] = { input.data() + 128 * block };
            Frame* fastOut[] = { a.data() };
            Frame* slowOut[] = { b.data() };
            fast.process (p, m, 128, in, fastOut, nullptr, block == 0);
            slow.process (r, n, 128, in, slowOut, nullptr, block == 0);
            for (int i = 0; i < 128; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float x = a[(size_t) i] (ch), y = b[(size_t) i] (ch);
                    mismatches += std::memcmp (&x, &y, sizeof (float)) == 0 ? 0 : 1;
                }
        }
        violations = scope.violations();
    }
    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (violations, 0);
}

// The resting run takes both channels at once, one per lane: loud input that drives the
// feedback curve past its table, and huge and non-finite samples in one channel only, must
// still give the reference's samples (any NaN matching any NaN) at odd block lengths.
TEST (SievonEquivalence, RestingChannelsTogetherMatchTheReferenceWithLoudAndNonFiniteInput)
{
    using Frame = Eigen::Array<float, 2, 1>;
    juce::Random random (13);
    std::vector<Frame> input (128 * 100);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = Frame (40.0f * (2.0f * random.nextFloat() - 1.0f), 0.01f * (2.0f * random.nextFloat() - 1.0f));
    input[3000] = Frame (1.0e30f, 0.5f);
    input[6000] = Frame (0.5f, std::numeric_limits<float>::infinity());
    input[9000] = Frame (std::numeric_limits<float>::quiet_NaN(), 0.5f);

    for (const int block : { 37, 128, 500 })
    {
        vlx::Sievon::Algorithm<float, 2, 1> fast;
        reference::sievon::Algorithm<float, 2, 1> slow;
        vlx::Sievon::DspMeters m;
        reference::sievon::DspMeters n;
        const vlx::Sievon::DspParameters<float, 2, 1> p { true, 2000.0f, 30.0f, 20.0f, -40.0f };
        const reference::sievon::DspParameters<float, 2, 1> r { true, 2000.0f, 30.0f, 20.0f, -40.0f };
        std::vector<Frame> a ((std::size_t) block), b ((std::size_t) block);
        int mismatches = 0;
        for (int pos = 0; pos + block <= (int) input.size(); pos += block)
        {
            const Frame* in[] = { input.data() + pos };
            Frame* fastOut[] = { a.data() };
            Frame* slowOut[] = { b.data() };
            fast.process (p, m, block, in, fastOut, nullptr, pos == 0);
            slow.process (r, n, block, in, slowOut, nullptr, pos == 0);
            for (std::size_t i = 0; i < (std::size_t) block; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float x = a[i] (ch), y = b[i] (ch);
                    mismatches += (std::memcmp (&x, &y, sizeof (float)) == 0 || (std::isnan (x) && std::isnan (y))) ? 0 : 1;
                }
        }
        EXPECT_EQ (mismatches, 0) << "block " << block;
    }
}
