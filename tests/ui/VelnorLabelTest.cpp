#include "WidgetTestSupport.h"

#include "support/MessagePump.h"
#include "ui/VelnorHyperlinkLabel.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorTextEditor.h"

#include <gtest/gtest.h>

TEST (VelnorLabel, FontHeightFollowsUiScaleOnResizeAndSetFontHeight)
{
    struct Row { const char* name; float scale; bool withScale; float afterResize; float setHeight; float afterSet; };
    const Row rows[] = {
        { "no scale parameter keeps its font", 1.0f, false, -1.0f, 18.0f, 18.0f },
        { "scale 2", 2.0f, true, 30.0f, 13.0f, 26.0f },
        { "scale 0.5", 0.5f, true, 7.5f, 24.0f, 12.0f },
    };

    for (const auto& row : rows)
    {
        auto scale = makeUiScale (row.scale);
        VelnorLabel label ("n", "Caption", row.withScale ? scale.get() : nullptr);
        const auto initial = label.getFont().getHeight();

        for (int size : { 40, 80, 120 })
            label.setBounds (0, 0, size, 20);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), row.afterResize < 0 ? initial : row.afterResize) << row.name;

        label.setFontHeight (row.setHeight);
        label.setBounds (0, 0, 60, 30);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), row.afterSet) << row.name;
    }
}

TEST (VelnorLabel, DisabledLabelHalvesTextAndFrameButNotBackground)
{
    juce::Component parent;
    VelnorLabel label ("n", "", nullptr);
    parent.addAndMakeVisible (label);
    parent.setBounds (0, 0, 40, 20);
    label.setBounds (0, 0, 40, 20);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff0000ffu));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0xffff0000u));

    const auto enabled = paintToImage (label);
    parent.setEnabled (false);
    const auto disabled = paintToImage (label);

    EXPECT_EQ (enabled.getPixelAt (20, 10).getARGB(), 0xff0000ffu);
    EXPECT_EQ (disabled.getPixelAt (20, 10).getARGB(), 0xff0000ffu);
    EXPECT_EQ (enabled.getPixelAt (0, 0).getARGB(), 0xffff0000u);
    const auto frame = disabled.getPixelAt (0, 0);
    EXPECT_NEAR (frame.getRed(), 128, 2);
    EXPECT_NEAR (frame.getBlue(), 127, 2);
}

TEST (VelnorLabel, ClicksPassThroughLabelsButNotLinks)
{
    VelnorLabel label ("n", "t", nullptr);
    VelnorHyperlinkLabel link (juce::URL(), "n", "t", nullptr);
    bool self = true, children = true;
    label.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    link.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (label.isEditable());
}

namespace
{
struct RecordingLink : VelnorHyperlinkLabel
{
    RecordingLink() : VelnorHyperlinkLabel (juce::URL(), "link", "", nullptr) {}
    void openUrl (const juce::URL& address) override { opened.add (address.toString (true)); }
    juce::StringArray opened;
};
} // namespace

TEST (VelnorHyperlinkLabel, OpensOnlyWebAddressesOnClick)
{
    RecordingLink link;
    link.setBounds (0, 0, 100, 20);
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent click (mouse, { 5.0f, 5.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &link, &link, now, { 5.0f, 5.0f }, now, 1, false);

    struct Row { const char* address; bool opens; };
    const Row rows[] = { { "", false }, { "https://example.com/a", true }, { "http://example.com", true },
                         { "file:///etc/passwd", false }, { "javascript:alert(1)", false } };
    for (const auto& row : rows)
    {
        link.opened.clear();
        link.url = juce::URL (row.address);
        link.mouseDown (click);
        EXPECT_EQ (link.opened.size(), row.opens ? 1 : 0) << row.address;
    }
}

TEST (VelnorHyperlinkLabel, HoverTakesAccentColourOnlyWithAnEnabledAddress)
{
    RecordingLink link;
    link.setBounds (0, 0, 200, 30);
    link.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    link.setColour (juce::Label::textColourId, juce::Colour (0xff00ff00u));
    link.setColour (0x20000002, juce::Colour (0xffff0000u));
    link.setFontHeight (24.0f);
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent move (mouse, { 5.0f, 5.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &link, &link, now, { 5.0f, 5.0f }, now, 0, false);

    // The strongest red and green found anywhere in the text area.
    const auto inkOf = [&link]
    {
        const auto image = paintToImage (link);
        int red = 0, green = 0;
        for (int y = 2; y < image.getHeight() - 2; ++y)
            for (int x = 2; x < image.getWidth() - 2; ++x)
            {
                red = juce::jmax (red, static_cast<int> (image.getPixelAt (x, y).getRed()));
                green = juce::jmax (green, static_cast<int> (image.getPixelAt (x, y).getGreen()));
            }
        return std::pair { red, green };
    };

    EXPECT_EQ (inkOf(), std::pair (0, 0)) << "empty address shows nothing";
    link.mouseEnter (move);
    EXPECT_EQ (inkOf(), std::pair (0, 0)) << "empty address never takes the accent";

    link.url = juce::URL ("https://example.com");
    EXPECT_GT (inkOf().first, 200) << "hovered link in accent";
    link.mouseExit (move);
    EXPECT_EQ (inkOf().first, 0);
    EXPECT_GT (inkOf().second, 200) << "text colour when not hovered";

    link.mouseEnter (move);
    link.setEnabled (false);
    const auto ink = inkOf();
    EXPECT_EQ (ink.first, 0) << "disabled keeps the text colour";
    EXPECT_NEAR (ink.second, 128, 3) << "at half alpha";
}

TEST (VelnorTextEditor, FontFollowsScaleParameterAfterMessageLoop)
{
    auto scale = makeUiScale (1.5f);
    VelnorTextEditor editor (scale.get());
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 22.5f);
    editor.setText ("typed earlier");

    // As the host would: from the parameter, not through a resize.
    scale->setValueNotifyingHost (scale->convertTo0to1 (3.0f));
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 22.5f) << "font work waits for the message thread";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (editor.getFont().getHeight() - 45.0f) < 1.0e-3f; }, 1000));
    EXPECT_GT (editor.getTextHeight(), 40);
}
