#include "pages/main/MainPageTestSupport.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/VelnorColourIds.h"

#include <set>

namespace
{
const juce::AudioProcessorParameter* boundTo (const HighlightableMiniLabelKnob& knob) { return knob.knob.getControlledParameter(); }
const juce::AudioProcessorParameter* boundTo (const HighlightableVerticalSlider& slider) { return slider.slider.getControlledParameter(); }

juce::String idOf (const juce::AudioProcessorParameter* parameter)
{
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
        return ranged->getParameterID();
    return "(none)";
}
} // namespace

class MainPageTest : public MainPageFixture
{
};

TEST_F (MainPageTest, SnapLightsAndDelayTitleAfterConstruction)
{
    struct Row { float snap; bool note, dotted, triplet, step; };
    for (const auto& r : { Row { 3, true, true, false, false }, Row { 0, false, false, false, false }, Row { 15, true, true, true, true } })
    {
        setPlain (*processor, "delay_snap", r.snap);
        auto& p = makeContainer().mainPage;
        EXPECT_EQ (p.snapNoteButton.selected, r.note) << r.snap;
        EXPECT_EQ (p.snapDottedButton.selected, r.dotted) << r.snap;
        EXPECT_EQ (p.snapTripletButton.selected, r.triplet) << r.snap;
        EXPECT_EQ (p.snapStepButton.selected, r.step) << r.snap;
    }

    for (auto [mode, title] : { std::pair { 2.0f, "DELAY TIME" }, { 0.0f, "DELAY BEATS" }, { 1.0f, "DELAY BEATS" } })
    {
        setPlain (*processor, "delay_mode", mode);
        EXPECT_EQ (makeContainer().mainPage.delayTitle.getText(), title) << mode;
    }
}

TEST_F (MainPageTest, LinkVariantsAreBoundOnceAndNeverRebound)
{
    auto& p = makeContainer().mainPage;
    auto* all = p.rightBeatDisplays[7];
    EXPECT_EQ (idOf (all->firstEchoTime), "first_echo_beats_left");
    EXPECT_EQ (all->repeatEchoTime, all->firstEchoTime);
    EXPECT_EQ (idOf (all->feedback), "feedback_left");
    auto* none = p.rightTimeDisplays[0];
    EXPECT_EQ (idOf (none->firstEchoTime), "first_echo_time_right");
    EXPECT_EQ (idOf (none->repeatEchoTime), "repeat_echo_time_right");
    EXPECT_EQ (idOf (none->feedback), "feedback_right");
    EXPECT_EQ (idOf (p.leftBeatDisplays[1]->repeatEchoTime), "first_echo_beats_left");

    const std::vector<std::pair<const HighlightableMiniLabelKnob*, const char*>> knobs {
        { p.repeatEchoBeatsRightKnobs[0], "repeat_echo_beats_right" }, { p.repeatEchoBeatsRightKnobs[1], "first_echo_beats_right" },
        { p.repeatEchoBeatsRightKnobs[2], "repeat_echo_beats_left" }, { p.repeatEchoBeatsRightKnobs[3], "first_echo_beats_left" },
        { p.firstEchoTimeRightKnobs[1], "first_echo_time_left" }, { p.repeatEchoTimeLeftKnobs[1], "first_echo_time_left" },
    };
    for (auto [knob, id] : knobs)
        EXPECT_EQ (idOf (boundTo (*knob)), id);
    EXPECT_EQ (idOf (boundTo (*p.feedbackRightSliders[1])), "feedback_left");

    // Switching every link only changes which variant shows.
    const auto before = p.getStemDisplays();
    for (auto* id : { "channel_link", "echo_link", "feedback_link" })
        setAndRefresh (id, 1.0f);
    EXPECT_EQ (p.getStemDisplays(), before);
    EXPECT_TRUE (p.rightBeatDisplays[7]->isVisible());
    int visibleLower = 0;
    for (auto* d : p.rightBeatDisplays) visibleLower += d->isVisible() ? 1 : 0;
    for (auto* d : p.rightTimeDisplays) visibleLower += d->isVisible() ? 1 : 0;
    EXPECT_EQ (visibleLower, 1);
    EXPECT_TRUE (p.repeatEchoBeatsRightKnobs[3]->isVisible());
    EXPECT_TRUE (p.feedbackRightSliders[1]->isVisible());
    EXPECT_FALSE (p.feedbackRightSliders[0]->isVisible());

    setAndRefresh ("delay_mode", 2.0f);
    EXPECT_TRUE (p.rightTimeDisplays[7]->isVisible());
    EXPECT_FALSE (p.rightBeatDisplays[7]->isVisible());
}

TEST_F (MainPageTest, VisibilityFollowsTheParametersThroughOneRefresh)
{
    auto& p = makeContainer().mainPage;
    setAndRefresh ("delay_mode", 2.0f);
    for (auto* c : std::initializer_list<juce::Component*> { &p.tempoLabel, &p.hostTempoKnob, &p.tempoKnob, &p.syncToggle, &p.snapLabel,
                                                             &p.snapNoteButton, &p.snapDottedButton, &p.snapTripletButton, &p.snapStepButton })
        EXPECT_FALSE (c->isVisible()) << c->getName();
    EXPECT_EQ (p.delayTitle.getText(), "DELAY TIME");
    EXPECT_TRUE (p.firstEchoTimeLeftKnob.isVisible());
    EXPECT_FALSE (p.firstEchoBeatsLeftKnob.isVisible());

    setAndRefresh ("delay_mode", 1.0f);
    EXPECT_TRUE (p.snapStepButton.isVisible() && p.stepsBox.isVisible());
    EXPECT_FALSE (p.snapNoteButton.isVisible());
    EXPECT_EQ (p.delayTitle.getText(), "DELAY BEATS");

    setAndRefresh ("tempo_sync", 1.0f);
    EXPECT_TRUE (p.hostTempoKnob.isVisible());
    EXPECT_FALSE (p.tempoKnob.isVisible());
    EXPECT_EQ (p.hostTempoKnob.getBounds(), p.tempoKnob.getBounds());

    setAndRefresh ("delay_type", 2.0f);   // GRANULAR
    EXPECT_TRUE (p.sprayKnob.isVisible() && p.grainSizeKnob.isVisible() && p.crossfeedKnob.isVisible());
    EXPECT_FALSE (p.chorusKnob.isVisible() || p.modKnob.isVisible() || p.modSpeedKnob.isVisible() || p.pingPanKnob.isVisible());

    setAndRefresh ("active", 0.0f);
    EXPECT_TRUE (p.bypassOverlay.isVisible());
    // The header's ACTIVE stays reachable above the cover.
    EXPECT_EQ (p.getComponentAt (p.activeToggle.getBounds().getCentre()), &p.activeToggle);
    EXPECT_EQ (p.getComponentAt (p.drySlider.getBounds().getCentre()), &p.bypassOverlay);

    setAndRefresh ("filter_section_active", 0.0f);
    EXPECT_TRUE (p.filterOverlay.isVisible());
}

TEST_F (MainPageTest, SnapButtonsToggleTheirBitInOneGesture)
{
    setPlain (*processor, "delay_snap", 3.0f);
    auto& p = makeContainer().mainPage;
    const int index = parameterIndex (*processor, "delay_snap");

    const std::pair<juce::Button*, float> clicks[] {
        { &p.snapDottedButton, 1.0f }, { &p.snapNoteButton, 0.0f }, { &p.snapTripletButton, 4.0f }, { &p.snapStepButton, 12.0f },
    };
    for (auto [button, expected] : clicks)
    {
        host.clear();
        p.buttonClicked (button);
        EXPECT_FLOAT_EQ (plainValue (*processor, "delay_snap"), expected);
        EXPECT_EQ (host.kindsFor (index), "bse");
    }
    pumpMessagesFor (5);
    p.handleUpdateNowIfNeeded();
    EXPECT_FALSE (p.snapNoteButton.selected);
    EXPECT_TRUE (p.snapTripletButton.selected && p.snapStepButton.selected);
}

TEST_F (MainPageTest, ClearIsMomentaryAndFollowsAutomation)
{
    auto& p = makeContainer().mainPage;
    const int index = parameterIndex (*processor, "clear");
    juce::Component& clear = p.clearButton;
    const auto centre = clear.getLocalBounds().getCentre().toFloat();

    clear.mouseEnter (mouseEventAt (clear, centre, centre));
    EXPECT_FLOAT_EQ (plainValue (*processor, "clear"), 0.0f);
    EXPECT_TRUE (host.kindsFor (index).empty()) << "hovering writes nothing";

    clear.mouseDown (mouseEventAt (clear, centre, centre));
    EXPECT_FLOAT_EQ (plainValue (*processor, "clear"), 1.0f);
    clear.mouseDrag (mouseEventAt (clear, centre + juce::Point<float> (500.0f, 0.0f), centre));
    EXPECT_FLOAT_EQ (plainValue (*processor, "clear"), 0.0f) << "dragging off the button ends the clearing";
    clear.mouseUp (mouseEventAt (clear, centre + juce::Point<float> (500.0f, 0.0f), centre));
    EXPECT_EQ (host.kindsFor (index), "bse");

    setAndRefresh ("clear", 1.0f);
    EXPECT_TRUE (p.clearButton.selected);
    setAndRefresh ("clear", 0.0f);
    EXPECT_FALSE (p.clearButton.selected);
}

TEST_F (MainPageTest, HoveredStemFramesTheControlsOfItsParameters)
{
    for (auto* id : { "channel_link", "echo_link", "feedback_link" })
        setPlain (*processor, id, 0.0f);
    auto& p = makeContainer().mainPage;
    const auto framed = [&p]
    {
        std::set<juce::String> names;
        const auto note = [&names] (const auto& control, const juce::AudioProcessorParameter* parameter)
        {
            if (control.highlighted)
                names.insert (idOf (parameter) + (control.isVisible() ? "" : " (hidden)"));
        };
        note (p.firstEchoBeatsLeftKnob, boundTo (p.firstEchoBeatsLeftKnob));
        for (auto* k : p.firstEchoBeatsRightKnobs) note (*k, boundTo (*k));
        for (auto* k : p.repeatEchoBeatsLeftKnobs) note (*k, boundTo (*k));
        for (auto* k : p.repeatEchoBeatsRightKnobs) note (*k, boundTo (*k));
        note (p.drySlider, boundTo (p.drySlider));
        note (p.wetSlider, boundTo (p.wetSlider));
        note (p.feedbackLeftSlider, boundTo (p.feedbackLeftSlider));
        for (auto* s : p.feedbackRightSliders) note (*s, boundTo (*s));
        return names;
    };

    // First echo of the upper display in a beat grid.
    auto* upper = p.leftBeatDisplays[0];
    upper->hoveredStem = { OrbiskDelayComponent::firstEchoStem, 0, 0.0f };
    p.stemHighlightChanged (upper);
    EXPECT_EQ (framed(), (std::set<juce::String> { "first_echo_beats_left", "first_echo_beats_left (hidden)", "wet" }));
    EXPECT_TRUE (p.firstEchoBeatsLeftKnob.isTimerRunning());
    for (auto* lower : p.rightBeatDisplays)
        EXPECT_EQ (lower->linkedHoveredStem.type, OrbiskDelayComponent::firstEchoStem);

    // A repeat of the lower display with all links off, then with the feedback link.
    upper->hoveredStem = {};
    p.stemHighlightChanged (upper);
    EXPECT_TRUE (framed().empty());
    EXPECT_FALSE (p.firstEchoBeatsLeftKnob.isTimerRunning());

    auto* lower = p.rightBeatDisplays[0];
    lower->hoveredStem = { OrbiskDelayComponent::repeatStem, 1, 0.0f };
    p.stemHighlightChanged (lower);
    EXPECT_EQ (framed(), (std::set<juce::String> { "repeat_echo_beats_right", "feedback_right" }));

    auto* linked = p.rightBeatDisplays[1];   // fb on
    lower->hoveredStem = {};
    p.stemHighlightChanged (lower);
    linked->hoveredStem = { OrbiskDelayComponent::repeatStem, 1, 0.0f };
    p.stemHighlightChanged (linked);
    EXPECT_EQ (framed(), (std::set<juce::String> { "repeat_echo_beats_right", "feedback_left", "feedback_left (hidden)" }));

    // The dragged stem wins over the hovered one.
    linked->draggedStem = { OrbiskDelayComponent::dryStem, 0, 0.0f };
    p.stemHighlightChanged (linked);
    EXPECT_EQ (framed(), (std::set<juce::String> { "dry" }));
}

TEST_F (MainPageTest, FirstEchoAndMixerControlsTakeTheStemColours)
{
    auto& c = makeContainer();
    auto& p = c.mainPage;
    for (int scheme = 0; scheme < 3; ++scheme)
    {
        lookAndFeel->setColourScheme (scheme);
        c.sendLookAndFeelChange();
        const auto first = lookAndFeel->findColour (VelnorColourIds::secondAccentColourId);
        const auto dry = lookAndFeel->findColour (VelnorColourIds::thirdAccentColourId);
        EXPECT_EQ (p.firstEchoBeatsLeftKnob.knob.findColour (juce::Slider::trackColourId), first) << scheme;
        EXPECT_EQ (p.firstEchoTimeRightKnobs[1]->findColour (VelnorColourIds::accentColourId), first) << scheme;
        EXPECT_EQ (p.wetSlider.slider.findColour (juce::Slider::thumbColourId), first) << scheme;
        EXPECT_EQ (p.drySlider.slider.findColour (juce::Slider::trackColourId), dry) << scheme;
        EXPECT_EQ (p.drySlider.findColour (VelnorColourIds::accentColourId), dry) << scheme;
    }
}

TEST_F (MainPageTest, PageLaysItselfOutByTheRoutine)
{
    for (float scale : { 1.0f, 2.0f })
    {
        setScale (scale);
        auto& p = makeContainer().mainPage;
        p.setSize (static_cast<int> (990 * scale), static_cast<int> (780 * scale));
        const auto layout = OrbiskMainPageLayout::compute (p.getWidth(), p.getHeight(), scale);
        EXPECT_EQ (p.inputMeter.getBounds(), layout.inputMeter);
        EXPECT_EQ (p.behaviorBox.getBounds(), layout.behaviorBox);
        EXPECT_EQ (p.rightTimeDisplays[5]->getBounds(), layout.lowerDisplay);
        EXPECT_EQ (p.repeatEchoBeatsRightKnobs[2]->getBounds(), layout.repeatEchoBottomKnob);
        EXPECT_EQ (p.grainSizeKnob.getBounds(), layout.soundstage.controls[1]);
        EXPECT_EQ (p.filterEditor.getBounds(), layout.filterEditor);
    }
}

TEST_F (MainPageTest, HostAutomationShowsWithinTwoTicks)
{
    auto& p = makeContainer().mainPage;
    tick (1);
    struct Row { const char* id; juce::Slider* slider; float value; };
    const Row rows[] {
        { "inputlevel", &p.inputKnob, -6.0f },
        { "dry", &p.drySlider.slider, -30.0f },
        { "width", &p.widthKnob, 40.0f },
        { "character_drive", &p.driveKnob, 50.0f },
    };
    for (const auto& r : rows)
    {
        setPlain (*processor, r.id, r.value);
        tick (2);
        auto& parameter = parameterById (*processor, r.id);
        EXPECT_NEAR (r.slider->getValue(), parameter.getValue(), 1.0e-5) << r.id;
    }

    setPlain (*processor, "delay_type", 3.0f);
    tick (2);
    EXPECT_EQ (p.behaviorBox.getSelectedId(), 4);
}

TEST_F (MainPageTest, RepaintWithNothingChangedKeepsTheStemCaches)
{
    auto& c = makeContainer();
    juce::Image frame (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        juce::Graphics g (frame);
        c.paintEntireComponent (g, false);
    }
    int shown = 0;
    for (auto* display : c.mainPage.getStemDisplays())
        if (display->isVisible())
        {
            ++shown;
            EXPECT_FALSE (display->needsRedraw) << "a shown display rendered its cache on the first paint";
        }
    EXPECT_EQ (shown, 2);

    tick (3);
    pumpMessagesFor (10);
    for (auto* display : c.mainPage.getStemDisplays())
    {
        if (display->isVisible())
        {
            EXPECT_FALSE (display->needsRedraw) << "idle ticks must not invalidate the cached rings";
        }
    }

    // A parameter of a shown display does invalidate it.
    setPlain (*processor, "wet", -20.0f);
    pumpMessagesFor (10);
    bool invalidated = false;
    for (auto* display : c.mainPage.getStemDisplays())
        invalidated = invalidated || (display->isVisible() && display->needsRedraw);
    EXPECT_TRUE (invalidated);
}

// The layout reads the page's own table of lengths: widening the INPUT and OUTPUT columns
// there (entry 9) moves what lies beside them.
TEST_F (MainPageTest, LayoutReadsThePagesTableOfLengths)
{
    auto& p = makeContainer().mainPage;
    ASSERT_EQ (p.layoutSizes[9].base, 60);
    EXPECT_EQ (p.layoutSizes[9].scale, processor->uiscale);
    EXPECT_EQ (p.inputMeter.getWidth(), 60);

    p.layoutSizes[9].base = 80;
    p.setSize (p.getWidth() + 1, p.getHeight());
    EXPECT_EQ (p.inputMeter.getWidth(), 80);
    EXPECT_EQ (p.outputMeter.getWidth(), 80);
    EXPECT_EQ (p.inputLine.getX(), 4 + 80);
}

// A running tour keeps its wash over the whole page, above every control, whenever the page
// is laid out again: after a resize and after a change of UI scale; the bubble stays put.
TEST_F (MainPageTest, TutorialWashFollowsThePage)
{
    auto& pageContainer = makeContainer();
    auto& p = pageContainer.mainPage;
    p.tutorial.start();
    ASSERT_TRUE (p.tutorial.isRunning());
    p.tutorial.showStep (2);
    auto* overlay = p.tutorial.overlay.get();
    ASSERT_NE (overlay, nullptr);
    const auto bubbleAt = overlay->bubble->getPosition();

    pageContainer.setSize (1300, 1000);
    EXPECT_EQ (overlay->getBounds(), p.getLocalBounds());
    EXPECT_EQ (p.getChildren().getLast(), overlay);

    // A child brought forward later, then a new scale: the wash is laid over it again.
    p.bypassOverlay.toFront (false);
    setScale (1.5f);
    pageContainer.setSize (1500, 1177);
    EXPECT_EQ (overlay->getBounds(), p.getLocalBounds());
    EXPECT_EQ (p.getChildren().getLast(), overlay);
    EXPECT_EQ (overlay->bubble->getPosition(), bubbleAt);

    // A stopped tour leaves no wash to follow.
    p.tutorial.stop (false);
    pageContainer.setSize (1000, 785);
    EXPECT_EQ (p.tutorial.overlay, nullptr);
}

// The host-tempo readout sizes its text by the UI scale like the manual tempo knob that
// shares its place.
TEST_F (MainPageTest, HostTempoReadoutTextFollowsTheScale)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        setScale (scale);
        auto& p = makeContainer().mainPage;
        const auto height = p.hostTempoKnob.knob.valueLabel.getFont().getHeight();
        EXPECT_FLOAT_EQ (height, p.tempoKnob.valueLabel.getFont().getHeight());
        EXPECT_FLOAT_EQ (height, p.tempoKnob.valueLabel.getFontHeight() * scale);
    }
}
