#include "pages/main/OrbiskMainPageVisibility.h"

#include <gtest/gtest.h>

using Visibility = OrbiskMainPageVisibility;

TEST (OrbiskMainPageVisibility, GridAndSyncDecideTheTempoAndSnapControls)
{
    struct Row
    {
        int grid;
        bool sync;
        bool steps, tempo, hostTempo, manualTempo, snapNotes, snapStep, beat, time;
    };
    const Row rows[] {
        { 0, false, false, true, false, true, true, false, true, false },
        { 0, true, false, true, true, false, true, false, true, false },
        { 1, false, true, true, false, true, false, true, true, false },
        { 1, true, true, true, true, false, false, true, true, false },
        { 2, false, false, false, false, false, false, false, false, true },
        { 2, true, false, false, false, false, false, false, false, true },
        // Out-of-range grid indices count as the milliseconds grid.
        { 3, true, false, false, false, false, false, false, false, true },
        { -1, false, false, false, false, false, false, false, false, true },
    };
    for (const auto& r : rows)
    {
        Visibility::Inputs in;
        in.grid = r.grid;
        in.sync = r.sync;
        const auto v = Visibility::compute (in);
        const auto where = ::testing::Message() << "grid " << r.grid << " sync " << r.sync;
        EXPECT_EQ (v.stepsBox, r.steps) << where;
        EXPECT_EQ (v.tempoControls, r.tempo) << where;
        EXPECT_EQ (v.hostTempoKnob, r.hostTempo) << where;
        EXPECT_EQ (v.tempoKnob, r.manualTempo) << where;
        EXPECT_EQ (v.snapNoteButtons, r.snapNotes) << where;
        EXPECT_EQ (v.snapStepButton, r.snapStep) << where;
        EXPECT_EQ (v.beatViews, r.beat) << where;
        EXPECT_EQ (v.timeViews, r.time) << where;
    }
}

TEST (OrbiskMainPageVisibility, LinksPickOneVariantOfEachStack)
{
    for (int chan = 0; chan < 2; ++chan)
        for (int echo = 0; echo < 2; ++echo)
            for (int fb = 0; fb < 2; ++fb)
            {
                Visibility::Inputs in;
                in.channelLink = chan == 1;
                in.echoLink = echo == 1;
                in.feedbackLink = fb == 1;
                const auto v = Visibility::compute (in);
                const auto where = ::testing::Message() << "chan " << chan << " echo " << echo << " fb " << fb;
                EXPECT_EQ (v.leftDisplay, echo) << where;
                EXPECT_EQ (v.rightDisplay, 4 * chan + 2 * echo + fb) << where;
                EXPECT_EQ (v.firstEchoRight, chan) << where;
                EXPECT_EQ (v.repeatEchoLeft, echo) << where;
                EXPECT_EQ (v.repeatEchoRight, 2 * chan + echo) << where;
                EXPECT_EQ (v.feedbackRight, fb) << where;
            }

    Visibility::Inputs all;
    all.channelLink = all.echoLink = all.feedbackLink = true;
    EXPECT_EQ (Visibility::compute (all).rightDisplay, 7);
}

TEST (OrbiskMainPageVisibility, BehaviourChoosesTheSoundstageKnobs)
{
    struct Row
    {
        int type;
        bool chorus, mod, spray, speed, size, crossfeed, pingPan;
    };
    const Row rows[] {
        { 0, true, false, false, true, false, true, false },   // STANDARD
        { 1, false, true, false, true, false, true, false },   // PITCH WARP
        { 2, false, false, true, false, true, true, false },   // GRANULAR
        { 3, true, false, false, true, false, false, true },   // PING PONG
        { 4, false, false, false, true, false, true, false },  // unknown
        { -1, false, false, false, true, false, true, false },
    };
    for (const auto& r : rows)
    {
        Visibility::Inputs in;
        in.type = r.type;
        const auto v = Visibility::compute (in);
        EXPECT_EQ (v.chorusKnob, r.chorus) << "type " << r.type;
        EXPECT_EQ (v.modKnob, r.mod) << "type " << r.type;
        EXPECT_EQ (v.sprayKnob, r.spray) << "type " << r.type;
        EXPECT_EQ (v.modSpeedKnob, r.speed) << "type " << r.type;
        EXPECT_EQ (v.grainSizeKnob, r.size) << "type " << r.type;
        EXPECT_EQ (v.crossfeedKnob, r.crossfeed) << "type " << r.type;
        EXPECT_EQ (v.pingPanKnob, r.pingPan) << "type " << r.type;
    }
}

TEST (OrbiskMainPageVisibility, OverlaysCoverSwitchedOffSectionsAndBypass)
{
    Visibility::Inputs in;
    auto v = Visibility::compute (in);
    EXPECT_FALSE (v.bypassOverlay || v.soundstageOverlay || v.characterOverlay || v.filterOverlay || v.dynamicsOverlay);

    in.active = false;
    in.soundstageOn = false;
    in.filterOn = false;
    v = Visibility::compute (in);
    EXPECT_TRUE (v.bypassOverlay);
    EXPECT_TRUE (v.soundstageOverlay);
    EXPECT_FALSE (v.characterOverlay);
    EXPECT_TRUE (v.filterOverlay);
    EXPECT_FALSE (v.dynamicsOverlay);

    in = {};
    in.characterOn = false;
    in.dynamicsOn = false;
    v = Visibility::compute (in);
    EXPECT_FALSE (v.bypassOverlay || v.soundstageOverlay || v.filterOverlay);
    EXPECT_TRUE (v.characterOverlay && v.dynamicsOverlay);
}
