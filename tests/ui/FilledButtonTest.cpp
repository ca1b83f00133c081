#include "ShownTextSupport.h"
#include "WidgetTestSupport.h"

#include "support/MessagePump.h"
#include "ui/FilledButton.h"
#include "ui/FilledToggleButton.h"
#include "ui/ManagedTimerSource.h"
#include "ui/VelnorLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour content (0xff00ff00u), fill (0xffff0000u), background (0xff0000ffu);

// Channels within 3 steps: edges of half-pixel shapes and premultiplied storage round.
::testing::AssertionResult sameColour (juce::Colour actual, juce::uint32 expected)
{
    const juce::Colour e (expected);
    const auto close = [] (int a, int b) { return std::abs (a - b) <= 3; };
    if (close (actual.getAlpha(), e.getAlpha()) && close (actual.getRed(), e.getRed())
        && close (actual.getGreen(), e.getGreen()) && close (actual.getBlue(), e.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " instead of " << e.toDisplayString (true);
}

template <typename Button>
void colourButton (Button& b);

// A 100 x 40 text-less button inside a parent that can be disabled.
struct PlacedButton
{
    PlacedButton()
    {
        parent.addAndMakeVisible (button);
        parent.setBounds (0, 0, 100, 40);
        button.setBounds (0, 0, 100, 40);
        colourButton (button);
    }

    juce::Component parent;
    FilledButton button { "", nullptr };
};

template <typename Button>
void colourButton (Button& b)
{
    b.setColour (juce::ToggleButton::textColourId, content);
    b.setColour (juce::ToggleButton::tickColourId, fill);
    b.setColour (juce::ToggleButton::tickDisabledColourId, background);
}
} // namespace

TEST (FilledButton, BackgroundFilledLookAndDisabledAlpha)
{
    // Pixels away from the text: (50, 0) top edge, (50, 15) inside, (1, 20) beside the open middle of the side.
    struct Row { const char* name; float alpha; bool selected; bool enabled; juce::uint32 edge, inside, side; };
    const Row rows[] = {
        { "no background", 0.0f, false, true, 0xff00ff00u, 0x00000000u, 0x00000000u },
        { "translucent background", 0.66f, false, true, 0xff00ff00u, 0xa80000ffu, 0xa80000ffu },
        { "selected: filled", 0.66f, true, true, 0xff00ff00u, 0xffff0000u, 0xffff0000u },
        { "disabled and selected stays full", 0.66f, true, false, 0xff00ff00u, 0xffff0000u, 0xffff0000u },
    };

    for (const auto& row : rows)
    {
        PlacedButton placed;
        auto& button = placed.button;
        button.backgroundAlpha = row.alpha;
        button.selected = row.selected;
        placed.parent.setEnabled (row.enabled);

        const auto image = paintToImage (button);
        EXPECT_TRUE (sameColour (image.getPixelAt (50, 15), row.inside)) << row.name;
        EXPECT_TRUE (sameColour (image.getPixelAt (1, 20), row.side)) << row.name;
        if (row.selected)
            EXPECT_TRUE (sameColour (image.getPixelAt (50, 0), row.edge)) << row.name;
        else
            EXPECT_EQ (image.getPixelAt (50, 0).getARGB() & 0xff000000u, 0xff000000u) << row.name;
    }
}

TEST (FilledButton, BracketsCoverQuartersAndDimWhenDisabled)
{
    PlacedButton placed;
    auto& button = placed.button;
    auto& parent = placed.parent;
    button.backgroundAlpha = 0.0f;

    auto image = paintToImage (button);
    EXPECT_EQ (image.getPixelAt (0, 5).getARGB(), 0xffff0000u) << "upper quarter of the side";
    EXPECT_EQ (image.getPixelAt (0, 20).getAlpha(), 0) << "middle of the side is open";
    EXPECT_TRUE (sameColour (image.getPixelAt (99, 35), 0xffff0000u)) << "lower quarter of the right side";

    parent.setEnabled (false);
    image = paintToImage (button);
    EXPECT_NEAR (image.getPixelAt (0, 5).getAlpha(), 128, 1);

    parent.setEnabled (true);
    button.outline = false;
    image = paintToImage (button);
    EXPECT_EQ (image.getPixelAt (0, 5).getAlpha(), 0) << "no outline";
}

TEST (FilledButton, IconIsRecolouredAndPlacedWithinMargin)
{
    auto square = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    square->setPath (p);
    square->setFill (juce::Colours::black);

    FilledButton button ("", std::move (square), 0xff000000u, nullptr, false);
    button.setBounds (0, 0, 200, 40);
    colourButton (button);
    button.backgroundAlpha = 0.0f;

    const auto image = paintToImage (button);
    EXPECT_EQ (button.iconColour, content.getARGB());
    // 4-pixel margin of a 40-high button: a 32 x 32 square centred at x 84 ... 116.
    EXPECT_EQ (image.getPixelAt (100, 20).getARGB(), content.getARGB());
    EXPECT_EQ (image.getPixelAt (100, 4).getARGB(), content.getARGB());
    EXPECT_EQ (image.getPixelAt (100, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (84, 20).getARGB(), content.getARGB());
    EXPECT_EQ (image.getPixelAt (83, 20).getAlpha(), 0);

    // Selected: recoloured again from the stored colour.
    button.selected = true;
    const auto filled = paintToImage (button);
    EXPECT_EQ (filled.getPixelAt (100, 20).getARGB(), background.getARGB());
    EXPECT_EQ (filled.getPixelAt (60, 20).getARGB(), fill.getARGB());
}

TEST (ParameterToggleButton, FollowsParameterOnTickAndWritesOneGesturePerClick)
{
    ParameterHost host;
    auto* param = host.add (std::make_unique<VelnorParameterBool> (juce::ParameterID { "lock", 1 }, "Lock", true));
    ManagedTimerSource timer (100000);
    ParameterProbe probe;
    param->addListener (&probe);

    FilledToggleButton button (param, &timer, nullptr);
    EXPECT_TRUE (button.getToggleState()) << "starts at the parameter";
    EXPECT_EQ (button.getButtonText(), "Lock");
    EXPECT_EQ (button.getControlledParameter(), param);

    param->setValueNotifyingHost (0.0f);
    probe.values.clear();
    EXPECT_TRUE (button.getToggleState()) << "no listener: waits for the tick";
    timer.timerCallback();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_TRUE (probe.values.empty()) << "following sends nothing back";
    EXPECT_EQ (probe.begins, 0);

    button.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.ends > 0; }, 1000));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FLOAT_EQ (param->getValue(), 1.0f);
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    EXPECT_EQ (probe.values, std::vector<float> { 1.0f });
    param->removeListener (&probe);
}

TEST (ParameterToggleButton, ParameterOutsideAProcessorIsNeverFollowed)
{
    VelnorParameterBool param (juce::ParameterID { "lone", 1 }, "Lone", true);
    ManagedTimerSource timer (100000);
    FilledToggleButton button (&param, &timer, nullptr);
    EXPECT_FALSE (button.getToggleState());
    timer.timerCallback();
    EXPECT_FALSE (button.getToggleState());

    param.setValue (0.0f);
    button.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return button.getToggleState(); }, 1000));
    EXPECT_FLOAT_EQ (param.getValue(), 1.0f) << "clicks still set it";
}

TEST (FilledToggleButton, OnIsFilledOffShowsBracketsAndHighlightColours)
{
    ParameterHost host;
    auto* param = host.add (std::make_unique<VelnorParameterBool> (juce::ParameterID { "on", 1 }, "ON", true));
    ManagedTimerSource timer (100000);
    FilledToggleButton button (param, &timer, nullptr);
    button.offText = "OFF";
    button.backgroundAlpha = 0.0f;
    button.setBounds (0, 0, 100, 40);
    colourButton (button);
    const juce::Colour host1 (0xffffff00u);
    param->highlightColour = host1;

    struct Row { const char* name; float value; bool highlighted; juce::uint32 inside, frameTop, sideMiddle; };
    const Row rows[] = {
        { "on", 1.0f, false, 0xffff0000u, 0xff00ff00u, 0xff00ff00u },
        { "off", 0.0f, false, 0x00000000u, 0xffff0000u, 0x00000000u },
        { "on highlighted", 1.0f, true, 0xffff0000u, 0xffffff00u, 0xffffff00u },
        { "off highlighted", 0.0f, true, 0x00000000u, 0xffffff00u, 0x00000000u },
    };
    for (const auto& row : rows)
    {
        param->setValueNotifyingHost (row.value);
        param->highlighted = row.highlighted;
        timer.timerCallback();
        const auto image = paintToImage (button);
        EXPECT_EQ (image.getPixelAt (5, 15).getARGB(), row.inside) << row.name;
        EXPECT_EQ (image.getPixelAt (50, 0).getARGB(), row.frameTop) << row.name;
        EXPECT_EQ (image.getPixelAt (0, 20).getARGB(), row.sideMiddle) << row.name;
    }
}

// The pages write `highlighted` and `fillAlpha`: they must drive the same look as
// `selected` and `backgroundAlpha`, on the push button and on the toggle alike.
TEST (FilledButton, PageFieldNamesDriveTheFilledLookAndBackground)
{
    struct Row { const char* name; bool highlighted; float fillAlpha; juce::uint32 inside; };
    const Row rows[] = {
        { "plain, no background", false, 0.0f, 0x00000000u },
        { "plain, translucent background", false, 0.66f, 0xa80000ffu },
        { "highlighted: filled", true, 0.0f, 0xffff0000u },
    };

    for (const auto& row : rows)
    {
        PlacedButton placed;
        placed.button.highlighted = row.highlighted;
        placed.button.fillAlpha = row.fillAlpha;
        EXPECT_EQ (placed.button.selected, row.highlighted) << row.name;
        EXPECT_TRUE (sameColour (paintToImage (placed.button).getPixelAt (50, 15), row.inside)) << row.name;
    }

    ParameterHost host;
    auto* param = host.add (std::make_unique<VelnorParameterBool> (juce::ParameterID { "lock", 1 }, "Lock", false));
    ManagedTimerSource timer (100000);
    FilledToggleButton toggle (param, &timer, nullptr);
    toggle.setBounds (0, 0, 100, 40);
    colourButton (toggle);

    for (const auto alpha : { 0.0f, 0.66f })
    {
        toggle.fillAlpha = alpha;
        EXPECT_TRUE (sameColour (paintToImage (toggle).getPixelAt (5, 15), alpha > 0.0f ? 0xa80000ffu : 0x00000000u))
            << "toggle fill alpha " << alpha;
    }
}

TEST (FilledButton, CaptionTooWideIsCutWithAnEllipsisNotNarrowed)
{
    // The four ways a caption is drawn: on the plain and the filled look of a push button, on an
    // on toggle and as the off text of an off toggle. A caption that does not fit shows its
    // beginning and "..." at the font's own width, centred; one that fits shows whole.
    enum class Look { plain, selected, toggleOn, toggleOff };
    struct Row { const char* name; Look look; const char* caption; float widthShare; };
    const Row rows[] = {
        { "plain, fits", Look::plain, "SAVE AS", 1.5f },
        { "plain, too wide", Look::plain, "SAVE TO USER FOLDER", 0.8f },
        { "selected, too wide", Look::selected, "SAVE TO USER FOLDER", 0.8f },
        { "toggle on, too wide", Look::toggleOn, "SHOW TOOLTIPS ALWAYS", 0.8f },
        { "toggle off text, too wide", Look::toggleOff, "SHOW TOOLTIPS ALWAYS", 0.8f },
        { "toggle off text, fits", Look::toggleOff, "OFF", 3.0f },
    };

    VelnorLookAndFeel lookAndFeel (nullptr);
    const auto font = lookAndFeel.getAlertWindowFont().withHeight (12.0f);
    ParameterHost host;
    auto* param = host.add (std::make_unique<VelnorParameterBool> (juce::ParameterID { "tips", 1 }, "SHOW TOOLTIPS ALWAYS", true));
    ManagedTimerSource timer (100000);

    for (const auto& row : rows)
    {
        const juce::String caption (row.caption);
        const auto naturalWidth = font.getStringWidthFloat (caption);
        const auto width = static_cast<int> (row.widthShare * naturalWidth);
        const auto tooWide = row.widthShare < 1.0f;
        // Narrowed to 70 % the caption would still fit, so only a cut leaves an ellipsis.
        ASSERT_LT (0.7f * naturalWidth, static_cast<float> (width)) << row.name;

        FilledButton push (caption, nullptr);
        FilledToggleButton toggle (param, &timer, nullptr);
        juce::Component& button = row.look == Look::plain || row.look == Look::selected ? static_cast<juce::Component&> (push)
                                                                                       : toggle;
        button.setLookAndFeel (&lookAndFeel);
        button.setBounds (0, 0, width, 40);
        colourButton (push);
        colourButton (toggle);
        push.backgroundAlpha = 0.0f;
        push.outline = false;
        push.selected = row.look == Look::selected;
        toggle.backgroundAlpha = 0.0f;
        toggle.offText = row.look == Look::toggleOff ? caption : juce::String();
        param->setValueNotifyingHost (row.look == Look::toggleOn ? 1.0f : 0.0f);
        timer.timerCallback();

        const auto filled = row.look == Look::selected || row.look == Look::toggleOn;
        const auto picture = paintToImage (button);
        // Inside the frame and the brackets.
        const auto inside = button.getLocalBounds().reduced (1);
        const auto shown = shownBeginning (picture, inside, button.getLocalBounds(), font,
                                           filled ? fill : juce::Colours::transparentBlack, filled ? background : content,
                                           caption, tooWide ? "..." : "", juce::Justification::centred);

        if (tooWide)
        {
            EXPECT_GT (shown, 0) << row.name;
            EXPECT_LT (shown, caption.length()) << row.name;
        }
        else
        {
            EXPECT_EQ (shown, caption.length()) << row.name;
        }

        button.setLookAndFeel (nullptr);
    }
}
