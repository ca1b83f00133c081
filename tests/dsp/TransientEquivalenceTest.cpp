// The transient shaper against its slow reference form (tests/dsp/reference): identical
// samples while the shaping is active, at rest, and when it moves from one to the other.
#include "reference/TransientReference.h"

#include "dsp/Transient.h"

#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace
{
using Frame = Eigen::Array<float, 2, 1>;

struct Renders
{
    std::vector<Frame> fast, slow;
};

// Drums-like bursts; the amount may change before each block.
template <typename AmountAt>
Renders render (int frames, AmountAt amountAt)
{
    juce::Random random (8);
    std::vector<Frame> x ((std::size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const float decay = std::exp (-(float) (i % 9000) / 900.0f);
        x[(std::size_t) i] = Frame (decay * (random.nextFloat() - 0.5f), decay * std::sin (0.02f * (float) i));
    }

    vlx::Transient::Algorithm<float, 2, 1> fast;
    reference::transient::Algorithm<float, 2, 1> slow;
    fast.tune (48000.0f);
    slow.tune (48000.0f);
    vlx::Transient::DspParameters<float, 2, 1> p;
    reference::transient::DspParameters<float, 2, 1> q;
    for (auto* f : { &p.fastRelease, &q.fastRelease, &p.slowRelease, &q.slowRelease })
        *f = 0.2f;
    p.slowAttack = q.slowAttack = 0.1001f;
    p.sharpness = q.sharpness = 7.5f;
    p.rangeDb = q.rangeDb = 60.0f;
    vlx::Transient::DspMeters m;
    reference::transient::DspMeters n;

    Renders r { std::vector<Frame> ((std::size_t) frames), std::vector<Frame> ((std::size_t) frames) };
    for (int pos = 0; pos < frames; pos += 128)
    {
        p.amount = q.amount = amountAt (pos);
        const Frame* inputs[] = { x.data() + pos };
        Frame* fastOut[] = { r.fast.data() + pos };
        Frame* slowOut[] = { r.slow.data() + pos };
        fast.process (p, m, 128, inputs, fastOut, nullptr, pos == 0);
        slow.process (q, n, 128, inputs, slowOut, nullptr, pos == 0);
    }
    return r;
}

double maxDifference (const Renders& r, int begin, int end)
{
    double d = 0.0;
    for (int i = begin; i < end; ++i)
        d = std::max (d, (double) (r.fast[(std::size_t) i] - r.slow[(std::size_t) i]).abs().maxCoeff());
    return d;
}
} // namespace

TEST (TransientEquivalence, IdenticalWhileShapingOrResting)
{
    for (const float amount : { 0.0f, 40.0f, -100.0f, 100.0f })
        EXPECT_EQ (maxDifference (render (96000, [amount] (int) { return amount; }), 0, 96000), 0.0) << amount;
}

TEST (TransientEquivalence, IdenticalAcrossRestAndShaping)
{
    const auto r = render (5 * 48000, [] (int pos) { return (pos >= 48000 && pos < 3 * 48000) ? 60.0f : 0.0f; });
    EXPECT_EQ (maxDifference (r, 0, 5 * 48000), 0.0);
}

TEST (TransientEquivalence, SkippedWeighingAllocatesNothing)
{
    vlx::Transient::Algorithm<float, 2, 1> shaper;
    vlx::Transient::DspParameters<float, 2, 1> p;
    p.amount = 0.0f;
    vlx::Transient::DspMeters m;
    std::vector<Frame> in (128, Frame (0.5f, -0.5f)), out (128);
    const Frame* inputs[] = { in.data() };
    Frame* outputs[] = { out.data() };
    const NoAllocationScope noAllocation;
    shaper.process (p, m, 128, inputs, outputs, nullptr, true);
    EXPECT_TRUE (shaper.wasWeighingSkipped());
    EXPECT_EQ (out[5] (0), 0.5f);
    EXPECT_EQ (noAllocation.violations(), 0);
}
