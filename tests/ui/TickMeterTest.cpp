#include "ShownTextSupport.h"
#include "WidgetTestSupport.h"

#include "dsp/DisplayChannelDB.h"
#include "ui/ManagedTimerSource.h"
#include "ui/TickMeter.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
float dbToLinear (float db) { return std::pow (10.0f, db / 20.0f); }

// One push per level. A push completes the pair of the previous push, so the last level
// is held back until the next push.
void pushLevels (DisplayChannelDB& ring, std::initializer_list<float> levels)
{
    for (float db : levels)
        ring.push (dbToLinear (db));
}

// Stores every level as a pair; the closing push leaves silence held back, which reads as
// the floor and never raises a maximum.
void writePairs (DisplayChannelDB& ring, std::initializer_list<float> levels)
{
    pushLevels (ring, levels);
    ring.push (0.0f);
}

struct ReducerProbe : MeterDisplayBase {};
} // namespace

TEST (MeterDisplayBase, ReducersCoverNewPairsAcrossTheRingWrap)
{
    DisplayChannelDB ring (8);
    // Ten pairs: 0 ... 7, then 0 and 1 again, so the write index ends at 2.
    // Pair 4 = -1, 5 = -10, 6 = -20, 7 = -30, then 0 = -5 and 1 = -3.
    writePairs (ring, { -50.0f, -50.0f, -50.0f, -1.0f, -10.0f, -20.0f, -30.0f, -5.0f, -3.0f });
    ASSERT_EQ (ring.getWriteIndex(), 2);

    ReducerProbe meter;
    int r = 6;
    EXPECT_NEAR (meter.getMaximumSince (ring, 2, &r), -10.0f, 1.0e-3f) << "pairs 5, 6 and 7 only";
    EXPECT_EQ (r, 0);
    EXPECT_NEAR (meter.getMaximumSince (ring, 2, &r), -3.0f, 1.0e-3f) << "pairs 7, 0 and 1";
    EXPECT_EQ (r, 2);
    EXPECT_NEAR (meter.getMinimumSince (ring, 2, &r), -3.0f, 1.0e-3f) << "no new data: the last pair again";
    EXPECT_EQ (r, 2);

    DisplayChannelDB means (8);
    // Pair 0 is the reset level; pairs 1 ... 4 have midpoints 10, 20, 30, 40.
    writePairs (means, { 10.0f, 20.0f, 30.0f, 40.0f });
    r = 2;
    EXPECT_NEAR (meter.getMeanSince (means, 5, &r), (10.0f + 30.0f + 40.0f) / 3.0f, 1.0e-3f);
    EXPECT_EQ (r, 5);

    // A read index from a larger ring reads nothing new and starts over at 0.
    r = 20;
    EXPECT_NEAR (meter.getMaximumSince (ring, 2, &r), -50.0f, 1.0e-3f) << "the seed alone: pair 19 wraps to 3";
    EXPECT_EQ (r, 0);

    EXPECT_EQ (meter.addSource (nullptr), -1);
    EXPECT_EQ (meter.getNumSources(), 0);
    EXPECT_EQ (meter.addSource (&ring), 0);
    EXPECT_FALSE (meter.removeSource (3));
    EXPECT_TRUE (meter.removeSource (0));
}

TEST (TickMeter, LevelsMapToTicksAndClipAboveZero)
{
    ManagedTimerSource timer (100000);
    TickMeter meter (0, &timer, nullptr);
    meter.setBounds (0, 0, 60, 90);
    const auto& t = meter.getTickPositions();
    ASSERT_EQ (t.size(), 8u);
    ASSERT_EQ (t[0], 38);
    ASSERT_EQ (t[1] - t[0], 4);
    for (std::size_t i = 1; i < t.size(); ++i)
        EXPECT_EQ ((t[i] - t[0]) % 2, 0) << "tick " << i << " on an even distance";

    struct Row { const char* name; float db; int position; bool clipped; };
    const Row rows[] = {
        { "0 dB at tick 0", 0.0f, t[0], false },
        { "+0.5 dB above, clipping", 0.5f, t[0] - 2, true },
        { "-1 dB at tick 1", -1.0f, t[1], false },
        { "-6 dB at tick 3", -6.0f, t[3], false },
        { "-60 dB at tick 7", -60.0f, t[7], false },
        { "-64 dB at the bottom", -64.0f, 90 + ((90 - t[7]) % 2), false },
    };
    for (const auto& row : rows)
    {
        bool clipped = false;
        EXPECT_EQ (meter.levelToPosition (row.db, clipped), row.position) << row.name;
        EXPECT_EQ (clipped, row.clipped) << row.name;
    }

    bool clipped = false;
    EXPECT_GE (meter.levelToPosition (-1000.0f, clipped), 90) << "far below stays at or under the bottom";
    EXPECT_GE (meter.levelToPosition (std::numeric_limits<float>::quiet_NaN(), clipped), 90);
    EXPECT_FALSE (clipped);
}

TEST (TickMeter, TickReadsChannelsIntoReadoutsAndClickResetsHolds)
{
    ManagedTimerSource timer (100000);
    DisplayChannelDB peak (16), rms (16), silent (16);
    writePairs (peak, { -90.0f });
    pushLevels (rms, { -12.0f, -12.0f });

    TickMeter meter (0, &timer, nullptr);
    meter.addChannel (&peak, 0, 0);
    meter.addChannel (&rms, 0, 1);
    meter.addChannel (nullptr, 1, 0);
    meter.addChannel (&silent, 1, 0);
    meter.setBounds (0, 0, 100, 300);
    EXPECT_EQ (meter.getNumChannels(), 3) << "a null source adds no channel";
    EXPECT_EQ (meter.getNumColumns(), 2);
    EXPECT_EQ (meter.getColumnWidth(), 40);
    EXPECT_EQ (meter.getRmsBarWidth(), 29);
    EXPECT_EQ (meter.getNumChildComponents(), 3);

    // Only pairs written after the channel was added count.
    writePairs (peak, { -6.04f, 0.7f, -20.0f, -90.0f });
    pushLevels (rms, { -12.0f, -12.0f, -12.0f });
    meter.managedTimerCallback();
    paintToImage (meter);

    const auto readout = [&meter] (int i) { return meter.getChannel (i).readout->getText(); };
    EXPECT_NEAR (meter.getChannel (0).hold, 0.7f, 1.0e-3f);
    EXPECT_EQ (readout (0), "0.7");
    EXPECT_TRUE (meter.getChannel (0).clipped);
    EXPECT_EQ (readout (1), "-12");
    EXPECT_FLOAT_EQ (meter.getChannel (2).current, -144.0f) << "silence reads the floor";
    EXPECT_EQ (readout (2), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")));

    // Holds persist; the current level follows.
    // The pair before the new ones seeds the read; here it is -90.
    writePairs (peak, { -30.0f, -100.0f });
    meter.managedTimerCallback();
    paintToImage (meter);
    EXPECT_NEAR (meter.getChannel (0).current, -30.0f, 1.0e-3f);
    EXPECT_EQ (readout (0), "0.7");

    const int t0 = meter.getTickPositions()[0];
    meter.mouseDown (makeMouseEvent (meter, 10.0f, static_cast<float> (t0 + 3)));
    EXPECT_TRUE (meter.getChannel (0).clipped) << "below the readouts nothing resets";
    meter.mouseDown (makeMouseEvent (meter, 10.0f, static_cast<float> (t0 + 2)));
    EXPECT_FALSE (meter.getChannel (0).clipped);
    EXPECT_FLOAT_EQ (meter.getChannel (0).hold, -144.0f);

    writePairs (peak, { -79.96f, -100.0f });
    meter.managedTimerCallback();
    paintToImage (meter);
    EXPECT_EQ (readout (0), "-80.0");
    meter.mouseDown (makeMouseEvent (meter, 10.0f, 0.0f));
    writePairs (peak, { -80.0f, -100.0f });
    meter.managedTimerCallback();
    paintToImage (meter);
    EXPECT_EQ (readout (0), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")));
}

TEST (TickMeter, BarImageShowsLevelAndSchemeColours)
{
    ManagedTimerSource timer (100000);
    DisplayChannelDB peak (16);
    TickMeter meter (0, &timer, nullptr);
    meter.addChannel (&peak, 0, 0);
    meter.setColour (0x20000000, juce::Colour (0xff000000u)); // background
    meter.setColour (0x2000000a, juce::Colour (0xff202020u)); // surface (unlit)
    for (int id = 0x20000006; id <= 0x20000009; ++id)
        meter.setColour (id, juce::Colour (0xff00ff00u));
    meter.sendLookAndFeelChange();
    meter.setBounds (0, 0, 60, 300);

    writePairs (peak, { -6.0f });
    meter.managedTimerCallback();
    const auto image = paintToImage (meter);
    const auto& t = meter.getTickPositions();
    const int x = 20 + 10;
    EXPECT_EQ (image.getPixelAt (x, t[3] + 4).getARGB(), 0xff00ff00u) << "lit below the level";
    EXPECT_EQ (image.getPixelAt (x, t[3] - 4).getARGB(), 0xff202020u) << "unlit above it";
}

TEST (TickMeter, PaintAloneReadsNothing)
{
    ManagedTimerSource timer (100000);
    DisplayChannelDB peak (16);
    TickMeter meter (0, &timer, nullptr);
    meter.addChannel (&peak, 0, 0);
    meter.setBounds (0, 0, 60, 300);
    const auto readout = meter.getChannel (0).readout->getText();

    writePairs (peak, { 0.7f });
    paintToImage (meter);
    EXPECT_FLOAT_EQ (meter.getChannel (0).current, TickMeter::floorDb) << "levels are read on the timer";
    EXPECT_FLOAT_EQ (meter.getChannel (0).hold, TickMeter::floorDb);
    EXPECT_FALSE (meter.getChannel (0).clipped);
    EXPECT_EQ (meter.getChannel (0).readout->getText(), readout);

    meter.managedTimerCallback();
    EXPECT_NEAR (meter.getChannel (0).hold, 0.7f, 1.0e-3f);
    EXPECT_TRUE (meter.getChannel (0).clipped);
    EXPECT_EQ (meter.getChannel (0).readout->getText(), "0.7");
}

TEST (TickMeter, ScaleLabelTooWideIsCutShortNotNarrowed)
{
    // The scale strip is 20 pixels wide; labels that do not fit keep the font's own width and
    // lose their last characters, on either side of the columns.
    const char* const labels[] { "0dB", "-1", "-3", "-6", "-12", "-24", "-40", "-60" };
    VelnorLookAndFeel lookAndFeel (nullptr);
    const auto font = lookAndFeel.getPopupMenuFont().withHeight (12.0f);
    const auto background = lookAndFeel.findColour (VelnorColourIds::backgroundColourId);
    const auto ink = lookAndFeel.findColour (VelnorColourIds::foregroundColourId).interpolatedWith (background, 0.25f);
    ManagedTimerSource timer (100000);
    DisplayChannelDB peak (16);

    int cut = 0;
    for (int layout : { 0, 1 })
    {
        TickMeter meter (layout, &timer, nullptr);
        meter.addChannel (&peak, 0, 0);
        meter.setLookAndFeel (&lookAndFeel);
        meter.setBounds (0, 0, 60, 600);
        const auto picture = paintToImage (meter);
        const int strip = layout == 0 ? 0 : meter.getColumnWidth();
        const auto justification = layout == 0 ? juce::Justification::centredRight : juce::Justification::centredLeft;

        for (std::size_t i = 0; i < std::size (labels); ++i)
        {
            const juce::String label (labels[i]);
            const int row = meter.getTickPositions()[i] - 6;
            const auto shown = shownBeginning (picture, { strip, row, 20, 12 }, { strip + 1, row, 19, 12 }, font,
                                               background, ink, label, {}, justification);
            const auto what = label + " in layout " + juce::String (layout);

            if (font.getStringWidthFloat (label) > 20.0f)
            {
                ++cut;
                EXPECT_GT (shown, 0) << what;
                EXPECT_LT (shown, label.length()) << what;
            }
            else
            {
                EXPECT_EQ (shown, label.length()) << what;
            }
        }

        meter.setLookAndFeel (nullptr);
    }

    EXPECT_GT (cut, 0) << "some label must be too wide for the strip";
}
