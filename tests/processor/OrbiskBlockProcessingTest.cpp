#include "OrbiskTestSupport.h"

#include "support/NoAllocationScope.h"

namespace
{
using OrbiskBlockProcessingTest = OrbiskProcessorFixture;

constexpr float impulseLevel = 0.5f;

// How the echo time is given: milliseconds, beats at the host's tempo, or beats at the
// manual tempo while the host reports another.
enum class TimeSource { milliseconds, hostTempo, manualTempo };

struct EchoTimingRow
{
    double sampleRate;
    int blockSize;
    TimeSource source;
    float echoMs;

    std::string name() const
    {
        static const char* sources[] = { "ms", "host tempo", "manual tempo" };
        return std::to_string ((int) sampleRate) + " Hz, blocks of " + std::to_string (blockSize) + ", "
             + sources[(int) source] + ", " + std::to_string ((int) echoMs) + " ms";
    }
};

// Both echoes at the same time, the repeats at half level.
void setEchoes (OrbiskProcessor& p, FixedPlayHead& head, const EchoTimingRow& row)
{
    setCleanWetOnly (p);
    setPlain (p, "feedback_left", 50.0f);

    switch (row.source)
    {
        case TimeSource::milliseconds:
            setPlain (p, "delay_mode", 2.0f);
            setPlain (p, "first_echo_time_left", row.echoMs);
            setPlain (p, "repeat_echo_time_left", row.echoMs);
            head.hasPosition = false;
            break;

        case TimeSource::hostTempo:
            // One beat at 100 bpm is 600 ms; half a beat at 120 bpm is 250 ms.
            setPlain (p, "first_echo_beats_left", row.echoMs / 600.0f);
            setPlain (p, "repeat_echo_beats_left", row.echoMs / 600.0f);
            head.info.setBpm (100.0);
            break;

        case TimeSource::manualTempo:
            setPlain (p, {
                { "tempo_sync", 0.0f }, { "manual_tempo", 100.0f },
                { "first_echo_beats_left", row.echoMs / 600.0f },
                { "repeat_echo_beats_left", row.echoMs / 600.0f },
            });
            head.info.setBpm (140.0);
            break;
    }
    p.setPlayHead (&head);
}

// Half a second for the gain ramps, the fades and the echo lines to settle.
int settleFrames (double sampleRate) { return (int) (sampleRate / 2); }
} // namespace

TEST_F (OrbiskBlockProcessingTest, ImpulseEchoesExactlyAtOneTwoAndThreeEchoTimes)
{
    const EchoTimingRow rows[] {
        { 44100.0, 1, TimeSource::milliseconds, 250.0f },
        { 44100.0, 509, TimeSource::hostTempo, 600.0f },
        { 48000.0, 37, TimeSource::milliseconds, 400.0f },
        { 48000.0, 128, TimeSource::hostTempo, 300.0f },
        { 48000.0, 256, TimeSource::manualTempo, 600.0f },
        { 96000.0, 1000, TimeSource::milliseconds, 250.0f },
        { 96000.0, 61, TimeSource::hostTempo, 600.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name());
        auto& p = make();
        FixedPlayHead head;
        setEchoes (p, head, row);
        prepare (p, row.sampleRate, row.blockSize);

        const int echo = (int) std::lround (row.echoMs * 0.001 * row.sampleRate);
        const int start = settleFrames (row.sampleRate);
        juce::AudioBuffer<float> buffer (2, start + 3 * echo + echo / 2);
        buffer.clear();
        buffer.setSample (0, start, impulseLevel);
        buffer.setSample (1, start, impulseLevel);

        renderInPlace (p, buffer, row.blockSize);

        EXPECT_LT (peakLevel (buffer, start, start + echo - echo / 4), 0.01f) << "nothing before the first echo";

        // The wet path's character stages round each echo off, so an echo is found by its
        // onset and measured by its gain below those stages' corners (the sum of its first
        // tenth of a millisecond, before the high-pass tails weigh in).
        float levels[4] { impulseLevel };
        for (int k = 1; k <= 3; ++k)
        {
            const int expected = start + k * echo;
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (onsetIndex (buffer, channel, expected - echo / 4, expected + echo / 4), expected)
                    << "echo " << k << ", channel " << channel;

            levels[k] = 0.0f;
            for (int i = expected; i < expected + (int) (row.sampleRate * 0.0001); ++i)
                levels[k] += buffer.getSample (0, i);
        }

        // The first echo at the input level, each repeat at half the one before.
        EXPECT_NEAR (levels[1] / levels[0], 1.0f, 0.1f);
        EXPECT_NEAR (levels[2] / levels[1], 0.5f, 0.05f);
        EXPECT_NEAR (levels[3] / levels[2], 0.5f, 0.05f);
    }
}

TEST_F (OrbiskBlockProcessingTest, HeldClearEmptiesEveryBlockWhileTheDryPathPlays)
{
    auto& p = make();
    setCleanWetOnly (p);
    setPlain (p, {
        { "dry", 0.0f }, { "delay_mode", 2.0f }, { "first_echo_time_left", 200.0f },
        { "feedback_left", 90.0f }, { "drenchel_mix", 50.0f }, { "soundstage_section_active", 1.0f },
    });
    prepare (p, 48000.0, 512);

    const int echo = 9600, block = 512;
    juce::AudioBuffer<float> buffer (2, 48000);
    buffer.clear();

    renderInPlace (p, buffer, block);

    // An impulse at the start of every block while clear is held.
    const int held = 20 * block;
    setPlain (p, "clear", 1.0f);
    juce::AudioBuffer<float> part (2, held);
    part.clear();
    for (int start = 0; start < held; start += block)
    {
        part.setSample (0, start, impulseLevel);
        part.setSample (1, start, impulseLevel);
    }
    renderInPlace (p, part, block);

    // Each block starts empty: the impulses pass dry, and neither echoes nor the
    // diffusion tail survive into a later block.
    for (int start = 0; start < held; start += block)
    {
        EXPECT_NEAR (part.getSample (0, start), impulseLevel, 0.01f) << "frame " << start;
        EXPECT_LT (peakLevel (part, start + 1, start + block), 1.0e-6f) << "after frame " << start;
    }

    // Released: the lines refill, and what comes in once their guard time has passed
    // echoes again.
    setPlain (p, "clear", 0.0f);
    buffer.clear();
    renderInPlace (p, buffer, block);
    juce::AudioBuffer<float> after (2, 3 * echo);
    after.clear();
    after.setSample (0, 0, impulseLevel);
    after.setSample (1, 0, impulseLevel);
    renderInPlace (p, after, block);

    EXPECT_EQ (onsetIndex (after, 0, echo / 2, echo + echo / 2), echo) << "echoes return once clear is released";
    EXPECT_GT (peakLevel (after, echo, echo + 8), 0.1f);
}

TEST_F (OrbiskBlockProcessingTest, ChangingTheBehaviourEmptiesTheEchoesOnceOnly)
{
    struct Row { const char* name; std::vector<int> types; };
    const Row rows[] {
        { "standard to ping pong", { 3 } },
        { "standard to granular", { 2 } },
        { "to ping pong and straight back", { 3, 0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& p = make();
        setCleanWetOnly (p);
        setPlain (p, "delay_mode", 2.0f);
        setPlain (p, "first_echo_time_left", 200.0f);
        const int echo = 9600, block = 100;
        prepare (p, 48000.0, block);

        juce::AudioBuffer<float> buffer (2, 2 * echo);
        buffer.clear();
        renderInPlace (p, buffer, block);

        // An impulse, then the behaviour changes (block by block) before its echo is due.
        buffer.clear();
        buffer.setSample (0, 0, impulseLevel);
        buffer.setSample (1, 0, impulseLevel);
        renderInPlace (p, buffer.getArrayOfWritePointers(), 2, block, block);
        for (size_t i = 0; i < row.types.size(); ++i)
        {
            setPlain (p, "delay_type", (float) row.types[i]);
            renderInPlace (p, std::array<float*, 2> { buffer.getWritePointer (0, (int) (i + 1) * block),
                                                      buffer.getWritePointer (1, (int) (i + 1) * block) }.data(),
                           2, block, block);
        }
        const int done = (int) (row.types.size() + 1) * block;
        renderInPlace (p, std::array<float*, 2> { buffer.getWritePointer (0, done), buffer.getWritePointer (1, done) }.data(),
                       2, 2 * echo - done, block);

        EXPECT_LT (peakLevel (buffer, block, 2 * echo), 1.0e-4f) << "the old echo is gone";

        // The new behaviour keeps its echoes: no further reset.
        juce::AudioBuffer<float> again (2, 2 * echo);
        again.clear();
        again.setSample (0, 0, impulseLevel);
        again.setSample (1, 0, impulseLevel);
        renderInPlace (p, again, block);
        EXPECT_GT (peakLevel (again, echo - echo / 10, echo + echo / 10), 0.1f) << "a later impulse echoes";
    }
}

TEST_F (OrbiskBlockProcessingTest, BypassPassesInputUnchangedAndBringsNoOldEchoBack)
{
    struct Row { const char* name; juce::AudioChannelSet in; int channels; };
    const Row rows[] {
        { "stereo", juce::AudioChannelSet::stereo(), 2 },
        { "mono in, stereo out", juce::AudioChannelSet::mono(), 2 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& p = make();
        ASSERT_TRUE (p.setBusesLayout ({ { row.in }, { juce::AudioChannelSet::stereo() } }));
        setPlain (p, {
            { "delay_mode", 2.0f }, { "first_echo_time_left", 200.0f }, { "feedback_left", 80.0f },
            { "dry", -100.0f },
        });
        const int echo = 9600, block = 300;
        prepare (p, 48000.0, block);

        juce::AudioBuffer<float> buffer (2, echo);
        buffer.clear();
        renderInPlace (p, buffer, block);

        // An impulse goes in, then the plug-in is bypassed for a few blocks.
        buffer.clear();
        buffer.setSample (0, 0, impulseLevel);
        renderInPlace (p, buffer.getArrayOfWritePointers(), 2, block, block);

        setPlain (p, "active", 0.0f);
        const juce::uint32 seed = 4242;
        auto bypassed = noiseBuffer (2, 3 * block + 17, seed, 0.5f);
        auto expected = bypassed;
        if (row.in == juce::AudioChannelSet::mono())
            expected.copyFrom (1, 0, expected, 0, 0, expected.getNumSamples());
        renderInPlace (p, bypassed, block);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < bypassed.getNumSamples(); ++i)
                ASSERT_EQ (bypassed.getSample (c, i), expected.getSample (c, i)) << "seed " << seed << ", channel " << c << ", frame " << i;

        EXPECT_FLOAT_EQ (p.inputPeakMeter.getDisplayChannel (0, 0, 0)->getLatest().second, -144.0f);
        EXPECT_FLOAT_EQ (p.outputRmsMeter.getDisplayChannel (0, 0, 1)->getLatest().second, -144.0f);

        // Back on: the graph starts empty, so the echo of the earlier impulse never comes.
        setPlain (p, "active", 1.0f);
        juce::AudioBuffer<float> after (2, 3 * echo);
        after.clear();
        renderInPlace (p, after, block);
        EXPECT_LT (peakLevel (after, 0, after.getNumSamples()), 1.0e-5f);
    }
}

TEST_F (OrbiskBlockProcessingTest, MonoInMonoOutCarriesTheDryInputAtUnity)
{
    auto& p = make();
    ASSERT_TRUE (p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    setPlain (p, "wet", -100.0f);
    prepare (p, 44100.0, 441);

    juce::AudioBuffer<float> silence (1, 44100);
    silence.clear();
    renderInPlace (p, silence, 441);

    const juce::uint32 seed = 77;
    auto buffer = noiseBuffer (1, 4410, seed, 0.25f);
    const auto input = buffer;
    renderInPlace (p, buffer, 441);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i), 1.0e-4f) << "seed " << seed << ", frame " << i;
}

TEST_F (OrbiskBlockProcessingTest, ASingleChannelIsMeteredAsTheSumOfBothHalves)
{
    struct Row { const char* name; juce::AudioChannelSet in, out; float inputGainDb, outputGainDb; };
    using Set = juce::AudioChannelSet;
    const Row rows[] {
        { "stereo", Set::stereo(), Set::stereo(), 0.0f, 0.0f },
        { "mono to stereo", Set::mono(), Set::stereo(), 6.02f, 0.0f },
        { "mono to mono", Set::mono(), Set::mono(), 6.02f, 6.02f },
    };

    float stereoIn = 0.0f, stereoOut = 0.0f;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& p = make();
        ASSERT_TRUE (p.setBusesLayout ({ { row.in }, { row.out } }));
        setPlain (p, "wet", -100.0f);
        prepare (p, 48000.0, 480);

        juce::AudioBuffer<float> sine (2, 96000);
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, 0.25f * std::sin (0.05f * (float) i));
        sine.copyFrom (1, 0, sine, 0, 0, sine.getNumSamples());
        renderInPlace (p, sine, 480);

        const float in = p.inputRmsMeter.getDisplayChannel (0, 0, 0)->getLatest().second;
        const float out = p.outputRmsMeter.getDisplayChannel (0, 0, 0)->getLatest().second;
        if (row.in == Set::stereo())
        {
            stereoIn = in;
            stereoOut = out;
            EXPECT_NEAR (in, 20.0f * std::log10 (0.25f / std::sqrt (2.0f)), 0.2f);
        }
        EXPECT_NEAR (in - stereoIn, row.inputGainDb, 0.1f);
        EXPECT_NEAR (out - stereoOut, row.outputGainDb, 0.1f);
    }
}

TEST_F (OrbiskBlockProcessingTest, AnyRateAndBlockSizeGivesFiniteOutputWithEverySectionBusy)
{
    struct Row { double sampleRate; int blockSize; juce::AudioChannelSet in, out; };
    using Set = juce::AudioChannelSet;
    const Row rows[] {
        { 8000.0, 1, Set::stereo(), Set::stereo() },
        { 11025.0, 127, Set::mono(), Set::mono() },
        { 22050.0, 129, Set::stereo(), Set::stereo() },
        { 32000.0, 3, Set::mono(), Set::stereo() },
        { 44100.0, 4096, Set::stereo(), Set::stereo() },
        { 88200.0, 999, Set::stereo(), Set::stereo() },
        { 176400.0, 64, Set::mono(), Set::stereo() },
        { 192000.0, 2047, Set::stereo(), Set::stereo() },
    };

    for (int type = 0; type < 4; ++type)
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (std::to_string ((int) row.sampleRate) + " Hz, blocks of " + std::to_string (row.blockSize)
                          + ", " + row.in.getDescription().toStdString() + " in, behaviour " + std::to_string (type));
            auto& p = make();
            ASSERT_TRUE (p.setBusesLayout ({ { row.in }, { row.out } }));
            setPlain (p, "delay_type", (float) type);
            setPlain (p, {
                { "feedback_left", 200.0f }, { "character_drive", 36.0f }, { "clipper_type", 6.0f },
                { "Noiseamount", 100.0f }, { "mod_amount", 100.0f }, { "delay_mod_amount", 100.0f },
                { "drenchel_mix", 100.0f }, { "drenchel_feedback", 100.0f }, { "compressor_amount", 100.0f },
                { "transientamount", 200.0f }, { "first_echo_time_left", 10.0f }, { "inputlevel", 24.0f },
                { "outputlevel", 24.0f },
            });
            prepare (p, row.sampleRate, row.blockSize);

            const juce::uint32 seed = 1234 + (juce::uint32) type;
            auto buffer = noiseBuffer (2, (int) (row.sampleRate * 0.25), seed, 1.0f);
            renderInPlace (p, buffer, row.blockSize);
            EXPECT_TRUE (allFinite (buffer)) << "seed " << seed;

            // Samples that are not numbers reach the output (a gain of 0 keeps a NaN), and
            // the processed dry path's clipper holds one for one more chunk, but no state
            // may stay poisoned: from the second block on the output is finite again.
            auto broken = noiseBuffer (2, row.blockSize, seed, 1.0f);
            broken.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
            broken.setSample (1, 0, std::numeric_limits<float>::infinity());
            renderInPlace (p, broken, row.blockSize);

            auto quiet = juce::AudioBuffer<float> (2, row.blockSize + (int) (row.sampleRate * 0.25));
            quiet.clear();
            renderInPlace (p, quiet, row.blockSize);
            quiet.clear (0, row.blockSize);
            EXPECT_TRUE (allFinite (quiet)) << "seed " << seed;
        }
    }
}

TEST_F (OrbiskBlockProcessingTest, UnusableHostTempoFallsBackOnTheDefaultTempo)
{
    struct Row { const char* name; std::optional<double> bpm; bool hasPosition; };
    const Row rows[] {
        { "zero", 0.0, true },
        { "negative", -120.0, true },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), true },
        { "infinity", std::numeric_limits<double>::infinity(), true },
        { "no tempo", std::nullopt, true },
        { "no position", std::nullopt, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& p = make();
        setCleanWetOnly (p);
        FixedPlayHead head;
        head.hasPosition = row.hasPosition;
        if (row.bpm.has_value())
            head.info.setBpm (*row.bpm);
        p.setPlayHead (&head);
        prepare (p, 48000.0, 480);

        // Half a beat at the default 120 bpm: 250 ms.
        const int echo = 12000, start = settleFrames (48000.0);
        juce::AudioBuffer<float> buffer (2, start + 2 * echo);
        buffer.clear();
        buffer.setSample (0, start, impulseLevel);
        buffer.setSample (1, start, impulseLevel);
        renderInPlace (p, buffer, 480);

        EXPECT_TRUE (allFinite (buffer));
        EXPECT_EQ (peakIndex (buffer, 0, start + 1, buffer.getNumSamples()), start + echo);
        EXPECT_FLOAT_EQ (p.hostTempo.load(), 120.0f) << "an unusable tempo is not shown";
    }
}

TEST_F (OrbiskBlockProcessingTest, HostTempoIsShownWhateverTheSyncSwitchSays)
{
    auto& p = make();
    auto head = FixedPlayHead::withTempo (93.5);
    p.setPlayHead (&head);
    setPlain (p, "tempo_sync", 0.0f);
    prepare (p, 48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    renderInPlace (p, buffer, 64);
    EXPECT_FLOAT_EQ (p.hostTempo.load(), 93.5f);
}

TEST_F (OrbiskBlockProcessingTest, LongRenderAllocatesNothingOnTheAudioThread)
{
    auto& p = make();
    auto head = FixedPlayHead::withTempo (128.0);
    p.setPlayHead (&head);
    setPlain (p, {
        { "feedback_left", 120.0f }, { "drenchel_mix", 60.0f }, { "Noiseamount", 50.0f },
        { "character_drive", 20.0f }, { "mod_amount", 50.0f }, { "compressor_amount", 60.0f },
        { "ducker_amount", 50.0f }, { "highpass_filter_active", 1.0f }, { "lowpass_filter_active", 2.0f },
    });
    prepare (p, 48000.0, 1024);
    p.setNonRealtime (true);

    const juce::uint32 seed = 99;
    auto buffer = noiseBuffer (2, 1024, seed, 0.5f);
    const int blockSizes[] { 1024, 1, 37, 128, 500, 1023 };
    float* channels[] { buffer.getWritePointer (0), buffer.getWritePointer (1) };

    int violations = 0;
    {
        NoAllocationScope scope;
        for (int i = 0; i < 600; ++i)
        {
            // Every path of block processing: behaviour changes, clear, bypass and back.
            p.delayType->setValue (p.delayType->convertTo0to1 ((float) ((i / 100) % 4)));
            p.clear->setValue (i % 97 == 5 ? 1.0f : 0.0f);
            p.active->setValue (i % 53 == 7 ? 0.0f : 1.0f);
            renderInPlace (p, channels, 2, blockSizes[i % 6], blockSizes[i % 6]);
        }
        violations = scope.violations();
    }

    EXPECT_EQ (violations, 0);
    EXPECT_TRUE (allFinite (buffer)) << "seed " << seed;
}
