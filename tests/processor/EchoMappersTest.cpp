#include "processor/mappers/FirstEchoParameters.h"
#include "processor/mappers/RepeatEchoParameters.h"
#include "support/MapperFixtures.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>

namespace
{
using Record = vlx::Delay::DspParameters<float, 2, 1>;
using Frame = Record::Frame;
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

struct Echoes
{
    Echoes()
    {
        for (auto* echo : { static_cast<EchoParameters<2, 1>*> (&first), static_cast<EchoParameters<2, 1>*> (&repeat) })
        {
            echo->delayType = owned.delayType;
            echo->delayMode = owned.delayMode;
            echo->channelLink = owned.channelLink;
            echo->soundstageActive = owned.soundstageActive;
            echo->spread = owned.spread;
            echo->modAmount = owned.modAmount;
            echo->delayModAmount = owned.delayModAmount;
            echo->modRate = owned.modRate;
            echo->grainSpray = owned.grainSpray;
            echo->grainSize = owned.grainSize;
            echo->exchange = &exchange;
        }
        repeat.firstEcho = &first;
        repeat.echoLink = owned.echoLink;
        first.createParameters ("First Echo");
        repeat.createParameters ("Repeat Echo");
    }

    Record refreshFirst() { Record r; first.updateDspParameters (r, 48000.0f, {}); return r; }
    Record refreshRepeat() { Record r; repeat.updateDspParameters (r, 48000.0f, {}); return r; }

    ProcessorOwnedParameters owned;
    EchoTimeExchange exchange;
    FirstEchoParameters<2, 1> first;
    RepeatEchoParameters<2, 1> repeat;
};

void setTimes (EchoParameters<2, 1>& echo, float left, float right, float beatsLeft = 0.5f, float beatsRight = 0.5f)
{
    setPlain (echo.timeLeft, left);
    setPlain (echo.timeRight, right);
    setPlain (echo.beatsLeft, beatsLeft);
    setPlain (echo.beatsRight, beatsRight);
}
} // namespace

TEST (EchoMappers, CreateTheirOwnTimeParametersOnce)
{
    Echoes e;
    e.first.createParameters ("First Echo");
    ParameterList list;
    e.first.addParameters (list);
    e.repeat.addParameters (list);

    const char* expected[] = { "first_echo_beats_left", "first_echo_beats_right", "first_echo_time_left", "first_echo_time_right",
                               "repeat_echo_beats_left", "repeat_echo_beats_right", "repeat_echo_time_left", "repeat_echo_time_right" };
    ASSERT_EQ (list.size(), 8u);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ (list[i]->getParameterID(), juce::String (expected[i]));

    EXPECT_EQ (e.repeat.timeRight->getName (100), "Repeat Echo Time R");
    EXPECT_EQ (e.first.beatsLeft->getName (100), "First Echo Beats L");
    EXPECT_EQ (e.first.timeLeft->getLabel(), "mS");
    EXPECT_EQ (e.first.beatsLeft->getLabel(), "");
    EXPECT_EQ (e.first.timeLeft->get(), 250.0f);
    EXPECT_EQ (e.first.beatsRight->get(), 0.5f);
    EXPECT_EQ (e.first.beatsLeft->getNormalisableRange().start, 0.001f);
    EXPECT_EQ (e.first.timeRight->getNormalisableRange().end, 1000.0f);
}

TEST (EchoMappers, SpreadAndChannelLinkSetTheTimes)
{
    struct Row
    {
        const char* name;
        bool soundstage; float spread; bool link;
        float timeLeft, timeRight, beatsLeft, beatsRight;
        float expectedMs[2], expectedBeats[2];
    };
    const Row rows[] = {
        { "soundstage off", false, 100.0f, false, 250.0f, 300.0f, 0.5f, 0.25f, { 250.0f, 300.0f }, { 0.5f, 0.25f } },
        { "spread 0", true, 0.0f, false, 250.0f, 300.0f, 0.5f, 0.25f, { 250.0f, 300.0f }, { 0.5f, 0.25f } },
        { "spread 100", true, 100.0f, false, 250.0f, 250.0f, 0.5f, 0.5f, { 300.0f, 200.0f }, { 0.6f, 0.4f } },
        { "spread -100, uneven times", true, -100.0f, false, 10.0f, 1000.0f, 0.5f, 0.5f, { 0.0f, 1010.0f }, { 0.4f, 0.6f } },
        { "link: offset from own right", true, 100.0f, true, 500.0f, 20.0f, 1.0f, 0.05f, { 520.0f, 480.0f }, { 1.05f, 0.95f } },
        { "link, no spread", true, 0.0f, true, 500.0f, 20.0f, 1.0f, 0.05f, { 500.0f, 500.0f }, { 1.0f, 1.0f } },
    };

    for (const auto& row : rows)
    {
        Echoes e;
        setOn (e.owned.soundstageActive, row.soundstage);
        setPlain (e.owned.spread, row.spread);
        setOn (e.owned.channelLink, row.link);
        setTimes (e.first, row.timeLeft, row.timeRight, row.beatsLeft, row.beatsRight);

        const auto r = e.refreshFirst();
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_NEAR (r.timeMs[c], row.expectedMs[c], 2e-3f) << row.name << " channel " << c;
            EXPECT_NEAR (r.beats[c], row.expectedBeats[c], 1e-5f) << row.name << " channel " << c;
        }
    }
}

TEST (EchoMappers, BehaviourTableAndModulationSources)
{
    struct Row
    {
        const char* name; int type; bool soundstage;
        int delayType; bool slew; float modRange; bool invert; float modAmount; float grainSpray;
    };
    // mod_amount 40, delay_mod_amount 70, grain_spray 30.
    const Row rows[] = {
        { "standard", 0, true, 5, false, 10.0f, true, 40.0f, 30.0f },
        { "pitch warp", 1, true, 4, true, 100.0f, false, 70.0f, 30.0f },
        { "granular", 2, true, 0, false, 100000.0f, true, 70.0f, 30.0f },
        { "ping pong", 3, true, 5, false, 10.0f, false, 40.0f, 30.0f },
        { "granular, soundstage off", 2, false, 0, false, 100000.0f, true, 0.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        Echoes e;
        setIndex (e.owned.delayType, row.type);
        setOn (e.owned.soundstageActive, row.soundstage);
        setPlain (e.owned.modAmount, 40.0f);
        setPlain (e.owned.delayModAmount, 70.0f);
        setPlain (e.owned.grainSpray, 30.0f);
        setPlain (e.owned.modRate, 2.5f);
        setPlain (e.owned.grainSize, 200.0f);

        for (const auto& r : { e.refreshFirst(), e.refreshRepeat() })
        {
            EXPECT_EQ (r.delayType, row.delayType) << row.name;
            EXPECT_EQ (r.slew, row.slew) << row.name;
            EXPECT_EQ (r.modRangeMs, row.modRange) << row.name;
            EXPECT_EQ (r.invertLeftModulation, row.invert) << row.name;
            EXPECT_NEAR (r.modAmount, row.modAmount, 1e-4f) << row.name;
            EXPECT_NEAR (r.grainSpray, row.grainSpray, 1e-4f) << row.name;
            EXPECT_NEAR (r.modRate, 2.5f, 1e-4f) << row.name;
            EXPECT_NEAR (r.grainSize, 200.0f, 1e-2f) << row.name;
        }
    }

    Echoes e;
    const int expectedMs[] = { 0, 0, 1 }; // notes and steps both use beats
    for (int mode = 0; mode < 3; ++mode)
    {
        setIndex (e.owned.delayMode, mode);
        EXPECT_EQ (e.refreshFirst().useMilliseconds, expectedMs[mode]) << mode;
        EXPECT_EQ (e.refreshRepeat().useMilliseconds, expectedMs[mode]) << mode;
    }
}

TEST (EchoMappers, EchoLinkTakesFirstEchoTimesWithOwnSpreadOffsets)
{
    Echoes e;
    setOn (e.owned.channelLink, false);
    setPlain (e.owned.spread, 100.0f);
    setTimes (e.first, 400.0f, 600.0f, 1.0f, 2.0f);
    setTimes (e.repeat, 30.0f, 900.0f, 0.05f, 3.0f);

    setOn (e.owned.echoLink, true);
    auto r = e.refreshRepeat();
    // Offsets from the repeat echo's own parameters: min (900, 30, 50) = 30 and min (3, 0.05, 0.1) = 0.05.
    EXPECT_NEAR (r.timeMs[0], 430.0f, 2e-3f);
    EXPECT_NEAR (r.timeMs[1], 570.0f, 2e-3f);
    EXPECT_NEAR (r.beats[0], 1.05f, 1e-5f);
    EXPECT_NEAR (r.beats[1], 1.95f, 1e-5f);

    setOn (e.owned.channelLink, true);
    r = e.refreshRepeat();
    EXPECT_NEAR (r.timeMs[1], 370.0f, 2e-3f);
    EXPECT_NEAR (r.beats[1], 0.95f, 1e-5f);

    setOn (e.owned.channelLink, false);
    setOn (e.owned.echoLink, false);
    r = e.refreshRepeat();
    EXPECT_NEAR (r.timeMs[0], 60.0f, 2e-3f);
    EXPECT_NEAR (r.timeMs[1], 870.0f, 2e-3f);
}

TEST (EchoMappers, CallbacksShareTimesThroughTheExchange)
{
    Echoes e;
    auto firstRecord = e.refreshFirst();
    auto repeatRecord = e.refreshRepeat();
    ASSERT_TRUE (firstRecord.delayCallback);
    ASSERT_TRUE (repeatRecord.delayCallback);

    // Before any diffusion refresh the lines run at 0.
    const float repeatLatencyMs = 128.0f * 1000.0f / 48000.0f;
    Frame line = firstRecord.delayCallback (Frame (300.0f, 200.0f), 0.0f);
    EXPECT_EQ (line[0], 0.0f);
    line = repeatRecord.delayCallback (Frame (250.0f, 400.0f), repeatLatencyMs);
    EXPECT_EQ (line[1], 0.0f);
    EXPECT_EQ (e.exchange.firstEchoMs[1], 200.0f);
    EXPECT_NEAR (e.exchange.repeatEchoMs[0], 250.0f - repeatLatencyMs, 1e-4f);
    EXPECT_EQ (e.exchange.shortestEchoMs, 200.0f); // before the latency is taken off

    // Diffusion refresh: the shortest echo (capped at 150) comes off both lines.
    const float m = e.exchange.consumeAlignment();
    EXPECT_EQ (m, 150.0f);
    EXPECT_EQ (e.exchange.shortestEchoMs, EchoTimeExchange::noEchoReported);
    line = firstRecord.delayCallback (Frame (300.0f, 200.0f), 0.0f);
    EXPECT_EQ (line[0], 150.0f);
    EXPECT_EQ (line[1], 50.0f);
    line = repeatRecord.delayCallback (Frame (250.0f, 400.0f), repeatLatencyMs);
    EXPECT_NEAR (line[0], 250.0f - repeatLatencyMs - 150.0f, 1e-4f);

    // A latency beyond the echo time stores 0 but still reports the raw time.
    e.exchange.consumeAlignment();
    repeatRecord.delayCallback (Frame (2.0f, 40.0f), repeatLatencyMs);
    EXPECT_EQ (e.exchange.repeatEchoMs[0], 0.0f);
    EXPECT_EQ (e.exchange.shortestEchoMs, 2.0f);
    EXPECT_EQ (e.exchange.consumeAlignment(), 2.0f);
    EXPECT_NEAR (e.exchange.repeatLineMs[1], 40.0f - repeatLatencyMs - 2.0f, 1e-4f);

    // No callback since the last refresh: m is the ceiling.
    EXPECT_EQ (e.exchange.consumeAlignment(), 150.0f);
}

TEST (EchoMappers, RefreshAndCallbackSwapAllocateNothing)
{
    Echoes e;
    Record firstRecord, repeatRecord;
    // The delay effect starts with a callback of its own; the first refresh replaces it.
    firstRecord.delayCallback = repeatRecord.delayCallback = [] (Frame echoMs, float latencyMs) { return Frame (echoMs - latencyMs); };
    int violations = -1;
    {
        NoAllocationScope scope;
        for (int cycle = 0; cycle < 8; ++cycle)
        {
            e.owned.delayType->setValue ((float) (cycle % 4) / 3.0f);
            e.owned.echoLink->setValue ((float) (cycle % 2));
            e.first.updateDspParameters (firstRecord, 48000.0f, {});
            e.repeat.updateDspParameters (repeatRecord, 48000.0f, {});
            firstRecord.delayCallback (Frame (250.0f, 250.0f), 0.0f);
            repeatRecord.delayCallback (Frame (250.0f, 250.0f), 2.6667f);
            e.exchange.consumeAlignment();
        }
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
    EXPECT_EQ (e.exchange.firstLineMs[0], 100.0f);
}
