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

#include <bit>
#include <cmath>
#include <cstdint>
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

TEST (DrenchelEquivalence, AStageRunMatchesTheReferenceStageSampleBySample)
{
    // One stage fed in runs against the reference stage fed per sample, from a fresh
    // start: lines that grow past what has been written, a reset that leaves old audio in
    // the buffers, the deepest wander, a gain glide and a shaped curve. The runs must
    // take their steady loop only where every tap they read is open, and step the fades
    // that are still rising there exactly as the guarded reads do.
    struct Event
    {
        int frame;
        float sizeFactor, lineMs, preDelayMs, depthSamples, gain, curve;
        bool reset;
    };
    const Event events[] = {
        { 0, 0.2f, 20.0f, 3.0f, 30.0f, 0.8f, 1.0f, false },
        { 4000, 1.0f, 180.0f, 25.0f, 30.0f, 0.8f, 1.0f, false }, // line taps glide out towards 8640 samples
        { 20000, 1.0f, 180.0f, 25.0f, 48.0f, -0.9f, 2.5f, false },
        { 30000, 0.3f, 60.0f, 10.0f, 48.0f, -0.9f, 2.5f, true }, // stale audio behind a reset
        { 31000, 1.0f, 30.0f, 10.0f, 0.0f, 0.5f, 1.0f, false },
        { 35000, 1.0f, 30.0f, 300.0f, 0.0f, 0.5f, 1.0f, false }, // pre-delay taps glide out past the fill
    };
    for (const int run : { 1, 32, 128, 512, 1000 })
    {
        std::unique_ptr<vlx::Drenchel::Stage> optimised;
        std::unique_ptr<reference::Stage> slow;
        {
            const vlx::UniformRandom::ScopedSeed seeds (77u);
            optimised = std::make_unique<vlx::Drenchel::Stage> (48000.0);
        }
        {
            const vlx::UniformRandom::ScopedSeed seeds (77u);
            slow = std::make_unique<reference::Stage> (48000.0);
        }
        optimised->setScatterAngle (0.7f);
        slow->setScatterAngle (0.7f);
        optimised->update();
        slow->update();
        optimised->acquireMatrix();
        slow->acquireMatrix();

        juce::Random random (5);
        float carrierOptimised[2] {}, carrierSlow[2] {};
        float curve = 1.0f;
        int mismatch = -1;
        constexpr int frames = 64000;
        std::vector<float> left (1024), right (1024);
        for (int pos = 0; pos < frames && mismatch < 0; pos += run)
        {
            const int n = std::min (run, frames - pos);
            for (const auto& e : events)
                if (e.frame >= pos && e.frame < pos + n)
                {
                    const auto apply = [&] (auto& stage, float* carrier) {
                        if (e.reset)
                        {
                            stage.resetLines();
                            carrier[0] = carrier[1] = 0.0f;
                        }
                        stage.setSizeFactor (e.sizeFactor);
                        stage.setModDepthTarget (e.depthSamples);
                        stage.setGainTargets (e.gain);
                        stage.setNominalLengths (e.lineMs, e.lineMs * 1.07f, e.preDelayMs, e.preDelayMs * 0.9f);
                    };
                    apply (*optimised, carrierOptimised);
                    apply (*slow, carrierSlow);
                    curve = e.curve;
                }

            for (int i = 0; i < n; ++i)
            {
                left[(std::size_t) i] = 2.0f * random.nextFloat() - 1.0f;
                right[(std::size_t) i] = 2.0f * random.nextFloat() - 1.0f;
            }
            std::vector<float> expectedLeft (left.begin(), left.begin() + n), expectedRight (right.begin(), right.begin() + n);
            for (int i = 0; i < n; ++i)
            {
                const float in[3] = { expectedLeft[(std::size_t) i], expectedRight[(std::size_t) i], curve };
                float out[2];
                slow->process (in, carrierSlow, out);
                expectedLeft[(std::size_t) i] = out[0];
                expectedRight[(std::size_t) i] = out[1];
            }
            optimised->processRun (left.data(), right.data(), curve, carrierOptimised, n);
            for (int i = 0; i < n && mismatch < 0; ++i)
                if (std::bit_cast<std::uint32_t> (left[(std::size_t) i]) != std::bit_cast<std::uint32_t> (expectedLeft[(std::size_t) i])
                    || std::bit_cast<std::uint32_t> (right[(std::size_t) i]) != std::bit_cast<std::uint32_t> (expectedRight[(std::size_t) i]))
                    mismatch = pos + i;
        }
        EXPECT_EQ (mismatch, -1) << "runs of " << run;
    }
}

TEST (DrenchelEquivalence, IdenticalWhileLinesGrowBeyondWhatAFreshStartHasWritten)
{
    // Short lines that soon grow to the longest the network allows, with full wander: the
    // taps move out faster than the lines fill, for host blocks from 1 to 512 frames.
    const std::function<void (int, Parameters&)> grow = [] (int pos, Parameters& p) {
        p.size = pos >= 1500 ? 100.0f : 10.0f;
    };
    for (const int block : { 1, 32, 128, 512 })
    {
        auto p = record (70, 85, 100, 40);
        p.alignDelayMs = 1000.0f;
        for (int i = 0; i < 6; ++i)
        {
            p.lineLeftMs[i] = 60.0f + 20.0f * (float) i;
            p.lineRightMs[i] = 65.0f + 19.0f * (float) i;
        }
        const auto r = render (p, 30000, block, grow);
        EXPECT_EQ (maxDifference (r, 0, 30000), 0.0) << "block " << block;
    }
}

TEST (DrenchelEquivalence, DryPathMatchesAfterRestingWhileTheAlignmentMoves)
{
    // While the stages rest only the dry reader runs, so its grains drift out of step with
    // the pre-delay readers; afterwards the alignment moves, so every dry crossfade counts.
    // A decay of 0 keeps the wet path silent: the output is the dry path alone.
    const std::function<void (int, Parameters&)> change = [] (int pos, Parameters& p) {
        p.mix = (pos >= 12000 && pos < 36000) ? 0.0f : 60.0f;
        p.alignDelayMs = pos >= 50000 ? 90.0f : (pos >= 42000 ? 120.0f : 150.0f);
    };
    for (const int block : { 1, 32, 128, 512 })
    {
        const auto r = render (record (60, 0, 50, 30), 60000, block, change);
        // Exact up to the closing; from there on the wet weight's landing on 0 may move the
        // dry weight by an ulp (a misplaced crossfade would be off by the signal itself).
        EXPECT_EQ (maxDifference (r, 0, 12000), 0.0) << "block " << block;
        EXPECT_LT (maxDifference (r, 12000, 60000), 1.0e-6) << "block " << block;
    }
}
