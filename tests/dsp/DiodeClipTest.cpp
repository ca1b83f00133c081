#include "dsp/DiodeClip.h"

#include "AlgorithmRunner.h"
#include "SignalProbe.h"
#include "SingleNodeGraph.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using Algorithm = vlx::DiodeClip::Algorithm<float, 2, 1>;
using Params = vlx::DiodeClip::DspParameters<float, 2, 1>;
using Effect = vlx::DiodeClip::Effect<float, 2, 1>;
using Module = vlx::DiodeClipperModuleDSP<1>;
using Curve = Module::Curve;
using algorithmrunner::Stereo;
using signalprobe::toDb;

const char* typeNames[] = { "NONE", "HOT", "CRUNCH", "BITE", "WARM", "DARK", "DIRTY" };

// The record the product writes for a type and a drive control value in dB (0 .. 36):
// NONE idles at -12 dB of drive with the 12 dB given back at the output.
Params productRecord (unsigned int type, float characterDrive = 12.0f, float highpassHz = 20.0f, float lowpassHz = 20000.0f)
{
    Params p;
    const float drive = type == vlx::DiodeClip::none ? -12.0f : characterDrive - 12.0f;
    p.driveDb = drive;
    p.outputGainDb = drive > 0.0f ? -0.5f * drive : -drive;
    p.highpassHz = highpassHz;
    p.lowpassHz = lowpassHz;
    p.clipperType = type;
    return p;
}

Stereo runClipper (Algorithm& algorithm, Params params, const Stereo& input, bool snapFirst = true, int blockSize = 128,
                   const std::function<void (int, Params&)>& update = {})
{
    vlx::DiodeClip::DspMeters meters;
    return algorithmrunner::run (algorithm, params, meters, input, snapFirst, blockSize, update);
}

Stereo runClipper (Params params, const Stereo& input, double sampleRate = 48000.0,
                   const std::function<void (int, Params&)>& update = {})
{
    Algorithm algorithm;
    algorithm.tune ((float) sampleRate);
    return runClipper (algorithm, params, input, true, 128, update);
}
} // namespace

TEST (DiodeClip, NoneIsUnityGainWithUnchangedPolarity)
{
    for (double sr : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (double amplitude : { 0.001, 0.5, 1.0 })
        {
            const auto x = signalprobe::sine (1000.0, sr, (int) sr / 2, amplitude);
            const auto y = runClipper (productRecord (vlx::DiodeClip::none), algorithmrunner::mono (x), sr);
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto tone = signalprobe::measureTone (y.channel (ch), 1000.0, sr, (std::size_t) sr / 10, y.size());
                EXPECT_NEAR (toDb (tone.amplitude / amplitude), 0.0, 0.05) << sr << " Hz, amplitude " << amplitude;
                EXPECT_LT (std::abs (tone.phase), 0.2) << sr << " Hz, amplitude " << amplitude;
            }
        }
}

TEST (DiodeClip, SmallSignalsRiseByHalfTheDrive)
{
    struct Case
    {
        unsigned int type;
        float characterDrive;
        double expectedDb;
    };
    // Output gain -D/2 after a drive of D > 0: small signals rise by D/2 on the curves of
    // slope 1 at zero; a negative drive is given back in full.
    const Case cases[] = {
        { vlx::DiodeClip::hot, 12, 0.0 },   { vlx::DiodeClip::hot, 24, 6.0 }, { vlx::DiodeClip::hot, 36, 12.0 },
        { vlx::DiodeClip::crunch, 24, 6.0 }, { vlx::DiodeClip::hot, 20, 4.0 }, { vlx::DiodeClip::hot, 6, 0.0 },
    };
    constexpr double sr = 48000.0;
    const auto x = signalprobe::sine (500.0, sr, 24000, 0.0001);
    for (const auto& c : cases)
    {
        const auto y = runClipper (productRecord (c.type, c.characterDrive), algorithmrunner::mono (x), sr);
        const auto tone = signalprobe::measureTone (y.left, 500.0, sr, 4800, y.size());
        EXPECT_NEAR (toDb (tone.amplitude / 0.0001), c.expectedDb, 0.1) << typeNames[c.type] << " at " << c.characterDrive;
    }
}

TEST (DiodeClip, CircuitCurves)
{
    struct Case
    {
        Curve curve;
        double e, w, tolerance;
    };
    const Case cases[] = {
        { Curve::linear, 0.3, 0.3, 1.0e-7 },
        { Curve::cubic, 0.5, 0.5 - 0.125 / 3.0, 1.0e-12 },
        { Curve::cubic, 1.0, 2.0 / 3.0, 1.0e-12 },
        { Curve::cubic, 40.0, 2.0 / 3.0, 1.0e-12 },
        { Curve::cubic, -3.0, -2.0 / 3.0, 1.0e-12 },
        { Curve::foldBack, 1.0e-6, 1.0e-6, 1.0e-9 },
        { Curve::foldBack, 1.0e6, 0.5, 1.0e-4 },
        { Curve::steppedGain, 1.0e-5, 0.63095734e-5, 1.0e-9 },
        { Curve::steppedGain, 0.07, 0.07, 0.001 },
        { Curve::steppedGain, 20.0, 20.0 * 0.50118723, 0.01 },
        { Curve::steppedGain, -20.0, -20.0 * 0.50118723, 0.01 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Module::curveVoltage (c.curve, c.e), c.w, c.tolerance) << "curve " << (int) c.curve << " e " << c.e;

    // Fold-back: a peak of 0.808 near 2.35 and a dip to 0.235 near 16.8.
    double peak = 0.0, peakAt = 0.0, dip = 1.0, dipAt = 0.0;
    for (double e = 0.0; e < 40.0; e += 0.001)
    {
        const double w = Module::curveVoltage (Curve::foldBack, e);
        if (w > peak)
            peak = w, peakAt = e;
        if (e > peakAt && e > 5.0 && w < dip)
            dip = w, dipAt = e;
    }
    EXPECT_NEAR (peak, 0.808, 0.001);
    EXPECT_NEAR (peakAt, 2.35, 0.05);
    EXPECT_NEAR (dip, 0.235, 0.001);
    EXPECT_NEAR (dipAt, 16.8, 0.2);
}

TEST (DiodeClip, HotNeverExceedsTwoThirdsInTheCircuit)
{
    constexpr double sr = 48000.0;
    for (float amplitude : { 0.5f, 1.0f, 8.0f })
    {
        Algorithm algorithm;
        algorithm.tune ((float) sr);
        auto params = productRecord (vlx::DiodeClip::hot, 36.0f);
        params.outputGainDb = 0.0f;
        const auto x = signalprobe::sine (1000.0, sr, 9600, amplitude);
        Stereo in = algorithmrunner::mono (x);
        float circuitPeak = 0.0f;
        Stereo out (in.size());
        // One frame per call so the circuit voltage can be read at every sample.
        vlx::DiodeClip::DspMeters meters;
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            const Stereo frame (std::vector<float> (1, in.left[i]), std::vector<float> (1, in.right[i]));
            const auto y = algorithmrunner::run (algorithm, params, meters, frame, i == 0, 1);
            out.left[i] = y.left[0];
            circuitPeak = std::max (circuitPeak, std::abs (algorithm.getModule (0).getCircuitVoltage()));
        }
        EXPECT_LE (circuitPeak, 2.0f / 3.0f) << "amplitude " << amplitude;
        EXPECT_GT (circuitPeak, 0.66f) << "amplitude " << amplitude;
        // The DC blocker and the output high-pass overshoot a little after the circuit.
        EXPECT_NEAR (signalprobe::maxAbs (out.left, 4800, out.size()), 0.70f, 0.04f) << "amplitude " << amplitude;
    }
}

TEST (DiodeClip, CapacitorScaleDoesNotChangeTheSound)
{
    constexpr double sr = 48000.0;
    const auto x = algorithmrunner::mono (signalprobe::sine (700.0, sr, 9600, 0.8));
    for (unsigned int type = 0; type < 7; ++type)
    {
        auto params = productRecord (type, 30.0f, 200.0f, 5000.0f);
        params.capacitorScalePercent = 0.0f;
        const auto a = runClipper (params, x, sr);
        params.capacitorScalePercent = 100.0f;
        const auto b = runClipper (params, x, sr);
        float worst = 0.0f;
        for (std::size_t i = 0; i < a.size(); ++i)
            worst = std::max (worst, std::abs (a.left[i] - b.left[i]));
        EXPECT_LT (worst, 1.0e-4f) << typeNames[type];
    }
}

TEST (DiodeClip, DriveRampsAndCornersGlideInTenMillisecondSegments)
{
    for (double sr : { 44100.0, 48000.0, 96000.0 })
    {
        Algorithm algorithm;
        algorithm.tune ((float) sr);
        auto params = productRecord (vlx::DiodeClip::hot, 0.0f); // -12 dB of drive
        runClipper (algorithm, params, Stereo (1024));
        const auto& module = algorithm.getModule (0);
        ASSERT_NEAR (module.getDrive(), 0.25118864f, 1.0e-6f);

        // +24 dB: the drive moves by 100 per second.
        params.driveDb = 24.0f;
        const int n = (int) (sr * 0.02);
        runClipper (algorithm, params, Stereo ((std::size_t) n), false);
        EXPECT_NEAR (module.getDrive(), 0.25118864 + 100.0 * n / sr, 1.0e-3) << sr << " Hz";

        params.lowpassHz = 1000.0f;
        // The low-pass corner arrives within two 10 ms segments, never faster than one.
        float previous = module.getLowpassHz();
        float largestStep = 0.0f;
        int samplesToTarget = -1;
        for (int i = 0; i < (int) (sr * 0.03); ++i)
        {
            runClipper (algorithm, params, Stereo (1), false, 1);
            largestStep = std::max (largestStep, std::abs (module.getLowpassHz() - previous));
            previous = module.getLowpassHz();
            if (samplesToTarget < 0 && previous == 1000.0f)
                samplesToTarget = i;
        }
        EXPECT_GT (samplesToTarget, 0) << sr << " Hz";
        EXPECT_LE (samplesToTarget, (int) (sr * 0.02) + 1) << sr << " Hz";
        EXPECT_LE (largestStep, 19000.0f * 100.0f / (float) sr * 1.001f) << sr << " Hz";
    }
}

TEST (DiodeClip, ControlMovesAreClickFree)
{
    constexpr double sr = 48000.0;
    const auto x = algorithmrunner::mono (signalprobe::sine (150.0, sr, 96000, 0.7));
    struct Case
    {
        const char* name;
        unsigned int type;
        std::function<void (int, Params&)> move;
    };
    const Case cases[] = {
        { "drive up and down", vlx::DiodeClip::hot,
          [] (int pos, Params& p) { p.driveDb = pos < 24000 ? -12.0f : (pos < 48000 ? 24.0f : 0.0f); } },
        { "output gain", vlx::DiodeClip::crunch,
          [] (int pos, Params& p) { p.outputGainDb = pos < 24000 ? 0.0f : (pos < 48000 ? -30.0f : 12.0f); } },
        { "corners", vlx::DiodeClip::bite,
          [] (int pos, Params& p) {
              p.lowpassHz = pos < 24000 ? 20000.0f : (pos < 48000 ? 400.0f : 8000.0f);
              p.highpassHz = pos < 36000 ? 20.0f : 300.0f;
          } },
    };
    for (const auto& c : cases)
    {
        const auto y = runClipper (productRecord (c.type, 18.0f), x, sr, c.move);
        EXPECT_LT (signalprobe::clickRatio (y.left, 20000, 96000, 640), 1.5) << c.name;
    }
}

TEST (DiodeClip, HotToWarmKeepsTheCircuitRunning)
{
    // Same curve: the circuit state is kept, and the pre-filter changes from a flat bell to
    // a high shelf still at 0 dB, so the circuit voltage carries on without a jump.
    constexpr double sr = 48000.0;
    Algorithm algorithm;
    algorithm.tune ((float) sr);
    auto params = productRecord (vlx::DiodeClip::hot, 24.0f);
    const auto x = signalprobe::sine (150.0, sr, 9600, 0.7);
    std::vector<float> circuit (x.size());
    vlx::DiodeClip::DspMeters meters;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        params.clipperType = i < 4800 ? vlx::DiodeClip::hot : vlx::DiodeClip::warm;
        const Stereo frame (std::vector<float> (1, x[i]), std::vector<float> (1, x[i]));
        algorithmrunner::run (algorithm, params, meters, frame, i == 0, 1);
        circuit[i] = algorithm.getModule (0).getCircuitVoltage();
    }
    EXPECT_EQ (algorithm.getModule (0).getCurve(), Curve::cubic);
    EXPECT_LT (signalprobe::clickRatio (circuit, 3000, 6600, 640), 1.5);
}

TEST (DiodeClip, WarmAndDarkShapeTheTone)
{
    // WARM and DIRTY end in a 2 kHz low-pass, DARK in a 5 kHz one: 8 kHz is cut.
    constexpr double sr = 48000.0;
    const auto x = algorithmrunner::mono (signalprobe::sine (8000.0, sr, 24000, 0.01));
    auto levelOf = [&] (unsigned int type) {
        const auto y = runClipper (productRecord (type, 12.0f), x, sr);
        return toDb (signalprobe::measureTone (y.left, 8000.0, sr, 4800, y.size()).amplitude / 0.01);
    };
    const double hot = levelOf (vlx::DiodeClip::hot);
    EXPECT_NEAR (hot, 0.0, 1.0) << "only the circuit's 20 kHz corner acts on HOT";
    EXPECT_LT (levelOf (vlx::DiodeClip::warm), hot - 6.0);
    EXPECT_LT (levelOf (vlx::DiodeClip::dirty), hot - 6.0);
    EXPECT_LT (levelOf (vlx::DiodeClip::dark), hot - 6.0);
}

TEST (DiodeClip, ResetSilencesAndStaysFiniteAtEveryRate)
{
    juce::Random random (5150);
    for (double sr : { 22050.0, 32000.0, 44100.0, 96000.0 })
        for (unsigned int type = 0; type < 8; ++type)
        {
            Algorithm algorithm;
            algorithm.tune ((float) sr);
            Stereo in ((std::size_t) sr / 4);
            for (std::size_t i = 0; i < in.size(); ++i)
                in.left[i] = in.right[i] = (random.nextFloat() * 2.0f - 1.0f) * 3.0f;
            // Corners at the top of their range (above Nyquist at the low rates) and a
            // negative output high-pass must not destabilise anything.
            auto params = productRecord (type, 36.0f, 20000.0f, 20000.0f);
            const auto y = runClipper (algorithm, params, in, true, 128, [] (int pos, Params& p) {
                p.highpassHz = pos < 4000 ? 20000.0f : -50.0f;
            });
            bool finite = true;
            for (float v : y.left)
                finite = finite && std::isfinite (v);
            EXPECT_TRUE (finite) << sr << " Hz, type " << type << " (seed 5150)";
            EXPECT_LT (signalprobe::maxAbs (y.left, 0, y.size()), 16.0f) << sr << " Hz, type " << type;

            algorithm.reset();
            const auto quiet = runClipper (algorithm, params, Stereo (512), false);
            EXPECT_EQ (signalprobe::maxAbs (quiet.left, 0, quiet.size()), 0.0f) << sr << " Hz, type " << type;
        }
}

TEST (DiodeClip, NodeRetunesPerRateWithoutAllocating)
{
    auto mapper = std::make_shared<graphharness::CopyMapper<vlx::DiodeClip::EffectBase<float, 2, 1>::ProcessorParameters, Params>>();
    mapper->next = productRecord (vlx::DiodeClip::none);
    Effect wet ("Diode Clipper", mapper), unnamed ("", mapper);
    EXPECT_EQ (wet.getName(), "Diode Clipper");
    EXPECT_EQ (unnamed.getName(), "DiodeClip");
    EXPECT_EQ (wet.getTailSamples (48000.0f), 0);

    SingleNodeGraph rig (wet);
    for (float sr : { 96000.0f, 22050.0f })
    {
        ASSERT_TRUE (rig.graph.prepare (sr));
        graphharness::Stereo buffer ((std::size_t) sr / 2);
        const auto x = signalprobe::sine (1000.0, sr, (int) buffer.size(), 0.5);
        buffer.left = buffer.right = x;
        EXPECT_EQ (rig.runCountingAllocations (buffer, (int) sr), 0) << sr << " Hz";
        const auto tone = signalprobe::measureTone (buffer.left, 1000.0, sr, buffer.size() / 2, buffer.size());
        EXPECT_NEAR (toDb (tone.amplitude / 0.5), 0.0, 0.2) << sr << " Hz";
        rig.graph.release();
    }
}
