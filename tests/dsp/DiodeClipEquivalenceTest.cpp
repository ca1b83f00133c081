// The diode clipper against its slow reference form (tests/dsp/reference): every type,
// settled and while its controls glide, must give the same samples bit for bit.
#include "reference/DiodeClipReference.h"

#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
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
