#include "MainPartsTestSupport.h"

#include "OrbiskBinaryData.h"
#include "pages/main/ChannelLabel.h"
#include "pages/main/PluginInfoComponent.h"
#include "pages/main/SectionButton.h"
#include "pages/main/SectionLabel.h"
#include "pages/main/TextOverlayComponent.h"
#include "ui/VelnorColourIds.h"

namespace
{
class DecorationsTest : public MainPartsFixture
{
protected:
    void SetUp() override
    {
        MainPartsFixture::SetUp();
        uiScale->setPlainValueNotifyingHost (1.0f);
    }
};

// The band's alpha at a given x, read from the gradient alone.
juce::uint8 bandAlphaAt (const juce::ColourGradient& band, int w, float x)
{
    return band.getColourAtPosition (static_cast<double> (x) / w).getAlpha();
}
} // namespace

TEST_F (DecorationsTest, SectionTitleBandLightsFromHalfOn)
{
    auto* section = parameterAs<juce::AudioProcessorParameter> (*processor, "filter_section_active");
    SectionLabel title (uiScale, {}, "FILTER", section);
    title.setLookAndFeel (lookAndFeel.get());
    title.setSize (200, 20);

    const auto accent = lookAndFeel->findColour (VelnorColourIds::accentColourId);
    struct Case { float value; bool lit; };
    for (const auto c : { Case { 0.49f, false }, Case { 0.5f, true }, Case { 1.0f, true } })
    {
        section->setValueNotifyingHost (c.value);
        EXPECT_EQ (title.isActive(), c.lit) << c.value;
        const auto band = SectionLabel::makeBand (accent, 200, 60, title.isActive());
        EXPECT_EQ (bandAlphaAt (band, 200, 0.0f), 0x80);
        EXPECT_EQ (bandAlphaAt (band, 200, 100.0f), c.lit ? 0xCC : 0x80) << c.value;
    }

    SectionLabel always (uiScale, {}, "DELAY", nullptr);
    EXPECT_TRUE (always.isActive());

    // The title reads in the background colour on the band.
    EXPECT_EQ (title.findColour (juce::Label::textColourId), lookAndFeel->findColour (VelnorColourIds::backgroundColourId));

    // A change from another thread only schedules the repaint.
    std::thread ([section] { section->setValueNotifyingHost (0.0f); }).join();
    EXPECT_TRUE (title.isUpdatePending());
    pumpMessagesUntil ([&] { return ! title.isUpdatePending(); }, 1000);
    EXPECT_TRUE (paintToImage (title).isValid());
}

TEST_F (DecorationsTest, SectionSwitchShowsADotOnlyWhileOn)
{
    auto* section = parameterAs<VelnorParameter> (*processor, "dynamics_section_active");
    SectionButton button (section, &timerSource);
    button.setLookAndFeel (lookAndFeel.get());
    button.setSize (20, 20);

    setPlain (*processor, "dynamics_section_active", 0.0f);
    button.managedTimerCallback();
    const auto off = paintToImage (button);
    setPlain (*processor, "dynamics_section_active", 1.0f);
    button.managedTimerCallback();
    const auto on = paintToImage (button);
    EXPECT_NE (off.getPixelAt (10, 10), on.getPixelAt (10, 10));
    EXPECT_EQ (on.getPixelAt (10, 10), lookAndFeel->findColour (juce::ToggleButton::textColourId));

    // A click toggles inside one gesture.
    HostLog log (*processor);
    button.triggerClick();
    pumpMessagesFor (20);
    EXPECT_EQ (log.gestures(), (std::vector<std::string> { "b:dynamics_section_active", "e:dynamics_section_active" }));
}

TEST_F (DecorationsTest, OverlayFillsAtHalfAlphaAndLogosParseOrDrawNothing)
{
    TextOverlayComponent bypass ("BYPASSED");
    bypass.setLookAndFeel (lookAndFeel.get());
    bypass.setSize (300, 120);
    const auto image = paintToImage (bypass);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 128);

    for (const float a : { -1.0f, 2.0f })
    {
        bypass.alpha = a;
        EXPECT_EQ (paintToImage (bypass).getPixelAt (2, 2).getAlpha(), a < 0.0f ? 0 : 255);
    }

    ChannelLabel left ({}, "LEFT", uiScale);
    left.setLookAndFeel (lookAndFeel.get());
    left.setSize (200, 20);
    EXPECT_GT (paintToImage (left).getPixelAt (10, 10).getAlpha(), 0);

    struct Logo { const char* data; int size; };
    for (const auto& logo : { Logo { OrbiskBinaryData::orbisk_wide_logo_svg, OrbiskBinaryData::orbisk_wide_logo_svgSize },
                              Logo { OrbiskBinaryData::orbisk_wordmark_svg, OrbiskBinaryData::orbisk_wordmark_svgSize } })
    {
        PluginInfoComponent info (logo.data, logo.size, juce::Colour (0xff000000));
        ASSERT_NE (info.drawable, nullptr);
        info.setLookAndFeel (lookAndFeel.get());
        info.setSize (208, 40);
        paintToImage (info);
        const auto ink = lookAndFeel->findColour (VelnorColourIds::foregroundColourId);
        EXPECT_EQ (info.lastColour, ink);

        // A scheme change recolours the ink at the next paint.
        lookAndFeel->setColourScheme (1);
        info.sendLookAndFeelChange();
        paintToImage (info);
        EXPECT_EQ (info.lastColour, lookAndFeel->findColour (VelnorColourIds::foregroundColourId));
        lookAndFeel->setColourScheme (0);
        EXPECT_EQ (info.getTooltip(), "Orbisk version 1.3.2 Intel");
    }

    const char broken[] = "<svg this is not";
    PluginInfoComponent nothing (broken, static_cast<int> (sizeof (broken)), juce::Colour (0xff000000));
    nothing.setSize (100, 30);
    const auto blank = paintToImage (nothing);
    EXPECT_EQ (blank.getPixelAt (50, 15).getAlpha(), 0);
    PluginInfoComponent empty (nullptr, 0, juce::Colour (0xff000000));
    empty.setSize (100, 30);
    paintToImage (empty);
}
