#include "pages/main/MainPageTestSupport.h"

#include "pages/main/OrbiskMainPageControlSettings.h"

#include <map>
#include <set>

namespace
{
// The page's members by the names the settings table uses.
std::map<std::string_view, std::vector<juce::Component*>> membersByName (OrbiskMainPage& p)
{
    std::map<std::string_view, std::vector<juce::Component*>> m;
    const auto one = [&m] (std::string_view name, juce::Component& c) { m[name].push_back (&c); };
    const auto all = [&m] (std::string_view name, auto& array) { for (auto* c : array) m[name].push_back (c); };

    one ("inputLabel", p.inputLabel); one ("inputKnob", p.inputKnob);
    one ("outputLabel", p.outputLabel); one ("outputKnob", p.outputKnob);
    one ("activeToggle", p.activeToggle); one ("clearButton", p.clearButton);
    one ("behaviorLabel", p.behaviorLabel); one ("behaviorBox", p.behaviorBox);
    one ("gridLabel", p.gridLabel); one ("gridBox", p.gridBox); one ("stepsBox", p.stepsBox);
    one ("tempoLabel", p.tempoLabel); one ("tempoKnob", p.tempoKnob); one ("syncToggle", p.syncToggle);
    one ("snapLabel", p.snapLabel); one ("snapNoteButton", p.snapNoteButton); one ("snapDottedButton", p.snapDottedButton);
    one ("snapTripletButton", p.snapTripletButton); one ("snapStepButton", p.snapStepButton);
    one ("firstEchoLabel", p.firstEchoLabel); one ("repeatEchoLabel", p.repeatEchoLabel);
    one ("leftLabel", p.leftLabel); one ("rightLabel", p.rightLabel);
    one ("firstEchoBeatsLeftKnob", p.firstEchoBeatsLeftKnob); all ("repeatEchoBeatsLeftKnobs", p.repeatEchoBeatsLeftKnobs);
    all ("firstEchoBeatsRightKnobs", p.firstEchoBeatsRightKnobs); all ("repeatEchoBeatsRightKnobs", p.repeatEchoBeatsRightKnobs);
    one ("firstEchoTimeLeftKnob", p.firstEchoTimeLeftKnob); all ("repeatEchoTimeLeftKnobs", p.repeatEchoTimeLeftKnobs);
    all ("firstEchoTimeRightKnobs", p.firstEchoTimeRightKnobs); all ("repeatEchoTimeRightKnobs", p.repeatEchoTimeRightKnobs);
    one ("echoLinkToggle", p.echoLinkToggle); one ("channelLinkToggle", p.channelLinkToggle);
    one ("feedbackLinkToggle", p.feedbackLinkToggle);
    one ("drySlider", p.drySlider); one ("wetSlider", p.wetSlider); one ("feedbackLeftSlider", p.feedbackLeftSlider);
    all ("feedbackRightSliders", p.feedbackRightSliders);
    one ("dryFxKnob", p.dryFxKnob); one ("widthKnob", p.widthKnob);
    one ("spreadKnob", p.spreadKnob); one ("chorusKnob", p.chorusKnob); one ("modKnob", p.modKnob);
    one ("sprayKnob", p.sprayKnob); one ("reverbKnob", p.reverbKnob); one ("crossfeedKnob", p.crossfeedKnob);
    one ("pingPanKnob", p.pingPanKnob); one ("modSpeedKnob", p.modSpeedKnob); one ("grainSizeKnob", p.grainSizeKnob);
    one ("decayKnob", p.decayKnob); one ("driveKnob", p.driveKnob); one ("noiseKnob", p.noiseKnob);
    one ("clipperTypeBox", p.clipperTypeBox); one ("noiseTypeBox", p.noiseTypeBox);
    one ("highpassModeBox", p.highpassModeBox); one ("lowpassModeBox", p.lowpassModeBox);
    one ("compressKnob", p.compressKnob); one ("duckingKnob", p.duckingKnob); one ("transientKnob", p.transientKnob);
    one ("gateKnob", p.gateKnob); one ("duckSpeedKnob", p.duckSpeedKnob); one ("transientLengthKnob", p.transientLengthKnob);
    return m;
}

// The slider inside a control, or null.
VelnorSliderBase* sliderOf (juce::Component* c)
{
    if (auto* k = dynamic_cast<HighlightableMiniLabelKnob*> (c)) return &k->knob;
    if (auto* s = dynamic_cast<HighlightableVerticalSlider*> (c)) return &s->slider;
    return dynamic_cast<VelnorSliderBase*> (c);
}

juce::String tooltipOf (juce::Component* c)
{
    if (auto* slider = sliderOf (c))
        return slider->getTooltip();
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c))
        return client->getTooltip();
    return {};
}

juce::String text (std::string_view v) { return juce::String (v.data(), v.size()); }
} // namespace

class MainPageSettingsTest : public MainPageFixture
{
};

TEST_F (MainPageSettingsTest, EveryRowIsAppliedToEveryEntryOfItsMember)
{
    auto& p = makeContainer().mainPage;
    const auto members = membersByName (p);

    for (const auto& row : getMainPageControlSettings())
    {
        SCOPED_TRACE (std::string (row.member));
        const auto found = members.find (row.member);
        ASSERT_NE (found, members.end());

        for (auto* c : found->second)
        {
            EXPECT_EQ (tooltipOf (c), text (row.tooltip));

            if (auto* slider = sliderOf (c))
            {
                if (row.numDecimals >= 0)
                {
                    EXPECT_EQ (slider->numDecimals, row.numDecimals);
                }
                if (row.arcOrigin >= 0.0f)
                {
                    EXPECT_FLOAT_EQ (slider->getArcOrigin(), row.arcOrigin);
                }
                if (row.shortNameFontHeight > 0.0f)
                {
                    EXPECT_FLOAT_EQ (slider->nameLabel.getFontHeight(), row.shortNameFontHeight);
                }
            }
            else if (auto* box = dynamic_cast<VelnorComboBox*> (c))
            {
                if (row.fontSize > 0.0f)
                {
                    EXPECT_FLOAT_EQ (box->fontHeight, row.fontSize);
                }
            }
            else if (auto* button = dynamic_cast<FilledButton*> (c))
            {
                if (row.fontSize > 0.0f)
                {
                    EXPECT_FLOAT_EQ (button->fontSize, row.fontSize);
                }
            }
            else if (auto* toggle = dynamic_cast<FilledToggleButton*> (c))
            {
                if (row.fontSize > 0.0f)
                {
                    EXPECT_FLOAT_EQ (toggle->fontSize, row.fontSize);
                }
            }
            else if (auto* label = dynamic_cast<VelnorLabel*> (c))
            {
                if (row.centred)
                {
                    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
                }
                if (row.bold)
                {
                    EXPECT_TRUE (label->getFont().isBold());
                }
                if (row.labelFontHeight > 0.0f)
                {
                    EXPECT_FLOAT_EQ (label->getFontHeight(), row.labelFontHeight);
                }
            }
            else
            {
                ADD_FAILURE() << "no setting applies to this kind of control";
            }
        }
    }

    // Members without a row keep no tooltip.
    for (auto* c : std::initializer_list<juce::Component*> { &p.behaviorBox, &p.activeToggle, &p.soundstageButton, &p.filterButton })
        EXPECT_TRUE (tooltipOf (c).isEmpty());
}

TEST_F (MainPageSettingsTest, TableHoldsFiftyTooltipsExactlyAsWritten)
{
    std::set<std::string_view> members;
    int tooltips = 0;
    for (const auto& row : getMainPageControlSettings())
    {
        EXPECT_TRUE (members.insert (row.member).second) << row.member;
        tooltips += row.tooltip.empty() ? 0 : 1;
    }
    EXPECT_EQ (tooltips, 50);
    EXPECT_EQ (text (findMainPageControlSetting ("gateKnob")->tooltip).getLastCharacter(), '.');
    EXPECT_TRUE (text (findMainPageControlSetting ("widthKnob")->tooltip).endsWith ("WET signal"));
    EXPECT_EQ (findMainPageControlSetting ("hostTempoKnob"), nullptr);
}

TEST_F (MainPageSettingsTest, ValueTextsUseTheirDecimals)
{
    auto& p = makeContainer().mainPage;
    setPlain (*processor, "inputlevel", 0.0f);
    setPlain (*processor, "mod_rate", 1.0f);
    tick (2);
    p.inputKnob.refreshValueText();
    p.modSpeedKnob.refreshValueText();
    p.driveKnob.refreshValueText();
    EXPECT_TRUE (p.inputKnob.valueLabel.getText().containsChar ('.')) << p.inputKnob.valueLabel.getText();
    EXPECT_EQ (p.inputKnob.valueLabel.getText().fromFirstOccurrenceOf (".", false, false).retainCharacters ("0123456789").length(), 1);
    EXPECT_EQ (p.modSpeedKnob.valueLabel.getText().fromFirstOccurrenceOf (".", false, false).retainCharacters ("0123456789").length(), 2);
    EXPECT_FALSE (p.driveKnob.valueLabel.getText().containsChar ('.')) << p.driveKnob.valueLabel.getText();
}

// A few rows as the page is meant to show them, written out here rather than read from the
// code's table, so a wrong entry there is caught. -1 means the row sets no such value.
TEST_F (MainPageSettingsTest, ChosenRowsShowTheirWrittenValues)
{
    struct Row { std::string_view member; const char* tooltip; int decimals; float arcOrigin; };
    const Row rows[] {
        { "inputKnob", "Overall Input Gain", 1, -1.0f },
        { "tempoKnob", "Set BPM", 1, -1.0f },
        { "syncToggle", "Sync BPM to Host Tempo", -1, -1.0f },
        { "repeatEchoBeatsRightKnobs", "Right Delay Repeat Echo Beats", -1, -1.0f },
        { "firstEchoTimeLeftKnob", "Left Delay First Echo mS", 0, -1.0f },
        { "feedbackRightSliders", "Right Feedback (Duplicated on Stem Display)", 0, -1.0f },
        { "widthKnob", "Stereo Width of WET signal", 0, 0.0f },
        { "spreadKnob", "Shifts Left and Right Delays in Time to Create a Wider Stereo Image", 0, 0.5f },
        { "pingPanKnob", "Pans the First Ping from the Left to Right Channel (at 0% there is no Ping Pong)", 0, 0.5f },
        { "modSpeedKnob", "Delay/Chorus Modulation Speed", 2, -1.0f },
        { "transientKnob", "Turn Down to Remove Transients, Turn Up to Remove Sustain", 0, 0.5f },
        { "duckingKnob", "Ducks the Delay Output Under the Dry Output for a Cleaner Sound", 0, 0.0f },
        { "gateKnob", "Turn Up to Gate the Delay Output by the Dry Signal, the Wet Will Only be Present While the Dry is Present.", 0, -1.0f },
        { "lowpassModeBox", "Selects the Lowpass Filter Shape", -1, -1.0f },
    };

    auto& p = makeContainer().mainPage;
    const auto members = membersByName (p);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.member));
        const auto found = members.find (row.member);
        ASSERT_NE (found, members.end());
        ASSERT_FALSE (found->second.empty());

        for (auto* c : found->second)
        {
            EXPECT_EQ (tooltipOf (c), juce::String (row.tooltip));
            auto* slider = sliderOf (c);
            if (row.decimals >= 0)
            {
                ASSERT_NE (slider, nullptr);
                EXPECT_EQ (slider->numDecimals, row.decimals);
            }
            if (row.arcOrigin >= 0.0f)
            {
                ASSERT_NE (slider, nullptr);
                EXPECT_FLOAT_EQ (slider->getArcOrigin(), row.arcOrigin);
            }
        }
    }
}
