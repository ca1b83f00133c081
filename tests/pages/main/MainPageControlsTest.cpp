#include "MainPartsTestSupport.h"

#include "pages/main/HighlightFrame.h"
#include "pages/main/HighlightableBeatsKnob.h"
#include "pages/main/HighlightableVerticalSlider.h"
#include "pages/main/HostTempoKnob.h"
#include "pages/main/OrbiskGridTables.h"
#include "pages/main/OrbiskLookAndFeel.h"
#include "ui/VelnorComboBox.h"

#include <cmath>

namespace
{
class ControlsTest : public MainPartsFixture
{
protected:
    void SetUp() override
    {
        MainPartsFixture::SetUp();
        uiScale->setPlainValueNotifyingHost (1.0f);
    }
};

std::vector<juce::String> menuTexts (const juce::PopupMenu& menu, std::vector<juce::String>* ticked = nullptr)
{
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.push_back (item.isSeparator ? juce::String ("--") : item.text);
        if (ticked != nullptr && item.isTicked)
            ticked->push_back (item.text);
    }
    return texts;
}
} // namespace

TEST (NoteValueTables, LookupMatchesStoredFloatsExactly)
{
    struct Case { float beats; const char* label; };
    const Case cases[] = {
        { 0.375f, "1/16*" }, { 4.0f, "1/1" }, { 0.0625f, "1/64" }, { 1.0f / 3.0f, "1/8T" },
        { 0.33333334f, "1/8T" }, { 1.3333334f, "1/2T" }, { 0.041666668f, "1/64T" },
    };
    for (const auto& c : cases)
    {
        const auto* record = findNoteValue (c.beats);
        ASSERT_NE (record, nullptr) << c.label;
        EXPECT_STREQ (record->label, c.label);
    }

    // One bit off, a near value, and the separators' 0 match nothing.
    EXPECT_EQ (findNoteValue (std::nextafter (1.0f / 3.0f, 1.0f)), nullptr);
    EXPECT_EQ (findNoteValue (0.376f), nullptr);
    EXPECT_EQ (findNoteValue (0.0f), nullptr);

    int separators = 0;
    for (const auto& v : beatsKnobNoteValues)
        separators += v.beats == 0.0f ? 1 : 0;
    EXPECT_EQ (separators, 2);

    int lines = 0;
    for (const auto& m : stemLevelMarks)
        lines += m.edge ? 0 : 1;
    EXPECT_EQ (lines, 5);
    EXPECT_TRUE (stemLevelMarks.front().edge && stemLevelMarks.back().edge);
    EXPECT_EQ (tripletBeatMarks[0].beats, 0.16666667f);
    EXPECT_EQ (delayTimeMarks[4].minor, 0);
    EXPECT_STREQ (delayTimeMarks[9].label, "1s");
}

TEST (NoteSymbolStripImage, SeventeenRowsWithInkInEveryUsedRow)
{
    const auto strip = noteSymbolStrip();
    ASSERT_EQ (strip.getWidth(), 70);
    ASSERT_EQ (strip.getHeight(), 850);
    EXPECT_TRUE (strip.isARGB());

    for (int row = 0; row < 17; ++row)
    {
        int ink = 0;
        for (int y = row * 50; y < (row + 1) * 50; ++y)
            for (int x = 0; x < 70; ++x)
                ink += strip.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        EXPECT_GT (ink, 20) << "row " << row;
    }

    // The same image on every call, drawn once.
    EXPECT_EQ (noteSymbolStrip().getPixelData(), strip.getPixelData());
}

TEST_F (ControlsTest, CompactKnobOutlineAndMarkerEnds)
{
    auto* mix = floatParameter ("wet");
    OrbiskMiniLabelKnob knob (mix, &timerSource, uiScale, false);
    knob.setLookAndFeel (lookAndFeel.get());
    knob.setSize (70, 25);

    const auto outline = OrbiskMiniLabelKnob::makeOutline (70.0f, 25.0f);
    const float L = outline.getLength();
    EXPECT_EQ (outline.getPointAlongPath (0.0f), juce::Point<float> (17.5f, 23.5f));
    EXPECT_EQ (outline.getPointAlongPath (L), juce::Point<float> (52.5f, 23.5f));
    EXPECT_NEAR (L, 16.0f + 22.0f + 67.0f + 22.0f + 16.0f, 1e-3f);

    set ("wet", -100.0f);
    knob.managedTimerCallback();
    EXPECT_FLOAT_EQ (knob.getValueProportion(), 0.0f);
    set ("wet", 0.0f);
    knob.managedTimerCallback();
    EXPECT_FLOAT_EQ (knob.getValueProportion(), 1.0f);
    EXPECT_EQ (knob.valueLabel.getText(), mix->getDisplayText (1.0f, 1024, 2, true));

    // A dimmed knob dims its fill but not the value stretch (the accent at the top-left corner).
    knob.setActive (false);
    const auto image = paintToImage (knob);
    const auto accent = lookAndFeel->findColour (juce::Slider::trackColourId);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), accent.getAlpha());
}

TEST_F (ControlsTest, BeatsKnobShowsNoteNamesAndItsMenuIsOneGesturePerChoice)
{
    auto* beats = floatParameter ("first_echo_beats_left");
    HighlightableBeatsKnob knob (beats, context);
    knob.setLookAndFeel (lookAndFeel.get());
    knob.setSize (74, 29);
    EXPECT_EQ (knob.knob.getBounds(), juce::Rectangle<int> (2, 2, 70, 25));
    EXPECT_EQ (knob.arrow.getBounds(), juce::Rectangle<int> (58, 0, 9, 29));

    const auto triangle = HighlightableBeatsKnob::Arrow::trianglePoints (9, 29);
    EXPECT_EQ (triangle[0], juce::Point<float> (0.0f, 12.0f));
    EXPECT_EQ (triangle[1], juce::Point<float> (9.0f, 12.0f));
    EXPECT_EQ (triangle[2], juce::Point<float> (4.0f, 17.0f));

    beats->setPlainValueNotifyingHost (0.375f);
    paintToImage (knob);
    EXPECT_EQ (knob.knob.valueLabel.getText(), "1/16*");

    std::vector<juce::String> ticked;
    const auto texts = menuTexts (knob.arrow.buildMenu(), &ticked);
    const std::vector<juce::String> expected { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "--",
                                               "1/64*", "1/32*", "1/16*", "1/8*", "1/4*", "1/2*", "--",
                                               "1/64T", "1/32T", "1/16T", "1/8T", "1/4T", "1/2T" };
    EXPECT_EQ (texts, expected);
    EXPECT_EQ (ticked, std::vector<juce::String> { "1/16*" });

    beats->setPlainValueNotifyingHost (0.376f);
    knob.knob.managedTimerCallback();
    paintToImage (knob);
    EXPECT_NE (knob.knob.valueLabel.getText(), "1/16*");
    ticked.clear();
    menuTexts (knob.arrow.buildMenu(), &ticked);
    EXPECT_TRUE (ticked.empty());

    // Choosing "1/8T" from the menu.
    HostLog log (*processor);
    for (juce::PopupMenu::MenuItemIterator it (knob.arrow.buildMenu()); it.next();)
        if (it.getItem().text == "1/8T")
            it.getItem().action();

    EXPECT_EQ (beats->get(), 1.0f / 3.0f);
    const std::vector<std::string> gestures { "b:first_echo_beats_left", "e:first_echo_beats_left" };
    EXPECT_EQ (log.gestures(), gestures);
    EXPECT_EQ (std::count_if (log.events.begin(), log.events.end(), [] (const auto& e) { return e.kind == 'v'; }), 1);
}

TEST_F (ControlsTest, HighlightFrameCyclesInTwentyFiveTicks)
{
    const float L = 200.0f;
    const auto start = HighlightFrame::dashPattern (L, 0.0f);
    EXPECT_EQ (start[0], 0.0f);
    EXPECT_EQ (start[1], L / 16.0f);

    float phase = 0.0f;
    for (int i = 0; i < 25; ++i)
        phase = HighlightFrame::advance (phase);
    EXPECT_NEAR (std::fmod (phase, juce::MathConstants<float>::twoPi), 0.0f, 1e-4f);

    // Every pattern covers the same length: one dash and one gap per sixteenth.
    for (const float d : { 0.5f, 3.0f, 3.2f, 6.0f })
    {
        const auto p = HighlightFrame::dashPattern (L, d);
        EXPECT_NEAR (p[0] + p[1] + p[2] + p[3], L / 8.0f, 1e-4f) << d;
        for (const float v : p)
            EXPECT_GE (v, -1e-5f);
    }

    // Knob, beats knob and fader draw the same frame in their margin.
    HighlightableMiniLabelKnob miniKnob (floatParameter ("width"), context);
    HighlightableBeatsKnob beatsKnob (floatParameter ("first_echo_beats_left"), context);
    HighlightableVerticalSlider slider (floatParameter ("dry"), context, "DRY");
    for (HighlightableControl* control : { static_cast<HighlightableControl*> (&miniKnob), static_cast<HighlightableControl*> (&beatsKnob),
                                           static_cast<HighlightableControl*> (&slider) })
    {
        control->setLookAndFeel (lookAndFeel.get());
        control->setSize (74, 29);
        EXPECT_EQ (paintToImage (*control).getPixelAt (0, 10).getAlpha(), 0);
        control->highlighted = true;
        control->highlightPhase = 0.0f;
        EXPECT_GT (paintToImage (*control).getPixelAt (0, 10).getAlpha(), 0);
        control->timerCallback();
        EXPECT_NEAR (control->highlightPhase, juce::MathConstants<float>::twoPi / 25.0f, 1e-6f);
    }

    slider.setSize (50, 200);
    EXPECT_EQ (slider.slider.getBounds(), juce::Rectangle<int> (2, 2, 46, 196));
    EXPECT_EQ (slider.slider.fixedThumbWidth, 46);
    EXPECT_EQ (slider.slider.nameLabel.getText(), "DRY");
}

TEST_F (ControlsTest, HostTempoReadoutFollowsAndSettlesOutsideItsRange)
{
    std::atomic<float> tempo { 120.0f };
    HostTempoKnob readout (&timerSource, &tempo);
    readout.setSize (70, 25);
    readout.setVisible (true);
    EXPECT_FALSE (readout.isEnabled());
    EXPECT_FALSE (readout.knob.isEnabled());
    EXPECT_EQ (readout.hostTempoParameter.get(), 120.0f);

    ParameterProbe probe;
    readout.hostTempoParameter.addListener (&probe);

    tempo = 98.5f;
    readout.managedTimerCallback();
    EXPECT_FLOAT_EQ (readout.hostTempoParameter.get(), 98.5f);
    readout.knob.managedTimerCallback();
    EXPECT_EQ (readout.knob.valueLabel.getText(), readout.hostTempoParameter.getDisplayText (readout.hostTempoParameter.getValue(), 1024, 1, true));

    // 999 bpm lies beyond the range: one write to the limit, then silence.
    tempo = 999.0f;
    for (int i = 0; i < 5; ++i)
        readout.managedTimerCallback();
    EXPECT_FLOAT_EQ (readout.hostTempoParameter.get(), 400.0f);
    EXPECT_EQ (probe.values.size(), 2u);

    // Hidden, it keeps its value and catches up when shown.
    readout.setVisible (false);
    tempo = 140.0f;
    readout.managedTimerCallback();
    EXPECT_FLOAT_EQ (readout.hostTempoParameter.get(), 400.0f);
    readout.setVisible (true);
    readout.managedTimerCallback();
    EXPECT_FLOAT_EQ (readout.hostTempoParameter.get(), 140.0f);
    readout.hostTempoParameter.removeListener (&probe);
}

TEST_F (ControlsTest, ComboBoxLookAt99By23)
{
    const auto frame = OrbiskLookAndFeel::makeComboBoxFrame (99, 23);
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (frame); it.next();)
        points.push_back ({ it.x1, it.y1 });

    const std::vector<juce::Point<float>> expected { { 1.5f, 5.5f }, { 1.5f, 1.5f }, { 97.5f, 1.5f }, { 97.5f, 5.5f },
                                                     { 97.5f, 17.5f }, { 97.5f, 21.5f }, { 1.5f, 21.5f }, { 1.5f, 17.5f } };
    EXPECT_EQ (points, expected);

    std::vector<juce::Point<float>> chevron;
    const auto chevronPath = OrbiskLookAndFeel::makeComboBoxChevron (80, 0, 19, 23);
    for (juce::Path::Iterator it (chevronPath); it.next();)
        chevron.push_back ({ it.x1, it.y1 });
    const std::vector<juce::Point<float>> expectedChevron { { 84.5f, 8.5f }, { 89.5f, 14.5f }, { 94.5f, 8.5f } };
    EXPECT_EQ (chevron, expectedChevron);

    EXPECT_EQ (OrbiskLookAndFeel::comboBoxTextBounds (99, 23), juce::Rectangle<int> (1, 1, 79, 21));
    EXPECT_EQ (OrbiskLookAndFeel::comboBoxTextBounds (20, 30).getWidth(), 0);

    VelnorComboBox grid (choiceParameter ("delay_mode"), &timerSource);
    grid.fontHeight = 14.0f;
    grid.setLookAndFeel (lookAndFeel.get());
    grid.setSize (99, 23);
    EXPECT_FLOAT_EQ (lookAndFeel->getComboBoxFont (grid).getHeight(), 14.0f);

    juce::ComboBox plain;
    uiScale->setPlainValueNotifyingHost (2.0f);
    EXPECT_FLOAT_EQ (lookAndFeel->getComboBoxFont (grid).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (lookAndFeel->getComboBoxFont (plain).getHeight(), 30.0f);

    std::unique_ptr<juce::Label> label (lookAndFeel->createComboBoxTextBox (grid));
    EXPECT_NE (dynamic_cast<VelnorLabel*> (label.get()), nullptr);
    EXPECT_TRUE (paintToImage (grid).isValid());
}
