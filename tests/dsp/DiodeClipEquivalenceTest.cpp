// The diode clipper against its slow reference form (tests/dsp/reference): every type,
// settled and while its controls glide, must give the same samples bit for bit.
#include "reference/DiodeClipReference.h"

#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (DiodeClipEquivalence, EveryTypeMatchesTheReferenceExactlySettledAndGliding)
{
    using Frame = Eigen::Array<float, 2, 1>;
    juce::Random random (21);
    std::vector<Frame> x (3 * 48000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = Frame (0.6f * std::sin (0.013f * (float) i) + 0.2f * (random.nextFloat() - 0.5f), 0.5f * (random.nextFloat() - 0.5f));

    for (unsigned int type = 0; type < 7; ++type)
        for (const float drive : { 0.0f, 18.0f })
        {
            vlx::DiodeClip::Algorithm<float, 2, 1> fast;
            reference::diodeclip::Algorithm<float, 2, 1> slow;
            fast.tune (48000.0f);
            slow.tune (48000.0f);
            vlx::DiodeClip::DspParameters<float, 2, 1> p;
            reference::diodeclip::DspParameters<float, 2, 1> q;
            vlx::DiodeClip::DspMeters m;
            reference::diodeclip::DspMeters n;
            std::vector<Frame> a (128), b (128);
            double worst = 0.0;
            for (std::size_t pos = 0; pos < x.size(); pos += 128)
            {
                // A move of drive, corners and type a third of the way in, then rest.
                const bool moved = pos >= 48000;
                p.clipperType = q.clipperType = moved ? type : 0u;
                p.driveDb = q.driveDb = moved ? drive : 0.0f;
                p.outputGainDb = q.outputGainDb = moved ? -0.5f * drive : 0.0f;
                p.lowpassHz = q.lowpassHz = moved ? 12000.0f : 20000.0f;
                p.highpassHz = q.highpassHz = moved ? 40.0f : 20.0f;
                const Frame* inputs[] = { x.data() + pos };
                Frame* fastOut[] = { a.data() };
                Frame* slowOut[] = { b.data() };
                fast.process (p, m, 128, inputs, fastOut, nullptr, pos == 0);
                slow.process (q, n, 128, inputs, slowOut, nullptr, pos == 0);
                for (std::size_t i = 0; i < 128; ++i)
                    worst = std::max (worst, (double) (a[i] - b[i]).abs().maxCoeff());
            }
            EXPECT_EQ (worst, 0.0) << "type " << type << " drive " << drive;
        }
}

// Both channels run together, one per lane: odd block lengths, channels that disagree, huge
// and non-finite samples in one channel only must still give the reference's samples (any
// NaN matching any NaN), and the paired run allocates nothing.
TEST (DiodeClipEquivalence, PairedChannelsMatchTheReferenceWithHugeAndNonFiniteInput)
{
    using Frame = Eigen::Array<float, 2, 1>;
    juce::Random random (23);
    std::vector<Frame> x (48000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = Frame (0.8f * (random.nextFloat() - 0.5f), 2.0f * std::sin (0.002f * (float) i));
    x[9000] = Frame (1.0e30f, 0.1f);
    x[21000] = Frame (std::numeric_limits<float>::infinity(), -0.3f);
    x[33000] = Frame (0.2f, std::numeric_limits<float>::quiet_NaN());

    const auto same = [] (float u, float v) { return u == v || (std::isnan (u) && std::isnan (v)); };

    for (unsigned int type = 0; type < 7; ++type)
        for (const int block : { 37, 512 })
        {
            vlx::DiodeClip::Algorithm<float, 2, 1> fast;
            reference::diodeclip::Algorithm<float, 2, 1> slow;
            fast.tune (48000.0f);
            slow.tune (48000.0f);
            vlx::DiodeClip::DspParameters<float, 2, 1> p;
            reference::diodeclip::DspParameters<float, 2, 1> q;
            p.clipperType = q.clipperType = type;
            p.driveDb = q.driveDb = 12.0f;
            vlx::DiodeClip::DspMeters m;
            reference::diodeclip::DspMeters n;
            std::vector<Frame> a ((std::size_t) block), b ((std::size_t) block);
            int mismatches = 0, violations = 0;
            for (std::size_t pos = 0; pos + (std::size_t) block <= x.size(); pos += (std::size_t) block)
            {
                const Frame* inputs[] = { x.data() + pos };
                Frame* fastOut[] = { a.data() };
                Frame* slowOut[] = { b.data() };
                {
                    NoAllocationScope scope;
                    fast.process (p, m, block, inputs, fastOut, nullptr, pos == 0);
                    violations += scope.violations();
                }
                slow.process (q, n, block, inputs, slowOut, nullptr, pos == 0);
                for (std::size_t i = 0; i < (std::size_t) block; ++i)
                    for (int c = 0; c < 2; ++c)
                        mismatches += same (a[i] (c), b[i] (c)) ? 0 : 1;
            }
            EXPECT_EQ (mismatches, 0) << "type " << type << " block " << block;
            EXPECT_EQ (violations, 0) << "type " << type << " block " << block;
        }
}
