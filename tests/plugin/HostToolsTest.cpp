// The headless host's own pieces: measurements, play head, files, demo signal, command line.

#include "tests/plugin/PluginTestSupport.h"
#include "tools/headless-host/DemoSignal.h"
#include "tools/headless-host/WavFiles.h"

#include <cmath>
#include <limits>

using namespace orbisk::host;
using orbisk::test::makeImpulse;

TEST (SignalAnalysis, FindFirstPeakLandsOnTheLargestSampleOfTheFirstExcursion)
{
    juce::AudioBuffer<float> x (2, 2000);
    x.clear();
    x.setSample (0, 100, 0.2f);
    x.setSample (0, 300, -0.9f);
    // A smeared echo around 1000 on the right channel, as after filtering.
    for (int i = -8; i <= 8; ++i)
        x.setSample (1, 1000 + i, 0.6f * std::cos (static_cast<float> (i) * 0.15f));

    struct Row { const char* name; int channel; float threshold; int from; int expected; };
    const Row rows[] {
        { "low threshold finds the first", 0, 0.1f, 0, 100 },
        { "high threshold skips it", 0, 0.5f, 0, 300 },
        { "negative peaks count", 0, 0.8f, 0, 300 },
        { "search starts at from", 0, 0.1f, 101, 300 },
        { "nothing after the last", 0, 0.1f, 301, -1 },
        { "nothing loud enough", 0, 0.95f, 0, -1 },
        { "smeared peak gives its centre", 1, 0.3f, 0, 1000 },
        { "no such channel", 2, 0.1f, 0, -1 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (findFirstPeak (x, row.channel, row.threshold, row.from), row.expected) << row.name;

    // Echoes of an impulse: each found once, in order, the smeared one at its centre.
    EXPECT_EQ (findPeaks (x, 0, 0.1f, 5), (std::vector<int> { 100, 300 }));
    EXPECT_EQ (findPeaks (x, 1, 0.1f, 5), (std::vector<int> { 1000 }));
    EXPECT_EQ (findPeaks (x, 0, 0.1f, 1), (std::vector<int> { 100 }));

    EXPECT_EQ (findMaximum (x, 0, 0, 2000), 300);
    EXPECT_EQ (findMaximum (x, 0, 0, 300), 100);
    EXPECT_EQ (findMaximum (x, 0, 5, 5), -1);
}

TEST (SignalAnalysis, LevelsOfKnownSignals)
{
    juce::AudioBuffer<float> x (3, 48000);
    for (int i = 0; i < 48000; ++i)
    {
        x.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * static_cast<float> (i) / 48000.0f));
        x.setSample (1, i, -0.25f);
        x.setSample (2, i, 0.0f);
    }

    const auto levels = measureLevels (x);
    ASSERT_EQ (levels.size(), 3u);
    EXPECT_NEAR (levels[0].peak, 0.5f, 1.0e-4f);
    EXPECT_NEAR (levels[0].rms, 0.5f / std::sqrt (2.0f), 1.0e-4f);
    EXPECT_FLOAT_EQ (levels[1].peak, 0.25f);
    EXPECT_FLOAT_EQ (levels[1].rms, 0.25f);
    EXPECT_EQ (levels[2].rms, 0.0f);
    EXPECT_FLOAT_EQ (toDecibels (levels[2].rms), -144.0f);
    EXPECT_NEAR (toDecibels (levels[1].peak), -12.04f, 0.01f);

    // The first quarter period, up to and including the crest at sample 12.
    EXPECT_NEAR (measureLevels (x, 0, 13)[0].peak, 0.5f, 1.0e-4f);
    EXPECT_LT (measureLevels (x, 0, 12)[0].peak, 0.4999f);
    EXPECT_EQ (measureLevels (x, 48000, 10)[0].rms, 0.0f);
}

TEST (SignalAnalysis, NonFiniteSamplesAndDifferences)
{
    auto a = makeImpulse (2, 64, 3, 0.5f);
    auto b = makeImpulse (2, 64, 3, 0.5f);
    EXPECT_EQ (maxDifference (a, b), 0.0f);
    EXPECT_EQ (countNonFinite (a), 0);

    b.setSample (1, 10, 0.125f);
    EXPECT_FLOAT_EQ (maxDifference (a, b), 0.125f);

    b.setSample (0, 20, std::numeric_limits<float>::quiet_NaN());
    b.setSample (1, 21, std::numeric_limits<float>::infinity());
    EXPECT_EQ (countNonFinite (b), 2);
    EXPECT_TRUE (std::isinf (maxDifference (a, b)));
    EXPECT_TRUE (std::isinf (maxDifference (a, makeImpulse (2, 65))));
}

TEST (HostPlayHead, ReportsMusicalPositionFromTheSamplesPlayed)
{
    HostPlayHead head;
    head.setSampleRate (48000.0);
    head.setTempo (120.0);

    struct Row { const char* name; int numerator, denominator; juce::int64 samples; double ppq, barStart; juce::int64 bars; };
    const Row rows[] {
        { "start", 4, 4, 0, 0.0, 0.0, 0 },
        { "one second in 4/4", 4, 4, 48000, 2.0, 0.0, 0 },
        { "second bar of 4/4", 4, 4, 120000, 5.0, 4.0, 1 },
        { "6/8 bars are three quarters", 6, 8, 120000, 5.0, 3.0, 1 },
    };

    for (const auto& row : rows)
    {
        head.setTimeSignature (row.numerator, row.denominator);
        head.setTimeInSamples (row.samples);
        const auto position = head.getPosition();
        ASSERT_TRUE (position.hasValue()) << row.name;
        EXPECT_EQ (*position->getTimeInSamples(), row.samples) << row.name;
        EXPECT_DOUBLE_EQ (*position->getPpqPosition(), row.ppq) << row.name;
        EXPECT_DOUBLE_EQ (*position->getPpqPositionOfLastBarStart(), row.barStart) << row.name;
        EXPECT_EQ (*position->getBarCount(), row.bars) << row.name;
        EXPECT_DOUBLE_EQ (*position->getBpm(), 120.0) << row.name;
    }

    head.setTimeInSamples (0);
    head.advance (256);
    EXPECT_EQ (head.getTimeInSamples(), 256);
    head.setPlaying (false);
    head.advance (256);
    EXPECT_EQ (head.getTimeInSamples(), 256);
    EXPECT_FALSE (head.getPosition()->getIsPlaying());

    head.setTempo (std::nullopt);
    EXPECT_FALSE (head.getPosition()->getBpm().hasValue());
    EXPECT_FALSE (head.getPosition()->getPpqPosition().hasValue());

    head.setPositionAvailable (false);
    EXPECT_FALSE (head.getPosition().hasValue());
}

TEST (DemoSignal, PluckedTonesThenSilenceAtEveryRate)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (juce::String (rate).toStdString() + " Hz");
        const auto demo = makeDemoSignal (rate);
        ASSERT_EQ (demo.getNumChannels(), 2);
        ASSERT_EQ (demo.getNumSamples(), static_cast<int> (6.0 * rate));

        EXPECT_TRUE (orbisk::test::bitIdentical (demo, makeDemoSignal (rate)));
        EXPECT_NEAR (demo.getMagnitude (0, demo.getNumSamples()), 0.5f, 1.0e-6f);

        // Sound in the first two seconds, digital silence from three seconds on.
        const auto sound = measureLevels (demo, 0, static_cast<int> (2.0 * rate));
        const auto rest = measureLevels (demo, static_cast<int> (3.0 * rate));
        EXPECT_GT (sound[0].rms, 0.01f);
        EXPECT_GT (sound[1].rms, 0.01f);
        EXPECT_EQ (rest[0].peak, 0.0f);
        EXPECT_EQ (rest[1].peak, 0.0f);

        // Notes are panned, so the channels differ.
        float largestDifference = 0.0f;
        for (int i = 0; i < demo.getNumSamples(); ++i)
            largestDifference = std::max (largestDifference, std::abs (demo.getSample (0, i) - demo.getSample (1, i)));
        EXPECT_GT (largestDifference, 0.05f);
    }
}

TEST (WavFiles, FloatRoundTripIsExactAndBadFilesAreReported)
{
    juce::TemporaryFile wav (".wav");
    const auto demo = makeDemoSignal (44100.0, 2, 1.0);
    juce::String error;

    ASSERT_TRUE (writeWav (wav.getFile(), demo, 44100.0, error)) << error;
    const auto clip = readWav (wav.getFile(), error);
    ASSERT_TRUE (clip.has_value()) << error;
    EXPECT_EQ (clip->sampleRate, 44100.0);
    EXPECT_TRUE (orbisk::test::bitIdentical (demo, clip->samples));

    ASSERT_TRUE (writeWav (wav.getFile(), demo, 44100.0, error, 16)) << error;
    const auto quantised = readWav (wav.getFile(), error);
    ASSERT_TRUE (quantised.has_value()) << error;
    EXPECT_LE (maxDifference (demo, quantised->samples), 1.0f / 32768.0f);

    juce::TemporaryFile notWav (".wav");
    ASSERT_TRUE (notWav.getFile().replaceWithText ("not audio"));
    EXPECT_FALSE (readWav (notWav.getFile(), error).has_value());
    EXPECT_TRUE (error.contains ("not a readable WAV file")) << error;
    EXPECT_FALSE (readWav (notWav.getFile().getSiblingFile ("missing.wav"), error).has_value());
    EXPECT_TRUE (error.contains ("cannot open")) << error;
}

TEST (HeadlessHost, ParameterIdsFollowTheWrappersHash)
{
    // The wrapper's VST3 id of a parameter id: JUCE's string hash with the sign bit cleared.
    EXPECT_EQ (HeadlessHost::vst3IdFor ("byps"), juce::String (static_cast<juce::uint32> (juce::String ("byps").hashCode()) & 0x7fffffffu));
    EXPECT_NE (HeadlessHost::vst3IdFor ("delay_type"), HeadlessHost::vst3IdFor ("delay_mode"));
    EXPECT_TRUE (HeadlessHost::vst3IdFor ("drenchel_feedback").containsOnly ("0123456789"));

    juce::String error;
    EXPECT_EQ (HeadlessHost::load (juce::File ("/nonexistent/Nothing.vst3"), error), nullptr);
    EXPECT_TRUE (error.contains ("no such bundle")) << error;
}

TEST (HeadlessHost, FindsParametersByVst3IdOrNameAndSetsThem)
{
    auto host = orbisk::test::loadPlugin();
    ASSERT_NE (host, nullptr);
    const auto bypassId = juce::String (0x62797073u);

    EXPECT_EQ (host->findParameter (bypassId), host->getBypassParameter());
    EXPECT_EQ (host->findParameter ("Bypass"), host->getBypassParameter());
    EXPECT_EQ (host->findParameter ("no_such_parameter"), nullptr);
    EXPECT_FALSE (host->setNormalised ("no_such_parameter", 1.0f));
    EXPECT_FALSE (host->setText ("no_such_parameter", "1").has_value());

    const auto onText = host->getBypassParameter()->getText (1.0f, 64);
    EXPECT_EQ (host->setText ("Bypass", onText), std::optional<float> (1.0f));
    EXPECT_TRUE (host->isBypassed());
    EXPECT_TRUE (host->setNormalised (bypassId, 0.0f));
    EXPECT_EQ (host->getNormalised ("Bypass"), std::optional<float> (0.0f));

    // The MIDI controller parameters of the wrapper only show when asked for.
    const auto plain = host->getParameters();
    const auto all = host->getParameters (true);
    EXPECT_GE (all.size(), plain.size() + 16 * 128);
    for (const auto& p : plain)
        EXPECT_FALSE (p.name.startsWith ("MIDI CC ")) << p.name;
}

TEST (HeadlessHost, PumpingRunsWhatWasPostedToTheMessageThread)
{
    int calls = 0;
    juce::MessageManager::callAsync ([&calls] { ++calls; });
    juce::MessageManager::callAsync ([&calls] { ++calls; });
    HeadlessHost::pumpMessages (0);
    EXPECT_EQ (calls, 2);
}

TEST (HostCommandLine, RendersTheDemoAndSavesAStateThatLoadsBack)
{
    const auto tool = juce::File (ORBISK_HOST_EXECUTABLE);
    const auto folder = orbisk::test::sandboxFolder().getChildFile ("command-line");
    ASSERT_TRUE (folder.createDirectory());
    const auto out = folder.getChildFile ("demo.wav");
    const auto state = folder.getChildFile ("state.bin");

    const auto run = [&tool] (juce::StringArray args, juce::String& output)
    {
        args.insert (0, tool.getFullPathName());
        juce::ChildProcess process;
        if (! process.start (args))
            return -1;
        output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return static_cast<int> (process.getExitCode());
    };

    juce::String output;
    ASSERT_EQ (run ({ "--plugin", orbisk::test::bundlePath().getFullPathName(), "--demo", "--out", out.getFullPathName(),
                      "--rate", "44100", "--blocks", "1,512,33", "--set", "Bypass=" + juce::String ("On"),
                      "--save-state", state.getFullPathName() }, output), 0) << output;
    EXPECT_TRUE (output.contains ("peak")) << output;
    EXPECT_TRUE (output.contains ("RMS")) << output;

    juce::String error;
    const auto rendered = readWav (out, error);
    ASSERT_TRUE (rendered.has_value()) << error;
    EXPECT_EQ (rendered->sampleRate, 44100.0);
    // Bypassed, so the file holds the demo signal itself.
    EXPECT_TRUE (orbisk::test::bitIdentical (makeDemoSignal (44100.0), rendered->samples));

    juce::MemoryBlock chunk;
    ASSERT_TRUE (state.loadFileAsData (chunk));
    auto host = orbisk::test::loadPlugin();
    ASSERT_NE (host, nullptr);
    ASSERT_TRUE (host->setStateChunk (chunk));
    EXPECT_TRUE (host->isBypassed());

    ASSERT_EQ (run ({ "--plugin", orbisk::test::bundlePath().getFullPathName(), "--load-state", state.getFullPathName(),
                      "--list" }, output), 0) << output;
    EXPECT_TRUE (output.contains ("Bypass")) << output;

    struct Row { const char* name; juce::StringArray args; int status; };
    const Row failures[] {
        { "no plug-in", { "--demo", "--out", out.getFullPathName() }, 1 },
        { "input without output", { "--plugin", orbisk::test::bundlePath().getFullPathName(), "--demo" }, 1 },
        { "unknown option", { "--plugin", orbisk::test::bundlePath().getFullPathName(), "--louder" }, 1 },
        { "bad block size", { "--plugin", orbisk::test::bundlePath().getFullPathName(), "--block", "many" }, 1 },
        { "unknown parameter", { "--plugin", orbisk::test::bundlePath().getFullPathName(), "--set", "nothing=1" }, 1 },
        { "missing bundle", { "--plugin", folder.getChildFile ("None.vst3").getFullPathName(), "--list" }, 2 },
    };

    for (const auto& row : failures)
        EXPECT_EQ (run (row.args, output), row.status) << row.name << ": " << output;
}
