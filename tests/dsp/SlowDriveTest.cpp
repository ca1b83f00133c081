#include "dsp/SlowDrive.h"

#include "AlgorithmRunner.h"
#include "SignalProbe.h"
#include "SingleNodeGraph.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using Algorithm = vlx::SlowDrive::Algorithm<float, 2, 1>;
using Params = vlx::SlowDrive::DspParameters<float, 2, 1>;
using Effect = vlx::SlowDrive::Effect<float, 2, 1>;
using algorithmrunner::Stereo;
using signalprobe::toDb;

constexpr float outputGain = 0.707945764f; // -3 dB

// The record the product writes (hardness 0 with a clipper type selected, else 90).
Params productRecord (float hardnessPercent = 0.0f)
{
    Params p;
    p.driveDb = 3;
    p.hardnessPercent = hardnessPercent;
    p.rmsLevelDb = 0;
    p.rmsAttackMs = 60;
    p.rmsReleaseMs = 100;
    p.highpassHz = 50;
    p.headroomDb = 9;
    p.outputGain = outputGain;
    return p;
}

Stereo runDrive (Algorithm& algorithm, Params params, const Stereo& input, bool snapFirst = true,
                 const std::function<void (int, Params&)>& update = {})
{
    vlx::SlowDrive::DspMeters meters;
    return algorithmrunner::run (algorithm, params, meters, input, snapFirst, 128, update);
}

Stereo runDrive (Params params, const Stereo& input, double sampleRate = 48000.0)
{
    Algorithm algorithm;
    algorithm.tune ((float) sampleRate);
    return runDrive (algorithm, params, input);
}
} // namespace

TEST (SlowDrive, CurveAndPreGainForDriveAndHardness)
{
    // 3 dB of drive: soft curve of slope 1.4125 with e = 1; at 90 % hardness the curve
    // flattens to slope 1.04125 and the pre-gain e takes the rest (1.4125 / 1.04125).
    struct Case
    {
        float driveDb, hardness;
        float curveSlope, preGain;
    };
    const Case cases[] = {
        { 3, 0, 1.4125376f, 1.0f },   { 3, 90, 1.0412538f, 1.3565745f }, { 3, 100, 1.0f, 1.4125376f },
        { 12, 0, 3.9810717f, 1.0f },  { 18, 0, 3.9810717f, 1.0f },       { -6, 0, 1.0f, 1.0f },
        { 0, 50, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        Algorithm algorithm;
        algorithm.tune (48000.0f);
        auto params = productRecord (c.hardness);
        params.driveDb = c.driveDb;
        // Hardness ramps (10 ms for a full step), so run well past it.
        runDrive (algorithm, params, Stereo (2400));
        const auto& module = algorithm.getModule();
        EXPECT_NEAR (module.getClipper().polynomial (0.0f), c.curveSlope, 2.0e-5f) << c.driveDb << " dB, " << c.hardness << " %";
        EXPECT_NEAR (module.getPreGain(), c.preGain, 2.0e-5f) << c.driveDb << " dB, " << c.hardness << " %";
    }
}

TEST (SlowDrive, SmallSignalGainIsOutputGainTimesDriveWhateverTheHardness)
{
    for (double sr : { 44100.0, 48000.0, 96000.0 })
        for (float drive : { -12.0f, -3.0f, 0.0f, 3.0f, 9.0f, 12.0f, 18.0f, 24.0f })
            for (float hardness : { 0.0f, 90.0f })
            {
                auto params = productRecord (hardness);
                params.driveDb = drive;
                const auto x = signalprobe::sine (1000.0, sr, (int) sr / 2, 0.0005);
                const auto y = runDrive (params, algorithmrunner::mono (x), sr);
                const auto tone = signalprobe::measureTone (y.left, 1000.0, sr, (std::size_t) sr / 10, y.size());
                EXPECT_NEAR (toDb (tone.amplitude / 0.0005), toDb (outputGain) + drive, 0.05)
                    << sr << " Hz, " << drive << " dB, " << hardness << " %";
                EXPECT_NEAR (tone.phase, 0.0, 1.0e-3) << sr << " Hz, " << drive << " dB, " << hardness << " %";
            }
}

TEST (SlowDrive, PeaksClipAtTwoAndSustainedLevelsSaturateMore)
{
    constexpr double sr = 48000.0;
    Algorithm algorithm;
    algorithm.tune ((float) sr);
    auto params = productRecord();

    // After a quiet history the clip level is outputGain x 10^(9 / 20), about 2.
    Stereo in (48000 * 2);
    in.left[4800] = in.right[4800] = 50.0f;
    in.left[4801] = in.right[4801] = -50.0f;
    for (std::size_t i = 24000; i < in.size(); ++i)
        in.left[i] = in.right[i] = 3.0f * (float) std::sin (signalprobe::twoPi * 100.0 * (double) i / sr);
    const auto y = runDrive (algorithm, params, in);
    const double clipLevel = outputGain * std::pow (10.0, 9.0 / 20.0);
    EXPECT_NEAR (y.left[4800], clipLevel, 0.01 * clipLevel);
    EXPECT_NEAR (y.left[4801], -clipLevel, 0.01 * clipLevel);

    // A sustained loud sine (3, driving the detector past 1): its peaks shrink as the RMS
    // detector catches up.
    const float firstPeak = signalprobe::maxAbs (y.left, 24000, 24480);
    const float laterPeak = signalprobe::maxAbs (y.left, 95000, 96000);
    EXPECT_LT (toDb (laterPeak / firstPeak), -1.0);
    EXPECT_LT (firstPeak, clipLevel);
}

TEST (SlowDrive, StartsAsACleanGainAndSilenceDecaysTheDetector)
{
    constexpr double sr = 48000.0;
    Algorithm algorithm;
    algorithm.tune ((float) sr);
    auto params = productRecord();

    // The headroom gain starts at 0: the detector hears nothing at first, so the first
    // samples of a loud signal pass at the clean gain and saturation arrives within ~10 ms.
    const auto x = signalprobe::sine (1000.0, sr, 4800, 3.0);
    const auto y = runDrive (algorithm, params, algorithmrunner::mono (x));
    const double clean = outputGain * std::pow (10.0, 3.0 / 20.0);
    EXPECT_NEAR (y.left[3] / x[3], clean, 0.01 * clean);
    EXPECT_LT (signalprobe::maxAbs (y.left, 2400, 4800), 0.9 * 3.0 * clean);

    // Silence: output 0 and the mean square falls by the release coefficient per sample.
    const Stereo silence (4800);
    const float before = algorithm.getModule().getMeanSquare (0);
    const auto quiet = runDrive (algorithm, params, silence, false);
    EXPECT_EQ (signalprobe::maxAbs (quiet.left, 0, quiet.size()), 0.0f);
    const float after = algorithm.getModule().getMeanSquare (0);
    const double release = vlx::envelopeCoefficient (0.1f, (float) sr);
    EXPECT_NEAR (std::log ((double) after / before), 4800.0 * std::log (release), 0.01 * 4800.0 * std::abs (std::log (release)));
}

TEST (SlowDrive, DisabledIsABitExactCopyThatFreezesTheDetector)
{
    Algorithm algorithm;
    algorithm.tune (48000.0f);
    auto params = productRecord();
    const auto x = signalprobe::sine (440.0, 48000.0, 9600, 0.9);
    runDrive (algorithm, params, algorithmrunner::mono (x));
    const float meanSquare = algorithm.getModule().getMeanSquare (0);
    const float headroom = algorithm.getModule().getHeadroomGain();

    params.enabled = false;
    const auto y = runDrive (algorithm, params, algorithmrunner::mono (x), false);
    EXPECT_EQ (y.left, x);
    EXPECT_EQ (y.right, x);
    EXPECT_TRUE (algorithm.isPassThrough());
    EXPECT_EQ (algorithm.getModule().getMeanSquare (0), meanSquare);
    EXPECT_EQ (algorithm.getModule().getHeadroomGain(), headroom);
}

TEST (SlowDrive, SnappedDriveIsInUseFromTheFirstSample)
{
    Algorithm algorithm;
    algorithm.tune (48000.0f);
    auto params = productRecord();
    params.driveDb = 0;
    runDrive (algorithm, params, Stereo (4800));

    // A snapped jump to +9 dB: the first sample already has the new small-signal gain.
    params.driveDb = 9;
    Stereo tiny (128);
    tiny.left[0] = tiny.right[0] = 1.0e-4f;
    const auto y = runDrive (algorithm, params, tiny, true);
    EXPECT_NEAR (y.left[0] / 1.0e-4f, outputGain * std::pow (10.0f, 9.0f / 20.0f), 1.0e-4f);
}

TEST (SlowDrive, DriveAndHardnessMovesAreClickFree)
{
    constexpr double sr = 48000.0;
    Algorithm algorithm;
    algorithm.tune ((float) sr);
    const auto x = signalprobe::sine (200.0, sr, 48000, 0.9);
    const auto y = runDrive (algorithm, productRecord(), algorithmrunner::mono (x), true, [] (int pos, Params& p) {
        p.driveDb = pos < 12000 ? 3.0f : (pos < 24000 ? 24.0f : -12.0f);
        p.hardnessPercent = pos < 36000 ? 0.0f : 90.0f;
    });
    // The RMS detector lets the level overshoot and settle after a drive jump (the effect's
    // slow attack), but no single step may stand out from the waveform around it.
    EXPECT_LT (signalprobe::clickRatio (y.left, 11900, 48000, 480), 1.5);
}

TEST (SlowDrive, FiniteAtEveryRateAndOnHostileRecords)
{
    juce::Random random (8080);
    for (double sr : { 22050.0, 32000.0, 44100.0, 96000.0, 192000.0 })
    {
        Stereo in ((std::size_t) sr / 2);
        for (std::size_t i = 0; i < in.size(); ++i)
            in.left[i] = in.right[i] = (random.nextFloat() * 2.0f - 1.0f) * 4.0f;
        auto params = productRecord();
        params.highpassHz = 1.0e6f;      // limited to 1000 Hz
        params.rmsAttackMs = 0.0f;       // limited to 0.01 ms
        params.rmsReleaseMs = -5.0f;     // limited to 0.1 ms
        params.headroomDb = -1000.0f;
        params.driveDb = 1000.0f;
        const auto y = runDrive (params, in, sr);
        bool finite = true;
        for (float v : y.left)
            finite = finite && std::isfinite (v);
        EXPECT_TRUE (finite) << sr << " Hz (seed 8080)";
    }

    // A non-finite input sample does not poison the detector for good.
    Algorithm algorithm;
    algorithm.tune (48000.0f);
    Stereo in (256, 0.1f);
    in.left[10] = std::numeric_limits<float>::quiet_NaN();
    runDrive (algorithm, productRecord(), in);
    const auto after = runDrive (algorithm, productRecord(), Stereo (256, 0.1f), false);
    EXPECT_TRUE (std::isfinite (after.left.back()));
}

TEST (SlowDrive, NodeRetunesPerRateWithoutAllocating)
{
    auto mapper = std::make_shared<graphharness::CopyMapper<vlx::SlowDrive::EffectBase<float, 2, 1>::ProcessorParameters, Params>>();
    mapper->next = productRecord();
    Effect drive ("Slow Drive", mapper), unnamed ("", mapper);
    EXPECT_EQ (drive.getName(), "Slow Drive");
    EXPECT_EQ (unnamed.getName(), "Slow Drive");
    EXPECT_EQ (drive.getTailSamples (48000.0f), 0);

    SingleNodeGraph rig (drive);
    for (float sr : { 48000.0f, 32000.0f })
    {
        ASSERT_TRUE (rig.graph.prepare (sr));
        graphharness::Stereo buffer ((std::size_t) sr / 2);
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer.left[i] = buffer.right[i] = 0.001f * std::sin (0.03f * (float) i);
        EXPECT_EQ (rig.runCountingAllocations (buffer, (int) sr), 0) << sr << " Hz";
        const double gain = signalprobe::rms (buffer.left, buffer.size() / 2, buffer.size())
                          / (0.001 / std::sqrt (2.0));
        EXPECT_NEAR (toDb (gain), toDb (outputGain) + 3.0, 0.1) << sr << " Hz";
        rig.graph.release();
    }

    // A rate too low for the smoothing law has no Algorithm: the node stays silent.
    ASSERT_TRUE (rig.graph.prepare (48000.0f));
    EXPECT_EQ (drive.getAlgorithm (500.0f), nullptr);
    EXPECT_NE (drive.getAlgorithm (8000.0f), nullptr);
}

// The run over interleaved frames steps both channels together, one per lane: against the
// per-frame form, bit for bit (any NaN matching any NaN), through control moves, at odd run
// lengths, with loud, huge and non-finite samples in one channel only.
TEST (SlowDrive, RunOfFramesMatchesThePerFrameFormBitForBit)
{
    using Module = vlx::SlowDriveModuleDSP<2, 0, false>;
    Module perFrame (48000.0), run (48000.0);
    juce::Random random (41);
    std::vector<float> x (2 * 48000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = (i % 2 == 0 ? 3.0f : 0.05f) * (2.0f * random.nextFloat() - 1.0f) * std::sin (0.0003f * (float) i);
    x[2 * 9000] = 1.0e30f;
    x[2 * 15000 + 1] = std::numeric_limits<float>::infinity();
    x[2 * 30000] = std::numeric_limits<float>::quiet_NaN();

    std::vector<float> a (x.size()), b (x.size());
    int mismatches = 0;
    std::size_t frame = 0;
    for (int block = 0; frame < x.size() / 2; ++block)
    {
        const int n = (int) std::min<std::size_t> ((std::size_t) (block % 3 == 0 ? 37 : 500), x.size() / 2 - frame);
        Module::Controls c;
        c.driveDb = block < 30 ? 18.0f : -6.0f;
        c.hardnessPercent = block < 50 ? 20.0f : 90.0f;
        c.rmsLevelDb = 6.0f;
        c.outputGain = 0.7f;
        perFrame.setControls (c, block == 0);
        run.setControls (c, block == 0);
        for (int i = 0; i < n; ++i)
            perFrame.process (x.data() + 2 * (frame + (std::size_t) i), a.data() + 2 * (frame + (std::size_t) i));
        run.processRun (x.data() + 2 * frame, b.data() + 2 * frame, n);
        perFrame.sanitise();
        run.sanitise();
        frame += (std::size_t) n;
    }
    for (std::size_t i = 0; i < x.size(); ++i)
        mismatches += (a[i] == b[i] || (std::isnan (a[i]) && std::isnan (b[i]))) ? 0 : 1;
    EXPECT_EQ (mismatches, 0);
}

// Controls that only change coefficients (detector times, high-pass corner, headroom, output
// gain) take effect on the next frame: a module that saw another value of one of them first,
// without running a frame, renders exactly what a module given the final controls renders.
TEST (SlowDrive, ChangedControlsReplaceTheLastOnesBeforeTheNextFrame)
{
    using Module = vlx::SlowDriveModuleDSP<2, 0, false>;
    Module::Controls final;
    final.driveDb = 12.0f;
    final.hardnessPercent = 40.0f;
    final.rmsLevelDb = 6.0f;
    final.rmsAttackMs = 300.0f;
    final.rmsReleaseMs = 40.0f;
    final.highpassHz = 20.0f;
    final.headroomDb = -6.0f;
    final.outputGain = 0.8f;

    juce::Random random (5);
    std::vector<float> x (2 * 4096);
    for (auto& v : x)
        v = 0.8f * (2.0f * random.nextFloat() - 1.0f);

    const std::pair<const char*, float Module::Controls::*> fields[] = {
        { "attack", &Module::Controls::rmsAttackMs }, { "release", &Module::Controls::rmsReleaseMs },
        { "high-pass", &Module::Controls::highpassHz }, { "headroom", &Module::Controls::headroomDb },
        { "output gain", &Module::Controls::outputGain }
    };
    for (const auto& [name, field] : fields)
    {
        Module::Controls first = final;
        first.*field = final.*field * 3.0f + 1.0f;

        Module direct (48000.0), changed (48000.0);
        direct.setControls (final, true);
        changed.setControls (first, true);
        changed.processRun (x.data(), nullptr, 0);
        changed.setControls (final, false);

        std::vector<float> a (x.size()), b (x.size());
        for (int pos = 0; pos < 4096; pos += 512)
        {
            direct.processRun (x.data() + 2 * pos, a.data() + 2 * pos, 512);
            changed.processRun (x.data() + 2 * pos, b.data() + 2 * pos, 512);
            direct.setControls (final, false);
            changed.setControls (final, false);
        }
        int mismatches = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            mismatches += a[i] == b[i] ? 0 : 1;
        EXPECT_EQ (mismatches, 0) << name;
    }
}
