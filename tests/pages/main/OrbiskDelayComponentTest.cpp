#include "MainPartsTestSupport.h"

#include "pages/main/OrbiskDelayBeatComponent.h"
#include "pages/main/OrbiskDelayTimeComponent.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

namespace
{
using Stem = OrbiskDelayComponent;

// At UI scale 1 a 544 x 226 display has margin 22, plot width 500, label strip 26 and plot
// height 200, so 1 ms is half a pixel in the time view.
constexpr int displayWidth = 544;
constexpr int displayHeight = 226;

float lengthOf (float decibels) { const float u = decibels / 100.0f + 1.0f; return 200.0f * u * std::abs (u); }

// The display's animation clock, in the whole milliseconds it keeps.
juce::int64 msNow() { return static_cast<juce::int64> (juce::Time::getMillisecondCounterHiRes()); }

struct HighlightCounter : OrbiskDelayComponent::Listener
{
    void stemHighlightChanged (OrbiskDelayComponent*) override { ++calls; }
    int calls = 0;
};

class StemDisplayTest : public MainPartsFixture
{
protected:
    void SetUp() override
    {
        MainPartsFixture::SetUp();
        uiScale->setPlainValueNotifyingHost (1.0f);
        set ("dry", -6.0f);
        set ("wet", -12.0f);
        set ("first_echo_time_left", 250.0f);
        set ("repeat_echo_time_left", 200.0f);
        set ("feedback_left", 50.0f);
    }

    std::unique_ptr<OrbiskDelayTimeComponent> makeTimeView (bool linked, int mirrored = 0)
    {
        auto* first = floatParameter ("first_echo_time_left");
        auto view = std::make_unique<OrbiskDelayTimeComponent> (&timerSource, mirrored, first,
                                                                linked ? first : floatParameter ("repeat_echo_time_left"),
                                                                floatParameter ("feedback_left"), 1000.0f,
                                                                floatParameter ("dry"), floatParameter ("wet"), context);
        view->setLookAndFeel (lookAndFeel.get());
        view->setSize (displayWidth, displayHeight);
        return view;
    }

    std::unique_ptr<OrbiskDelayBeatComponent> makeBeatView()
    {
        auto view = std::make_unique<OrbiskDelayBeatComponent> (&timerSource, 0, floatParameter ("first_echo_beats_left"),
                                                                floatParameter ("repeat_echo_beats_left"),
                                                                floatParameter ("feedback_left"), 4.0f,
                                                                floatParameter ("dry"), floatParameter ("wet"), context,
                                                                choiceParameter ("delay_mode"), choiceParameter ("delay_num_steps"),
                                                                choiceParameter ("delay_snap"));
        view->setLookAndFeel (lookAndFeel.get());
        view->setSize (displayWidth, displayHeight);
        return view;
    }
};
} // namespace

TEST_F (StemDisplayTest, GeometryFollowsTheScaleAndTheMirroring)
{
    auto upper = makeTimeView (false, 0);
    EXPECT_EQ (upper->margin(), 22);
    EXPECT_EQ (upper->plotWidth(), 500);
    EXPECT_EQ (upper->plotHeight(), 200);
    EXPECT_EQ (upper->plotTop(), 26);
    EXPECT_EQ (upper->plotBase(), 226);

    auto lower = makeTimeView (false, 1);
    EXPECT_EQ (lower->plotTop(), 0);
    EXPECT_EQ (lower->plotBase(), 0);
    EXPECT_FLOAT_EQ (lower->tipY (lengthOf (0.0f)), 200.0f);

    uiScale->setPlainValueNotifyingHost (2.0f);
    EXPECT_EQ (upper->margin(), 44);
    EXPECT_EQ (upper->labelStrip(), 52);

    for (const float db : { 0.0f, -12.0f, -60.0f, -100.0f })
        EXPECT_NEAR (Stem::lengthToLevel (Stem::levelToLength (db, 200.0f), 200.0f), db, 1e-3f) << db;
    EXPECT_EQ (Stem::lengthToLevel (10.0f, 0.0f), -100.0f);
}

TEST_F (StemDisplayTest, LayoutPlacesTapsAndRepeatsWithThePerRepeatChange)
{
    auto view = makeTimeView (false);
    view->layoutStems();

    const auto& stems = view->stems;
    EXPECT_FLOAT_EQ (stems.at ({ Stem::dryStem, 0 }).tip.x, 22.0f);
    EXPECT_NEAR (stems.at ({ Stem::dryStem, 0 }).tip.y, 226.0f - lengthOf (-6.0f), 1e-3f);
    EXPECT_FLOAT_EQ (stems.at ({ Stem::firstEchoStem, 0 }).tip.x, 147.0f);

    // Repeats every 200 ms after the first echo: 450, 650, 850 ms; -30 dB per repeat at 50 %.
    int repeats = 0;
    for (const auto& [key, stem] : stems)
    {
        if (key.type != Stem::repeatStem)
            continue;
        ++repeats;
        EXPECT_NEAR (stem.tip.x, 147.0f + 100.0f * static_cast<float> (key.index), 1.0f) << key.index;
        EXPECT_NEAR (stem.value, -30.0f * static_cast<float> (key.index), 1e-3f);
        EXPECT_NEAR (stem.tip.y, 226.0f - lengthOf (-12.0f - 30.0f * static_cast<float> (key.index)), 0.05f);
    }
    EXPECT_EQ (repeats, 3);

    // Above 100 % the drawn stems stop at the first echo's height; the anchors do not.
    set ("feedback_left", 150.0f);
    view->layoutStems();
    EXPECT_FLOAT_EQ (view->stems.at ({ Stem::repeatStem, 1 }).tip.y, view->stems.at ({ Stem::firstEchoStem, 0 }).tip.y);
    EXPECT_LT (view->stemAnchors.at ({ Stem::repeatStem, 1 }).tip.y, view->stems.at ({ Stem::repeatStem, 1 }).tip.y);

    // A repeat time beyond the axis still gets its first repeat, outside the plot.
    set ("repeat_echo_time_left", 1000.0f);
    view->layoutStems();
    ASSERT_EQ (view->stems.count ({ Stem::repeatStem, 1 }), 1u);
    EXPECT_NEAR (view->stems.at ({ Stem::repeatStem, 1 }).tip.x, 647.0f, 0.01f);
}

TEST_F (StemDisplayTest, DraggingTheFirstEchoSetsTimeAndWetInsideOneGesturePerParameter)
{
    auto view = makeTimeView (false);
    HostLog log (*processor);
    const float tipY = 226.0f - lengthOf (-12.0f);

    // Grab the stem 78.88 px below its tip; move 100 px right and 50 px up.
    dragThrough (*view, { { 147.0f, 150.0f }, { 200.0f, 150.0f }, { 247.0f, 100.0f } });

    EXPECT_NEAR (floatParameter ("first_echo_time_left")->get(), 450.0f, 0.01f);
    // 50 px above the tip: the level passes 0 dB and is limited to the range.
    EXPECT_NEAR (floatParameter ("wet")->get(), Stem::lengthToLevel (226.0f - (tipY - 50.0f), 200.0f) > 0.0f ? 0.0f : -1.0f, 1e-4f);

    const std::vector<std::string> expected { "b:first_echo_time_left", "b:wet", "e:first_echo_time_left", "e:wet" };
    EXPECT_EQ (log.gestures(), expected);
    EXPECT_FALSE (log.anyNonFinite());
    EXPECT_FALSE (view->draggedStem.isValid());
}

TEST_F (StemDisplayTest, TheMirroredDisplayMeasuresLevelsDownFromItsTop)
{
    auto view = makeTimeView (false, 1);
    HostLog log (*processor);
    const float tipY = lengthOf (-12.0f);

    // Below the plot (the label strip) a press starts nothing.
    view->mouseDown (mouseAt (*view, { 147.0f, 0.0f }));
    EXPECT_FALSE (view->draggedStem.isValid());

    dragThrough (*view, { { 147.0f, 100.0f }, { 147.0f, 120.0f } });
    EXPECT_NEAR (floatParameter ("wet")->get(), Stem::lengthToLevel (tipY + 20.0f, 200.0f), 0.01f);
    EXPECT_NEAR (floatParameter ("first_echo_time_left")->get(), 250.0f, 0.01f);
    const std::vector<std::string> expected { "b:first_echo_time_left", "b:wet", "e:first_echo_time_left", "e:wet" };
    EXPECT_EQ (log.gestures(), expected);
}

TEST_F (StemDisplayTest, DraggingARepeatSetsRepeatTimeAndFeedback)
{
    auto view = makeTimeView (false);
    HostLog log (*processor);
    const float repeatTip = 226.0f - lengthOf (-42.0f);

    // Repeat 1 sits at 450 ms (x 247). The time counts from the first echo (x 147).
    dragThrough (*view, { { 247.0f, 200.0f }, { 297.0f, 180.0f } });

    EXPECT_NEAR (floatParameter ("repeat_echo_time_left")->get(), 300.0f, 0.01f);
    const float decibels = Stem::lengthToLevel (226.0f - (repeatTip - 20.0f), 200.0f);
    EXPECT_NEAR (floatParameter ("feedback_left")->get(), 100.0f + (decibels + 12.0f) * 1.6666667f, 0.01f);

    const std::vector<std::string> expected { "b:repeat_echo_time_left", "b:feedback_left", "e:repeat_echo_time_left", "e:feedback_left" };
    EXPECT_EQ (log.gestures(), expected);
}

TEST_F (StemDisplayTest, WithTheEchoLinkARepeatSetsTheSharedTimeOverItsIndexPlusOne)
{
    set ("first_echo_time_left", 200.0f);
    auto view = makeTimeView (true);
    HostLog log (*processor);

    view->layoutStems();
    ASSERT_EQ (view->stems.count ({ Stem::repeatStem, 2 }), 1u);
    EXPECT_NEAR (view->stems.at ({ Stem::repeatStem, 2 }).tip.x, 322.0f, 1.0f);

    // Repeat 2 (600 ms) dragged to 800 ms on the axis: the shared time becomes 800 / 3.
    const float y = view->stems.at ({ Stem::repeatStem, 2 }).tip.y + 5.0f;
    dragThrough (*view, { { 322.0f, y }, { 422.0f, y } });

    EXPECT_NEAR (floatParameter ("first_echo_time_left")->get(), 800.0f / 3.0f, 0.01f);
    const std::vector<std::string> expected { "b:first_echo_time_left", "b:feedback_left", "e:first_echo_time_left", "e:feedback_left" };
    EXPECT_EQ (log.gestures(), expected);
}

TEST_F (StemDisplayTest, DraggingTheDryStemSetsOnlyTheDryLevel)
{
    auto view = makeTimeView (false);
    HostLog log (*processor);
    const float dryTip = 226.0f - lengthOf (-6.0f);

    dragThrough (*view, { { 22.0f, dryTip + 2.0f }, { 40.0f, dryTip + 30.0f } });

    EXPECT_NEAR (floatParameter ("dry")->get(), Stem::lengthToLevel (226.0f - (dryTip + 28.0f), 200.0f), 0.01f);
    EXPECT_NEAR (floatParameter ("first_echo_time_left")->get(), 250.0f, 1e-3f);
    const std::vector<std::string> expected { "b:dry", "e:dry" };
    EXPECT_EQ (log.gestures(), expected);
}

TEST_F (StemDisplayTest, AltClickResetsTheStemsParametersEachInItsOwnGesture)
{
    auto view = makeTimeView (false);
    HostLog log (*processor);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);

    view->mouseDown (mouseAt (*view, { 147.0f, 150.0f }, alt));
    view->mouseDrag (mouseAt (*view, { 200.0f, 120.0f }, alt));
    view->mouseUp (mouseAt (*view, { 200.0f, 120.0f }, juce::ModifierKeys::altModifier));

    for (const char* id : { "first_echo_time_left", "wet" })
        EXPECT_NEAR (floatParameter (id)->get(), floatParameter (id)->getDefaultPlainValue(), 1e-3f) << id;
    EXPECT_NEAR (floatParameter ("dry")->get(), -6.0f, 1e-3f);
    const std::vector<std::string> expected { "b:first_echo_time_left", "e:first_echo_time_left", "b:wet", "e:wet" };
    EXPECT_EQ (log.gestures(), expected);
    EXPECT_FALSE (view->draggedStem.isValid());
}

TEST_F (StemDisplayTest, ARepeatShorterThanAColumnNeverGivesIndexZeroOrNonFiniteValues)
{
    // 50 px for 1000 ms: 20 ms per column, longer than the 10 ms repeat. With the first echo at
    // 256 ms, column 13 would round to repeat 0.
    set ("first_echo_time_left", 256.0f);
    set ("repeat_echo_time_left", 10.0f);
    auto view = makeTimeView (false);
    view->setSize (94, displayHeight);
    view->layoutStems();

    EXPECT_EQ (view->stems.count ({ Stem::repeatStem, 0 }), 0u);
    HostLog log (*processor);

    for (const auto& [key, stem] : std::map<Stem::StemKey, Stem::Stem> (view->stems))
        if (key.type == Stem::repeatStem)
            dragThrough (*view, { { stem.tip.x, 220.0f }, { stem.tip.x + 7.0f, 150.0f }, { stem.tip.x - 30.0f, 10.0f } });

    EXPECT_FALSE (log.anyNonFinite());
    for (const char* id : { "repeat_echo_time_left", "feedback_left" })
        EXPECT_TRUE (std::isfinite (floatParameter (id)->get())) << id;
}

TEST_F (StemDisplayTest, HoverAndPressNotifyTheListenerAndPickTheNearestTipInKeyOrder)
{
    auto view = makeTimeView (false);
    HighlightCounter counter;
    view->addListener (&counter);

    view->mouseMove (mouseAt (*view, { 147.0f, 200.0f }));
    EXPECT_EQ (view->hoveredStem.type, Stem::firstEchoStem);
    EXPECT_EQ (counter.calls, 1);
    view->mouseMove (mouseAt (*view, { 148.0f, 200.0f }));
    EXPECT_EQ (counter.calls, 1);
    view->mouseExit (mouseAt (*view, { 0.0f, 0.0f }));
    EXPECT_FALSE (view->hoveredStem.isValid());
    EXPECT_EQ (counter.calls, 2);

    // Dry and first echo 6 px apart: midway the dry stem wins, as the earlier key.
    set ("first_echo_time_left", 12.0f);
    view->layoutStems();
    EXPECT_EQ (view->findStemAt ({ 25.0f, 220.0f }).type, Stem::dryStem);

    // Below the base a press starts nothing.
    view->mouseDown (mouseAt (*view, { 22.0f, 226.0f }));
    EXPECT_FALSE (view->draggedStem.isValid());
    view->removeListener (&counter);
}

// Every length of the display follows the UI scale: at each scale the plot's outline and the
// first echo's stem lie where the scaled margin, label strip and plot width put them, with
// or without the echo link, and whether or not a cache was made before.
TEST_F (StemDisplayTest, PaintsItsPlotWhereTheScaledGeometryPutsIt)
{
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
            && std::abs (a.getBlue() - b.getBlue()) <= 8 && std::abs (a.getAlpha() - b.getAlpha()) <= 8;
    };

    for (const bool linked : { false, true })
    {
        auto view = makeTimeView (linked);
        view->cachedImage = {};   // as before a layout found a display
        const auto outline = view->findColour (VelnorColourIds::textColourId);
        const auto firstEcho = view->findColour (VelnorColourIds::secondAccentColourId);
        ASSERT_FALSE (near (outline, firstEcho));

        for (const float scale : { 1.0f, 0.5f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String ("scale ") + juce::String (scale) + (linked ? ", linked" : ""));
            uiScale->setPlainValueNotifyingHost (scale);
            const int w = static_cast<int> (displayWidth * scale);
            const int h = static_cast<int> (displayHeight * scale);
            view->setSize (w, h);
            const auto image = paintToImage (*view);

            const int M = static_cast<int> (22.0f * scale);
            const int top = static_cast<int> (26.0f * scale);
            const int W = w - 2 * M;
            const int A = h - top;

            // The outline's top row and right column, clear of grid lines and stems.
            const int between = M + W * 11 / 20;
            EXPECT_TRUE (near (image.getPixelAt (between, top), outline)) << image.getPixelAt (between, top).toDisplayString (true);
            EXPECT_FALSE (near (image.getPixelAt (between, top + 2), outline));
            EXPECT_TRUE (near (image.getPixelAt (M + W - 1, top + A / 2), outline));
            EXPECT_FALSE (near (image.getPixelAt (M + W - 3, top + A / 2), outline));

            // The first echo at 250 ms: its 2-px stem rises from the base a quarter along.
            const auto x1 = static_cast<int> (static_cast<float> (M) + static_cast<float> (W) * 0.25f);
            EXPECT_TRUE (near (image.getPixelAt (x1, h - 3), firstEcho)) << image.getPixelAt (x1, h - 3).toDisplayString (true);
            EXPECT_FALSE (near (image.getPixelAt (x1 + 4, h - 3), firstEcho));
        }
        uiScale->setPlainValueNotifyingHost (1.0f);
    }

    auto tiny = makeTimeView (false);
    tiny->setSize (10, 10);   // narrower than the margins: nothing but the background
    EXPECT_TRUE (near (paintToImage (*tiny).getPixelAt (5, 5), tiny->findColour (VelnorColourIds::backgroundColourId)));
}

TEST_F (StemDisplayTest, HighlightAnimationNeverRunsBackwardsOrJumps)
{
    auto view = makeTimeView (false);
    view->hoveredStem = { Stem::firstEchoStem, 0, 0.0f };

    view->managedTimerCallback();
    EXPECT_EQ (view->highlightFade, 0.0f);

    // A clock reading from the future (as a wall clock set back would give) and one far in the past.
    view->lastTickMs = msNow() + 60000;
    view->managedTimerCallback();
    EXPECT_GE (view->highlightFade, 0.0f);
    EXPECT_EQ (view->highlightFade, 0.0f);

    // A stall of a minute counts as one longest step: a quarter turn per second.
    const float phase = view->highlightPhase;
    view->lastTickMs = msNow() - 60000;
    view->managedTimerCallback();
    EXPECT_NEAR (view->highlightPhase, phase + static_cast<float> (Stem::maxTickSeconds) * juce::MathConstants<float>::halfPi, 1e-3f);
    EXPECT_EQ (view->highlightFade, 1.0f);
}

TEST_F (StemDisplayTest, IdleTicksLeaveTheDrawnHighlightAsItIs)
{
    auto view = makeTimeView (false);
    view->managedTimerCallback();

    // Hovered, the ring turns and grows: each tick draws something new.
    view->hoveredStem = { Stem::firstEchoStem, 0, 0.0f };
    view->lastTickMs = msNow() - 100;
    view->managedTimerCallback();
    const auto hovered = view->lastDrawnHighlight;
    EXPECT_GT (hovered.fade, 0.0f);

    // Faded out, the phase runs on but nothing on screen changes.
    view->hoveredStem = {};
    for (int i = 0; i < 10 && view->highlightFade > 0.0f; ++i)
    {
        view->lastTickMs = msNow() - 1000;
        view->managedTimerCallback();
    }
    ASSERT_EQ (view->highlightFade, 0.0f);
    const auto idle = view->lastDrawnHighlight;
    EXPECT_NE (idle, hovered);

    const float phase = view->highlightPhase;
    view->lastTickMs = msNow() - 100;
    view->managedTimerCallback();
    EXPECT_NE (view->highlightPhase, phase);
    EXPECT_EQ (view->highlightSnapshot(), idle);
    EXPECT_EQ (view->lastDrawnHighlight, idle);
}

//==============================================================================
TEST_F (StemDisplayTest, TimeViewLabelsCountFromTheFirstEcho)
{
    auto view = makeTimeView (false);
    std::vector<juce::String> first;
    for (const auto& l : view->firstEchoLabels())
        first.push_back (l.text);
    EXPECT_EQ (first, (std::vector<juce::String> { "100ms", "200ms" }));

    const auto repeats = view->repeatLabels();
    ASSERT_EQ (repeats.size(), 7u);
    for (size_t i = 0; i < repeats.size(); ++i)
    {
        EXPECT_EQ (repeats[i].text, juce::String (100 * static_cast<int> (i + 1)) + "ms");
        EXPECT_EQ (repeats[i].x, 22 + (350 + 100 * static_cast<int> (i)) / 2);
    }

    EXPECT_EQ (view->snapTime (333.0f), 0.0f);

    auto linked = makeTimeView (true);
    EXPECT_TRUE (linked->firstEchoLabels().empty());
    EXPECT_EQ (linked->repeatLabels().back().text, "1s");
}

TEST_F (StemDisplayTest, BeatViewSnapPositionsFollowModeAndBits)
{
    auto view = makeBeatView();
    struct Case { int mode; int bits; float t; float expected; };
    const Case cases[] = {
        { 0, 1, 0.9f, 1.0f },        // straight notes
        { 0, 2, 0.8f, 0.75f },       // dotted only
        { 0, 3, 0.7f, 0.75f },       // straight and dotted
        { 0, 4, 0.3f, 1.0f / 3.0f }, // triplets
        { 0, 0, 1.0f, 0.0f },        // nothing enabled
        { 0, 8, 1.0f, 0.0f },        // the step bit does not count in note mode
        { 1, 7, 1.1f, 0.0f },        // steps without the step bit
        { 1, 8, 1.1f, 1.0f },
        { 1, 8, 0.01f, 0.25f },      // never 0
        { 1, 8, 3.99f, 3.75f },      // never 4
        { 2, 15, 1.0f, 0.0f },       // any other grid
    };

    for (const auto& c : cases)
    {
        set ("delay_mode", static_cast<float> (c.mode));
        set ("delay_snap", static_cast<float> (c.bits));
        EXPECT_FLOAT_EQ (view->snapTime (c.t), c.expected) << "mode " << c.mode << " bits " << c.bits << " t " << c.t;
    }
}

TEST_F (StemDisplayTest, BeatViewGridAndSymbols)
{
    auto view = makeBeatView();
    set ("delay_mode", 0.0f);
    set ("delay_snap", 0.0f);
    EXPECT_TRUE (view->gridLines (0.0f).empty());

    // Symbols of the straight notes are drawn whatever the bits.
    const juce::Rectangle<int> strip (22, 0, 500, 26);
    EXPECT_EQ (view->noteSymbols (strip).size(), 5u);
    set ("delay_snap", 6.0f);
    EXPECT_EQ (view->noteSymbols (strip).size(), 13u);

    // From the margin to the end: the whole note at 4 beats has no line but keeps its symbol.
    set ("delay_snap", 1.0f);
    const auto lines = view->gridLines (0.0f);
    ASSERT_EQ (lines.size(), 4u);
    EXPECT_FLOAT_EQ (lines[0].x, 22.0f + 31.25f);
    EXPECT_EQ (lines[0].alpha, 0x33);

    // In the repeat region the marks count from the first echo (1 beat = 125 px).
    const auto repeatLines = view->gridLines (125.0f);
    EXPECT_FLOAT_EQ (repeatLines[0].x, 22.0f + 125.0f + 31.25f);
    EXPECT_FLOAT_EQ (repeatLines[2].x, 22.0f + 250.0f);

    // Steps: with 3 per group the stronger lines are at 0, 3, 6, ...
    set ("delay_mode", 1.0f);
    set ("delay_num_steps", 1.0f);
    const auto steps = view->gridLines (0.0f);
    ASSERT_EQ (steps.size(), 16u);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ (steps[i].alpha, i % 3 == 0 ? 0x26 : 0x1a) << i;
}

TEST_F (StemDisplayTest, BeatViewDragSnapsWithinFifteenPixelsUnlessShiftIsHeld)
{
    set ("delay_mode", 0.0f);
    set ("delay_snap", 1.0f);
    set ("first_echo_beats_left", 0.5f);
    auto view = makeBeatView();
    view->layoutStems();
    const auto tip = view->stems.at ({ Stem::firstEchoStem, 0 }).tip;   // x = 22 + 62.5

    // To 1.08 beats (135 px): 10 px from the quarter note, which wins.
    dragThrough (*view, { { tip.x, tip.y + 4.0f }, { 22.0f + 135.0f, tip.y + 4.0f } });
    EXPECT_NEAR (floatParameter ("first_echo_beats_left")->get(), 1.0f, 1e-4f);

    // With Shift the time follows the mouse.
    view->layoutStems();
    const auto tip2 = view->stems.at ({ Stem::firstEchoStem, 0 }).tip;
    dragThrough (*view, { { tip2.x, tip2.y + 4.0f }, { 22.0f + 135.0f, tip2.y + 4.0f } }, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (floatParameter ("first_echo_beats_left")->get(), 1.08f, 0.01f);

    // 16 px away from the nearest mark: no snap.
    view->layoutStems();
    const auto tip3 = view->stems.at ({ Stem::firstEchoStem, 0 }).tip;
    dragThrough (*view, { { tip3.x, tip3.y + 4.0f }, { 22.0f + 125.0f + 16.0f + 0.5f, tip3.y + 4.0f } });
    EXPECT_NEAR (floatParameter ("first_echo_beats_left")->get(), 141.0f / 125.0f, 0.01f);
}

// Where the first-echo strip ends the repeats' count starts again: one number is drawn
// there (the repeats' 0), never two over each other, whether or not the first echo sits on a
// step. While the first echo is dragged its strip runs alone across the whole width.
TEST_F (StemDisplayTest, BeatViewStepNumbersMeetOnceWhereTheRepeatsBegin)
{
    auto view = makeBeatView();
    set ("delay_mode", 1.0f);
    set ("delay_num_steps", 2.0f);   // groups of 4

    for (const float firstEcho : { 0.5f, 1.0f, 1.02f, 2.25f })
    {
        SCOPED_TRACE (firstEcho);
        set ("first_echo_beats_left", firstEcho);
        const auto first = view->firstEchoStepNumbers();
        const auto repeats = view->repeatStepNumbers();
        ASSERT_FALSE (first.empty());
        ASSERT_FALSE (repeats.empty());

        // The repeats begin with their 0 where the first echo lies.
        const int x0 = 22 + static_cast<int> (500.0f * floatParameter ("first_echo_beats_left")->get() / 4.0f);
        EXPECT_EQ (repeats.front().x, x0);
        EXPECT_EQ (repeats.front().text, "0");

        for (const auto& a : first)
            for (const auto& b : repeats)
                EXPECT_FALSE (a.box.intersects (b.box)) << a.text << " at " << a.x << " meets " << b.text << " at " << b.x;

        // Every step before the first echo keeps its number unless it would touch the 0.
        EXPECT_EQ (first.front().text, "0");
        EXPECT_EQ (first.front().x, 22);
        EXPECT_LT (first.back().x, x0);
    }

    // A dragged first echo hides the repeats: its strip numbers all sixteen steps.
    set ("first_echo_beats_left", 1.0f);
    view->draggedStem = { 2, 0, 0.0f };
    EXPECT_TRUE (view->repeatStepNumbers().empty());
    EXPECT_EQ (view->firstEchoStepNumbers().size(), 16u);
    view->draggedStem = { 0, -1, -100.0f };
}
