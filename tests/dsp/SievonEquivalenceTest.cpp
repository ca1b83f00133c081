// The filter node against its slow reference form (tests/dsp/reference): identical samples
// over a table of settings that rest, glide between and switch off and on again.
#include "reference/SievonReference.h"

#include "dsp/Sievon.h"

#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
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
