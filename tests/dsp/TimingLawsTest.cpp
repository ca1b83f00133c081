// One targeted check per timing or corner law that the shape tests elsewhere would let
// drift: each asserts a time, a slope or a corner, so a faster rewrite that bends a
// constant is caught here.
#include "dsp/Asperity.h"
#include "dsp/Delay.h"
#include "dsp/DiodeClipperModuleDSP.h"
#include "dsp/Drenchel.h"
#include "dsp/LFOModuleDSP.h"
#include "dsp/Transient.h"

#include "AlgorithmRunner.h"
#include "SignalProbe.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
constexpr double sr = 48000.0;
using algorithmrunner::Frame;
using algorithmrunner::Stereo;

using DrenchelAlgorithm = vlx::Drenchel::Algorithm<float, 2, 1, 6, 2>;
using DrenchelParameters = vlx::Drenchel::DspParameters<float, 2, 1, 6, 2>;

// A diffuser record with every stage at the given lengths, linear decay curve.
DrenchelParameters diffuserRecord (float decay, float modulation = 0.0f)
{
    DrenchelParameters p;
    p.mix = 100.0f;
    p.wetLevel = 100.0f;
    p.decay = decay;
    p.size = 100.0f;
    p.modulation = modulation;
    p.alignDelayMs = 300.0f;
    p.decayCurve = 100.0f;
    for (int i = 0; i < 6; ++i)
    {
        p.lineLeftMs[i] = 3.0f + (float) i;
        p.lineRightMs[i] = 3.5f + (float) i;
        p.stagePreDelayLeftMs[i] = 1.0f + 0.25f * (float) i;
        p.stagePreDelayRightMs[i] = 1.2f + 0.25f * (float) i;
    }
    return p;
}

// Runs `blocks` blocks of 128 frames of silence (snap on the first block only when asked).
void runSilence (DrenchelAlgorithm& a, const DrenchelParameters& p, int blocks, bool snapFirst)
{
    std::vector<Frame> in (128, Frame::Zero()), out (128);
    const Frame* inputs[] = { in.data() };
    Frame* outputs[] = { out.data() };
    vlx::Drenchel::DspMeters meters;
    for (int b = 0; b < blocks; ++b)
        a.process (p, meters, 128, inputs, outputs, nullptr, snapFirst && b == 0);
}
} // namespace

TEST (TimingLaws, LfoPolarityReachesBipolarInSixMilliseconds)
{
    vlx::LFOModuleDSP<1> lfo (sr);
    lfo.setPolarity (1.0f);
    for (int i = 0; i < 144; ++i)
        lfo.nextTriangle();
    EXPECT_NEAR (lfo.getPolarity(), -0.5f, 0.005f) << "half way after 3 ms";
    for (int i = 144; i < 287; ++i)
        lfo.nextTriangle();
    EXPECT_GT (lfo.getPolarity(), -1.0f) << "not there before 6 ms";
    for (int i = 287; i < 289; ++i)
        lfo.nextTriangle();
    EXPECT_EQ (lfo.getPolarity(), -1.0f) << "there at 6 ms";
}

TEST (TimingLaws, DelayModulationDepthSlewsAt200PerSecond)
{
    vlx::Delay::Algorithm<float, 2, 1> delay ((float) sr);
    vlx::Delay::DspParameters<float, 2, 1> p;
    p.timeMs[0] = p.timeMs[1] = 300.0f;
    p.useMilliseconds = 1;
    p.delayType = 5;
    p.modRangeMs = 10.0f;
    p.modRate = 1.0f;
    p.modAmount = 100.0f; // depth factor 1: 240 samples at 200 per second
    vlx::Delay::DspMeters meters;
    const Stereo silence (120);
    algorithmrunner::run (delay, p, meters, silence, false, 120);
    EXPECT_NEAR (delay.getModDepth(), 0.5f, 1.0e-4f) << "2.5 ms in";
    algorithmrunner::run (delay, p, meters, Stereo (119), false, 119);
    EXPECT_LT (delay.getModDepth(), 1.0f);
    algorithmrunner::run (delay, p, meters, Stereo (2), false, 2);
    EXPECT_EQ (delay.getModDepth(), 1.0f);
}

TEST (TimingLaws, RightGrainsAreATenthOfAMillisecondLonger)
{
    vlx::Delay::Algorithm<float, 2, 1> delay ((float) sr);
    vlx::Delay::DspParameters<float, 2, 1> p;
    p.timeMs[0] = p.timeMs[1] = 300.0f;
    p.useMilliseconds = 1;
    p.delayType = 0;
    p.modRangeMs = 100000.0f;
    p.grainSize = 50.0f;
    vlx::Delay::DspMeters meters;
    algorithmrunner::run (delay, p, meters, Stereo (128), true);
    EXPECT_FLOAT_EQ (delay.getLine (0).getGrainLength(), 2400.0f);
    EXPECT_NEAR (delay.getLine (1).getGrainLength() - delay.getLine (0).getGrainLength(), 4.8f, 1.0e-3f);
}

TEST (TimingLaws, DiffusionModulationDepthIsOneMillisecondAtFullScale)
{
    for (const float modulation : { 100.0f, 25.0f })
    {
        DrenchelAlgorithm a ((float) sr);
        runSilence (a, diffuserRecord (50.0f, modulation), 100, false);
        // The depth ramps by 200 / rate samples per sample: 48 samples take 11520 frames.
        const float expected = modulation * 0.01f * 48.0f;
        EXPECT_NEAR (a.getStage (0).getModDepth(), expected, 1.0e-3f) << modulation;
        EXPECT_NEAR (a.getStage (5).getModDepth(), expected, 1.0e-3f) << modulation;
    }
    DrenchelAlgorithm a ((float) sr);
    runSilence (a, diffuserRecord (50.0f, 100.0f), 1, false);
    EXPECT_NEAR (a.getStage (0).getModDepth(), 128.0f * 200.0f / (float) sr, 1.0e-4f) << "ramp of 200 / rate per sample";
}

TEST (TimingLaws, DiffusionRandomWalkMovesTwoSamplesPerSecondPerSample)
{
    DrenchelAlgorithm a ((float) sr);
    const auto p = diffuserRecord (50.0f);
    auto& stage = a.getStage (2);
    int exact = 0;
    for (int b = 0; b < 40; ++b)
    {
        const float before[2] = { stage.getWalk (0), stage.getWalk (1) };
        runSilence (a, p, 1, b == 0);
        for (int lane = 0; lane < 2; ++lane)
        {
            const float moved = std::abs (stage.getWalk (lane) - before[lane]);
            // A block that turns at a target moves less; every other block moves 128 steps.
            EXPECT_LE (moved, 128.0f * 2.0f / (float) sr * 1.0001f);
            exact += std::abs (moved - 128.0f * 2.0f / (float) sr) < 1.0e-6f ? 1 : 0;
        }
    }
    EXPECT_GE (exact, 60);
}

TEST (TimingLaws, DiffusionStageGainGlidesNinetyPercentInFiveMilliseconds)
{
    DrenchelAlgorithm a ((float) sr);
    runSilence (a, diffuserRecord (0.0f), 1, true);
    auto p = diffuserRecord (50.0f);
    std::vector<Frame> in (240, Frame::Zero()), out (240);
    const Frame* inputs[] = { in.data() };
    Frame* outputs[] = { out.data() };
    vlx::Drenchel::DspMeters meters;
    a.process (p, meters, 120, inputs, outputs, nullptr, false);
    const float half = a.getStage (0).getSignedGain (0);
    a.process (p, meters, 120, inputs, outputs, nullptr, false);
    EXPECT_NEAR (a.getStage (0).getSignedGain (0), 0.45f, 0.002f) << "90 % of 0.5 after 240 samples";
    EXPECT_NEAR (half, 0.5f * (1.0f - std::sqrt (0.1f)), 0.002f) << "68 % after 120 samples";
}

TEST (TimingLaws, DiffusionPreDelayReaderCrossfadesOverThreeMilliseconds)
{
    // Mix 0: the output is the dry line read by the same 3 ms grain reader; a ramp input
    // shows the crossfade between the old and the new alignment as a bent line.
    DrenchelAlgorithm a ((float) sr);
    auto p = diffuserRecord (0.0f);
    p.mix = 0.0f;
    p.alignDelayMs = 10.0f;
    const int total = 4800;
    Stereo ramp ((std::size_t) total);
    for (int i = 0; i < total; ++i)
        ramp.left[(std::size_t) i] = ramp.right[(std::size_t) i] = 0.001f * (float) i;
    vlx::Drenchel::DspMeters meters;
    const std::function<void (int, DrenchelParameters&)> update = [] (int pos, DrenchelParameters& r) {
        r.alignDelayMs = pos >= 2048 ? 20.0f : 10.0f;
    };
    const auto y = algorithmrunner::run (a, p, meters, ramp, true, 128, update);
    int between = 0;
    for (int i = 2048; i < total; ++i)
    {
        const float oldPath = 0.001f * (float) (i - 480), newPath = 0.001f * (float) (i - 960);
        const float v = y.left[(std::size_t) i];
        between += (v < oldPath - 1.0e-4f && v > newPath + 1.0e-4f) ? 1 : 0;
    }
    EXPECT_NEAR (between, 144, 3) << "one crossfade of 0.003 x rate samples";
}

TEST (TimingLaws, NetworkDelayShareFallsLinearlyBetweenHalfAndSevenTenthsGain)
{
    const auto networkDelay = [] (float decay) {
        DrenchelAlgorithm a ((float) sr);
        runSilence (a, diffuserRecord (decay), 40, true);
        return a.getNetworkDelayMs (0);
    };
    const float full = networkDelay (50.0f), none = networkDelay (70.0f);
    ASSERT_GT (full - none, 10.0f);
    EXPECT_NEAR (networkDelay (40.0f), full, 1.0e-3f) << "fully counted at |g| 0.4";
    EXPECT_NEAR (networkDelay (60.0f), none + 0.5f * (full - none), 0.01f) << "half at |g| 0.6";
    EXPECT_NEAR (networkDelay (65.0f), none + 0.25f * (full - none), 0.01f) << "quarter at |g| 0.65";
    EXPECT_NEAR (networkDelay (-60.0f), none + 0.5f * (full - none), 0.01f) << "by magnitude";
}

TEST (TimingLaws, NoiseDeEmphasisShelfIsHalfWayAt5829Hz)
{
    // Hiss through the -10 dB de-emphasis shelf: 5 dB down at the corner.
    vlx::Asperity::Algorithm<float, 2, 1> noise;
    noise.tune ((float) sr);
    noise.seed (7u);
    vlx::Asperity::DspParameters<float, 2, 1> p;
    p.amountPercent = 100.0f;
    p.amountScale = 1.0f;
    p.noiseFilterHz = 3000.0f;
    p.modNoisePercent = 15.0f;
    p.hissPercent = 100.0f;
    p.saturationPercent = 0.0f;
    p.crushPercent = 0.0f;
    p.reservedA = p.reservedB = 0.0f;
    vlx::Asperity::DspMeters meters;
    const auto y = algorithmrunner::run (noise, p, meters, Stereo (8 * 48000), true);
    const std::size_t begin = 4800, end = y.size();
    const double low = signalprobe::bandVariance (y.left, sr, begin, end, 200.0, 1500.0);
    const double corner = signalprobe::bandVariance (y.left, sr, begin, end, 5629.0, 6029.0);
    EXPECT_NEAR (10.0 * std::log10 (low / corner), 5.0, 0.2) << "a corner 10 % off moves this by about 0.4 dB";
}

TEST (TimingLaws, DiodeClipperDcBlockerPoleIsTwentyHzOverPi)
{
    // The blocker's pole e^(-pi 20 / sr) is the slowest of the linear circuit: a held
    // input decays towards 0 by that factor per sample once the circuit has settled.
    vlx::DiodeClipperModuleDSP<1> module (sr);
    module.selectCurve (vlx::DiodeClipperModuleDSP<1>::Curve::linear);
    module.setTargets (1.0f, 20000.0f, 10.0f, 1.0f, true);
    std::vector<float> out;
    for (int i = 0; i < 9600; ++i)
        out.push_back (module.process (0.01f));
    const double ratio = std::pow ((double) out[9000] / (double) out[4800], 1.0 / 4200.0);
    EXPECT_NEAR (ratio, std::exp (-3.14159265358979 * 20.0 / sr), 8.0e-6) << "19.8 Hz or 20.2 Hz would miss";
}

TEST (TimingLaws, TransientFastEnvelopeFollowsTheAdaptiveLaw)
{
    // Independent model of the follower in double: r = max(P / (L + 1e-5), L / (E + 1e-5), 1),
    // k = -2.2 r / (r + 4) per time constant; the crossing times of the envelope pin the
    // adaptive factor (a plain law, r / (r + 1) or r / (r + 9) cross a different sample).
    vlx::Transient::Algorithm<float, 2, 1> shaper;
    shaper.tune ((float) sr);
    vlx::Transient::DspParameters<float, 2, 1> p;
    p.fastAttack = 0.002f;
    p.fastRelease = 0.02f;
    vlx::Transient::DspMeters meters;
    const float level = 0.5f;
    std::vector<float> envelope;
    std::vector<Frame> in (1, Frame (level, -level)), out (1);
    const Frame* inputs[] = { in.data() };
    Frame* outputs[] = { out.data() };
    for (int i = 0; i < 960; ++i)
    {
        shaper.process (p, meters, 1, inputs, outputs, nullptr, i == 0);
        envelope.push_back (shaper.getFastEnvelope());
    }

    double peak = 0.0, e = 0.0;
    std::vector<double> model;
    for (int i = 0; i < 960; ++i)
    {
        const double r = std::max ({ peak / (level + 1.0e-5), level / (e + 1.0e-5), 1.0 });
        const double k = -2.2 * r / (r + 4.0);
        peak = std::max ((peak - level) * std::exp (k / (0.02 * sr)) + level, (double) level);
        e = (e - peak) * std::exp (k / (0.002 * sr)) + peak;
        model.push_back (e);
    }
    for (const double fraction : { 0.5, 0.9, 0.99 })
    {
        const auto crossing = [&] (const auto& v) {
            int n = 0;
            while (n < (int) v.size() && v[(std::size_t) n] < fraction * level)
                ++n;
            return n;
        };
        EXPECT_NEAR (crossing (envelope), crossing (model), 1) << fraction;
    }
    EXPECT_NEAR (envelope[479], model[479], 1.0e-4 * level);
}
