#include "support/TestVelnorProcessor.h"

#include "ui/ManagedTimerSource.h"
#include "ui/VelnorClosedPathButton.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorComboBox.h"
#include "ui/VelnorExitButton.h"
#include "ui/VelnorLookAndFeel.h"
#include "ui/VelnorOpenPathButton.h"
#include "ui/VelnorSectionHeader.h"
#include "ui/VerticalLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    std::vector<juce::String> events;

    void parameterValueChanged (int, float v) override { events.push_back ("value " + juce::String (v, 2)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }
};

bool isDrawn (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > 150 && c.getGreen() < 80; }
} // namespace

TEST (VelnorComboBoxTest, FollowsHostWithinOneTickAndWritesPicksInsideOneGesture)
{
    RedirectedFolders folders;   // the processor keeps its folders away from the real ones
    TestVelnorProcessor processor;
    ManagedTimerSource timerSource;
    timerSource.stopTimer();
    GestureLog log;

    VelnorComboBox box (processor.mode, &timerSource);
    processor.mode->addListener (&log);
    EXPECT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (2), "C");
    EXPECT_EQ (box.getSelectedId(), 1);

    processor.mode->setValue (processor.mode->convertTo0to1 (2.0f));
    timerSource.timerCallback();
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_TRUE (log.events.empty()) << "polling must not write back";

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.mode->getIndex(), 1);
    EXPECT_EQ (log.events, (std::vector<juce::String> { "begin", "value 0.50", "end" }));

    // The parameter moved there meanwhile: the host sees an empty gesture.
    log.events.clear();
    processor.mode->setValue (processor.mode->convertTo0to1 (2.0f));
    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (log.events, (std::vector<juce::String> { "begin", "end" }));

    processor.mode->removeListener (&log);
}

TEST (VelnorExitButtonTest, CrossSquareShrinksWithInsetAndScale)
{
    RedirectedFolders folders;   // the processor keeps its folders away from the real ones
    TestVelnorProcessor processor;
    struct Row { const char* name; int inset; float scale; juce::Rectangle<int> expected; };
    const Row rows[] = {
        { "inset 2, scale 1", 2, 1.0f, juce::Rectangle<int>::leftTopRightBottom (2, 5, 22, 25) },
        { "inset 2, scale 2", 2, 2.0f, juce::Rectangle<int>::leftTopRightBottom (4, 7, 20, 23) },
        { "inset 0, scale 2", 0, 2.0f, juce::Rectangle<int>::leftTopRightBottom (0, 3, 24, 27) },
    };

    for (const auto& row : rows)
    {
        processor.uiscale->setValue (processor.uiscale->convertToNormalised (row.scale));
        VelnorExitButton button (row.inset, processor.uiscale);
        button.setColour (juce::ToggleButton::textColourId, juce::Colours::red);
        button.setBounds (0, 0, 24, 30);
        EXPECT_EQ (button.getCrossSquare(), row.expected) << row.name;

        juce::Image image (juce::Image::ARGB, 24, 30, true);
        {
            juce::Graphics g (image);
            button.paintButton (g, false, false);
        }
        const auto centre = row.expected.getCentre();
        EXPECT_TRUE (isDrawn (image.getPixelAt (centre.x, centre.y)) || isDrawn (image.getPixelAt (centre.x - 1, centre.y - 1)))
            << row.name << ": the diagonals cross at the centre";
        EXPECT_EQ (image.getPixelAt (row.expected.getX() + 1, centre.y).getAlpha(), 0) << row.name << ": left edge middle stays clear";
    }
}

TEST (VelnorPathButtonTest, ShapeFitsInsideScaledMarginKeepingProportions)
{
    RedirectedFolders folders;   // the processor keeps its folders away from the real ones
    TestVelnorProcessor processor;
    processor.uiscale->setValue (processor.uiscale->convertToNormalised (1.5f));

    juce::Path wide;
    wide.addRectangle (100.0f, 50.0f, 40.0f, 20.0f);

    VelnorOpenPathButton button (wide, 3, processor.uiscale);
    button.setBounds (0, 0, 20, 20);
    const auto fitted = button.getFittedPath().getBounds();
    EXPECT_NEAR (fitted.getX(), 4.0f, 1.0e-3f);
    EXPECT_NEAR (fitted.getWidth(), 12.0f, 1.0e-3f);
    EXPECT_NEAR (fitted.getHeight(), 6.0f, 1.0e-3f) << "2:1 kept";
    EXPECT_NEAR (fitted.getCentreY(), 10.0f, 1.0e-3f);

    button.setBounds (0, 0, 8, 8);   // smaller than twice the margin
    EXPECT_EQ (button.getFittedPath().getBounds(), wide.getBounds());

    VelnorClosedPathButton empty (juce::Path(), 3, nullptr);
    empty.setBounds (0, 0, 20, 20);
    EXPECT_TRUE (empty.getFittedPath().isEmpty());
}

// The pages switch the heart and the other path buttons through `highlighted`: filled and
// outlined in the accent while set, else filled with the background and outlined in the text colour.
TEST (VelnorPathButtonTest, HighlightedFillsAndOutlinesInTheAccent)
{
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    // Fitted into (2, 2, 20, 20): row 1 holds only the outer half of the top outline.
    VelnorClosedPathButton button (square, 2, nullptr);
    button.setBounds (0, 0, 24, 24);
    button.setColour (VelnorColourIds::backgroundColourId, juce::Colours::blue);
    button.setColour (VelnorColourIds::textColourId, juce::Colours::lime);
    button.setColour (VelnorColourIds::accentColourId, juce::Colours::red);

    struct Row { const char* name; int highlighted; juce::Colour inside, edge; };
    const Row rows[] = {
        { "plain", 0, juce::Colours::blue, juce::Colours::lime },
        { "highlighted", 1, juce::Colours::red, juce::Colours::red },
    };

    for (const auto& row : rows)
    {
        button.highlighted = row.highlighted;
        EXPECT_EQ (button.isSelected(), row.highlighted == 1) << row.name;
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        {
            juce::Graphics g (image);
            button.paintButton (g, false, false);
        }
        EXPECT_EQ (image.getPixelAt (12, 12), row.inside) << row.name << ": inside";
        const auto outline = image.getPixelAt (12, 1);
        EXPECT_GT (outline.getAlpha(), 0) << row.name << ": outline";
        EXPECT_NEAR (outline.getRed(), row.edge.getRed(), 3) << row.name << ": outline";
        EXPECT_NEAR (outline.getGreen(), row.edge.getGreen(), 3) << row.name << ": outline";
        EXPECT_NEAR (outline.getBlue(), row.edge.getBlue(), 3) << row.name << ": outline";
    }
}

TEST (VelnorSectionHeaderTest, RulesFrameTheTitle)
{
    VelnorSectionHeader header ("section", "Graphics", nullptr);
    header.setColour (juce::Label::textColourId, juce::Colours::red);
    header.setBounds (0, 0, 200, 20);

    const auto titleWidth = header.getFont().getStringWidthFloat ("Graphics");
    juce::Image image (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (image);
        header.paint (g);
    }

    const auto drawnInRule = [&image] (int x) { return isDrawn (image.getPixelAt (x, 9)) || isDrawn (image.getPixelAt (x, 10)); };
    EXPECT_TRUE (drawnInRule (0));
    EXPECT_TRUE (drawnInRule (11));
    EXPECT_FALSE (drawnInRule (13)) << "gap before the title";
    EXPECT_TRUE (drawnInRule (static_cast<int> (std::ceil (titleWidth)) + 17)) << "rule after the title";
    EXPECT_TRUE (drawnInRule (199));
}

// The title is measured in the label's own font, also where the look and feel would hand
// out a smaller one (a font taller than the label): the right rule starts 2 pixels after it.
TEST (VelnorSectionHeaderTest, RuleStartsAfterTheTitleInTheLabelsOwnFont)
{
    VelnorLookAndFeel lookAndFeel (nullptr);
    VelnorSectionHeader header ("section", "Presets", nullptr);
    header.setLookAndFeel (&lookAndFeel);
    header.setFontHeight (30.0f);
    header.setColour (juce::Label::textColourId, juce::Colours::red);
    header.setBounds (0, 0, 300, 20);
    ASSERT_LT (lookAndFeel.getLabelFont (header).getHeight(), header.getFont().getHeight());

    juce::Image image (juce::Image::ARGB, 300, 20, true);
    {
        juce::Graphics g (image);
        header.paint (g);
    }
    header.setLookAndFeel (nullptr);

    // Where the unbroken rule that runs to the right edge begins.
    const auto drawnInRule = [&image] (int x) { return isDrawn (image.getPixelAt (x, 9)) || isDrawn (image.getPixelAt (x, 10)); };
    int start = 300;
    while (start > 0 && drawnInRule (start - 1))
        --start;

    const auto titleWidth = header.getFont().getStringWidthFloat ("Presets");
    EXPECT_NEAR (static_cast<float> (start), titleWidth + 16.0f, 1.0f);
}

TEST (VelnorComboBoxTest, HighlightDrawsQuarterHeightBracketsTopAndBottom)
{
    RedirectedFolders folders;   // the processor keeps its folders away from the real ones
    TestVelnorProcessor processor;
    ManagedTimerSource timerSource;
    timerSource.stopTimer();
    VelnorComboBox box (processor.mode, &timerSource);
    box.setBounds (0, 0, 100, 40);
    processor.mode->highlightColour = juce::Colours::lime;

    const auto isLime = [] (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60; };

    for (const bool highlighted : { false, true })
    {
        processor.mode->highlighted = highlighted;
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        {
            juce::Graphics g (image);
            box.paint (g);
        }

        EXPECT_EQ (isLime (image.getPixelAt (0, 5)), highlighted) << "left edge, upper quarter";
        EXPECT_EQ (isLime (image.getPixelAt (99, 35)), highlighted) << "right edge, lower quarter";
        EXPECT_EQ (isLime (image.getPixelAt (50, 0)), highlighted) << "top edge";
        EXPECT_FALSE (isLime (image.getPixelAt (0, 20))) << "left edge, middle is open";
        EXPECT_FALSE (isLime (image.getPixelAt (99, 20))) << "right edge, middle is open";
    }

    // The lower bracket starts at x 0, half a pixel left of the upper one's line.
    const auto path = VelnorComboBox::makeHighlightPath (100, 40);
    std::vector<juce::Point<float>> starts;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            starts.push_back ({ it.x1, it.y1 });
    ASSERT_EQ (starts.size(), 2u);
    EXPECT_EQ (starts[0], juce::Point<float> (0.5f, 10.5f));
    EXPECT_EQ (starts[1], juce::Point<float> (0.0f, 30.5f));
}

TEST (VerticalLineTest, OnePixelColumnShadedTowardsBackground)
{
    VerticalLine line;
    line.setColour (VelnorColourIds::foregroundColourId, juce::Colour (0xffff0000));
    line.setColour (VelnorColourIds::backgroundColourId, juce::Colour (0xff0000ff));
    line.setBounds (0, 0, 7, 20);

    juce::Image image (juce::Image::ARGB, 7, 20, true);
    {
        juce::Graphics g (image);
        line.paint (g);
    }

    const auto drawn = image.getPixelAt (3, 10);
    EXPECT_EQ (drawn.getAlpha(), 255);
    EXPECT_NEAR (drawn.getRed(), 128, 2);
    EXPECT_NEAR (drawn.getBlue(), 128, 2);
    EXPECT_EQ (image.getPixelAt (2, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (4, 10).getAlpha(), 0);
}
