// The diffuser against its slow reference form (tests/dsp/reference): with the same seeds,
// record and input the outputs are bit-identical while the wet path is open or settled
// at 0. The one permitted difference: stages that rested while the wet path was silent
// restart from silence instead of from the tail the reference kept building.
#include "reference/DrenchelReference.h"

#include "AlgorithmRunner.h"
#include "SignalProbe.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Algorithm = vlx::Drenchel::Algorithm<float, 2, 1, 6, 2>;
using Parameters = vlx::Drenchel::DspParameters<float, 2, 1, 6, 2>;
using Frame = Eigen::Array<float, 2, 1>;

Parameters record (float mix, float decay, float modulation, float scatter)
{
    Parameters p;
    p.mix = mix;
    p.wetLevel = 100.0f;
    p.decay = decay;
    p.size = 50.0f;
    p.modulation = modulation;
    p.scatter = scatter;
    p.alignDelayMs = 150.0f;
    p.preDelayMs = 3.0f;
    p.decayCurve = 100.0f;
    for (int i = 0; i < 6; ++i)
    {
        p.lineLeftMs[i] = 5.0f + 7.3f * (float) i;
        p.lineRightMs[i] = 5.5f + 6.9f * (float) i;
        p.stagePreDelayLeftMs[i] = 1.0f + 0.7f * (float) i;
        p.stagePreDelayRightMs[i] = 1.3f + 0.6f * (float) i;
    }
    return p;
}

struct Renders
{
    std::vector<Frame> optimised, reference;
};

// Both forms, same seeds, blocks of `block` frames; `change (frame, record)` may edit the
// record before each block; both are ticked every 2400 frames (50 ms).
Renders render (Parameters p, int frames, int block, const std::function<void (int, Parameters&)>& change)
{
    std::unique_ptr<Algorithm> optimised;
    std::unique_ptr<reference::Diffuser> slow;
    {
        const vlx::UniformRandom::ScopedSeed seeds (1234u);
        optimised = std::make_unique<Algorithm> (48000.0f);
    }
    {
        const vlx::UniformRandom::ScopedSeed seeds (1234u);
        slow = std::make_unique<reference::Diffuser> (48000.0f);
    }

    juce::Random random (99);
    std::vector<Frame> input ((std::size_t) frames);
    for (auto& x : input)
        x = Frame (0.5f * (2.0f * random.nextFloat() - 1.0f), 0.5f * (2.0f * random.nextFloat() - 1.0f));

    Renders r { std::vector<Frame> ((std::size_t) frames), std::vector<Frame> ((std::size_t) frames) };
    vlx::Drenchel::DspMeters meters;
    for (int pos = 0; pos < frames; pos += block)
    {
        const int n = std::min (block, frames - pos);
        if (change)
            change (pos, p);
        if (pos % 2400 == 0)
        {
            optimised->onTick (p, meters);
            slow->onTick();
        }
        const Frame* inputs[] = { input.data() + pos };
        Frame* outputs[] = { r.optimised.data() + pos };
        optimised->process (p, meters, n, inputs, outputs, nullptr, false);
        slow->process (p, n, input.data() + pos, r.reference.data() + pos);
    }
    return r;
}

double maxDifference (const Renders& r, int begin, int end)
{
    double d = 0.0;
    for (int i = begin; i < end; ++i)
        d = std::max (d, (double) (r.optimised[(std::size_t) i] - r.reference[(std::size_t) i]).abs().maxCoeff());
    return d;
}
} // namespace

TEST (DrenchelEquivalence, IdenticalToTheReferenceWhileTheWetPathIsOpenOrSilent)
{
    struct Case
    {
        float mix, decay, modulation, scatter;
        int block;
    };
    const Case cases[] = {
        { 40, 90, 100, 60.05f, 128 }, { 100, -70, 50, 0, 128 }, { 15, 0, 0, 30, 32 },
        { 0, 90, 100, 60.05f, 128 },  { 0, 0, 0, 0, 32 },       { 100, 100, 100, 100, 128 },
    };
    for (const auto& c : cases)
    {
        const auto r = render (record (c.mix, c.decay, c.modulation, c.scatter), 48000, c.block, {});
        EXPECT_EQ (maxDifference (r, 0, 48000), 0.0) << "mix " << c.mix << " decay " << c.decay << " block " << c.block;
    }
}

TEST (DrenchelEquivalence, IdenticalAcrossCurvesBlockSizesAndMovingSettings)
{
    // Shaped decay curves, host blocks longer and shorter than a run, and settings that
    // move mid-render (so the stages leave their steady loop and come back to it).
    struct Case
    {
        float curve;
        int block;
        bool moving;
    };
    const Case cases[] = { { 250, 512, false }, { 40, 7, false }, { 100, 1000, true }, { 60, 128, true } };
    const std::function<void (int, Parameters&)> move = [] (int pos, Parameters& p) {
        if (pos >= 20000)
            p.size = 35.0f;
        if (pos >= 30000)
            p.decay = -40.0f;
        if (pos >= 36000)
            p.modulation = 20.0f;
    };
    for (const auto& c : cases)
    {
        auto p = record (50, 80, 70, 25);
        p.decayCurve = c.curve;
        const auto r = render (p, 48000, c.block, c.moving ? move : std::function<void (int, Parameters&)> {});
        EXPECT_EQ (maxDifference (r, 0, 48000), 0.0) << "curve " << c.curve << " block " << c.block;
    }
}

TEST (DrenchelEquivalence, ClosingTheWetPathMatchesUntilTheStagesRestAndReopeningIsClickFree)
{
    // Open, closed from 0.5 s, open again from 1.5 s; no modulation, so a restarted
    // stage differs from the reference only by the tail it did not build.
    const std::function<void (int, Parameters&)> change = [] (int pos, Parameters& p) {
        p.mix = (pos >= 24000 && pos < 72000) ? 0.0f : 60.0f;
    };
    const auto r = render (record (60, 60, 0, 60.05f), 144000, 128, change);

    // The fade to 0 lands below -140 dB: up to there at most 1e-7 of the signal apart.
    EXPECT_LT (maxDifference (r, 0, 72000), 1.0e-6);

    // Reopening fades the restarted stages in: no step beyond what the signal itself does.
    std::vector<float> left (r.optimised.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = r.optimised[i] (0);
    EXPECT_LT (signalprobe::maxAbs (left, 72000, 72480), 1.1f * signalprobe::maxAbs (left, 70000, 72000));

    // The difference is the missing tail: it dies away with the decay (about -100 dB
    // of the output level after half a second).
    double differencePower = 0.0, signalPower = 0.0;
    for (int i = 120000; i < 144000; ++i)
    {
        differencePower += (r.optimised[(std::size_t) i] - r.reference[(std::size_t) i]).square().sum();
        signalPower += r.reference[(std::size_t) i].square().sum();
    }
    EXPECT_LT (10.0 * std::log10 (differencePower / signalPower), -100.0);
}

TEST (DrenchelEquivalence, RestingStagesAllocateNothing)
{
    Algorithm a (48000.0f);
    const auto p = record (0, 90, 100, 60.05f);
    auto open = p;
    open.mix = 50.0f;
    std::vector<Frame> in (128, Frame (0.25f, -0.25f)), out (128);
    const Frame* inputs[] = { in.data() };
    Frame* outputs[] = { out.data() };
    vlx::Drenchel::DspMeters meters;
    const NoAllocationScope noAllocation;
    a.process (p, meters, 128, inputs, outputs, nullptr, true);
    EXPECT_TRUE (a.areStagesIdle());
    a.process (open, meters, 128, inputs, outputs, nullptr, false);
    EXPECT_FALSE (a.areStagesIdle());
    EXPECT_EQ (noAllocation.violations(), 0);
}
