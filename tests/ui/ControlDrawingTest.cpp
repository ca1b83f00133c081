#include "ui/VelnorLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Paints a component into an image at a graphics scale, without a window.
juce::Image paintScaled (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB,
                       juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

// The colour of the unscaled pixel (x, y), sampled at the centre of its scaled area.
juce::Colour pixel (const juce::Image& image, float scale, int x, int y)
{
    return image.getPixelAt ((int) ((float) x * scale + scale / 2.0f), (int) ((float) y * scale + scale / 2.0f));
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

std::string describe (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

#define EXPECT_PIXEL(image, scale, x, y, colour, what)                                         \
    EXPECT_TRUE (near (pixel (image, scale, x, y), colour))                                  \
        << what << " at (" << x << ", " << y << ") scale " << scale << ": got "              \
        << describe (pixel (image, scale, x, y)) << ", expected " << describe (colour)

const juce::Colour clear = juce::Colours::transparentBlack;

struct Run
{
    int first = -1, count = 0;
};

// The pixels of a colour along one row (horizontal) or column of unscaled pixels.
Run findRun (const juce::Image& image, float scale, juce::Colour colour, int fixed, int length, bool horizontal)
{
    Run run;
    for (int i = 0; i < length; ++i)
        if (near (horizontal ? pixel (image, scale, i, fixed) : pixel (image, scale, fixed, i), colour))
        {
            run.first = run.first < 0 ? i : run.first;
            ++run.count;
        }
    return run;
}
} // namespace

TEST (ControlDrawingTest, ToggleButtonIsTwoBracketsWithADotWhenOn)
{
    VelnorLookAndFeel lf (nullptr);
    const auto tick = juce::Colour (0xffc44e28);

    juce::ToggleButton button;
    button.setLookAndFeel (&lf);
    button.setSize (20, 12);

    for (float scale : { 1.0f, 2.0f })
    {
        for (bool on : { false, true })
        {
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = paintScaled (button, scale);
            const auto state = on ? " (on)" : " (off)";

            // Square of side 12 centred (x 4..15); arms 3 pixels long past the corner.
            EXPECT_PIXEL (image, scale, 4, 6, tick, "left bracket" << state);
            EXPECT_PIXEL (image, scale, 15, 6, tick, "right bracket" << state);
            EXPECT_PIXEL (image, scale, 5, 0, tick, "top left arm" << state);
            EXPECT_PIXEL (image, scale, 14, 11, tick, "bottom right arm" << state);
            EXPECT_PIXEL (image, scale, 3, 6, clear, "outside the square" << state);
            EXPECT_PIXEL (image, scale, 10, 0, clear, "gap between the brackets" << state);
            EXPECT_PIXEL (image, scale, 10, 6, on ? tick : clear, "centre dot" << state);
            EXPECT_PIXEL (image, scale, 7, 6, clear, "beside the dot" << state);
        }
    }

    button.setLookAndFeel (nullptr);
}

TEST (ControlDrawingTest, ComboBoxIsTwoFacingBrackets)
{
    VelnorLookAndFeel lf (nullptr);
    lf.setColourScheme (1);
    const auto outline = juce::Colour (0xff00a0b0);
    const auto background = juce::Colour (0xff1a1a1a);

    juce::ComboBox box;
    box.setSize (100, 20);

    struct Row { const char* name; juce::LookAndFeel* lf; juce::Colour inside; };
    const Row rows[] { { "velnor look", &lf, clear }, { "value look", &lf.valueLookAndFeel, background } };

    for (const auto& row : rows)
    {
        box.setLookAndFeel (row.lf);

        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = paintScaled (box, scale);
            EXPECT_PIXEL (image, scale, 50, 0, outline, row.name << ", top edge");
            EXPECT_PIXEL (image, scale, 50, 19, outline, row.name << ", bottom edge");
            EXPECT_PIXEL (image, scale, 0, 3, outline, row.name << ", upper bracket arm");
            EXPECT_PIXEL (image, scale, 99, 17, outline, row.name << ", lower bracket arm");
            EXPECT_PIXEL (image, scale, 0, 10, row.inside, row.name << ", open left side");
            EXPECT_PIXEL (image, scale, 99, 10, row.inside, row.name << ", open right side");
        }
    }

    box.setLookAndFeel (nullptr);
}

TEST (ControlDrawingTest, HorizontalSliderTrackAndThumbBox)
{
    VelnorLookAndFeel lf (nullptr);
    const auto accent = juce::Colour (0xffc44e28);
    const auto background = juce::Colour (0xfffafaf7);
    const auto dimmed = accent.interpolatedWith (background, 0.5f);

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lf);
    slider.setRange (0.0, 1.0);
    slider.setSize (200, 24);

    for (float scale : { 1.0f, 2.0f })
    {
        slider.setValue (0.0, juce::dontSendNotification);
        auto image = paintScaled (slider, scale);

        // Track from x 12.5 to 188.5 on row 12, dimmed where no value lies.
        EXPECT_PIXEL (image, scale, 100, 12, dimmed, "track at value 0");
        EXPECT_PIXEL (image, scale, 187, 12, dimmed, "last whole pixel of the track");
        EXPECT_PIXEL (image, scale, 190, 12, clear, "past the track end");
        EXPECT_PIXEL (image, scale, 100, 11, clear, "above the track");

        slider.setValue (1.0, juce::dontSendNotification);
        image = paintScaled (slider, scale);
        EXPECT_PIXEL (image, scale, 100, 12, accent, "track at value 1");

        // The thumb's top bracket on row 1 spans the 36-pixel box less its outer columns.
        const auto [first, count] = findRun (image, scale, accent, 1, 200, true);
        EXPECT_EQ (count, 35) << "scale " << scale;
        EXPECT_GT (first, 140) << "scale " << scale;
        EXPECT_PIXEL (image, scale, first + 17, 12, background, "box fill over the track");
        EXPECT_PIXEL (image, scale, first, 4, accent, "left arm of the top bracket");
        EXPECT_PIXEL (image, scale, first, 12, background, "open side of the box");
        EXPECT_PIXEL (image, scale, first, 22, accent, "bottom bracket");
    }

    slider.setLookAndFeel (nullptr);
}

TEST (ControlDrawingTest, RotarySliderValueRunsClockwiseFromTheGap)
{
    VelnorLookAndFeel lf (nullptr);
    const auto track = juce::Colours::red;
    const auto value = juce::Colours::blue;

    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lf);
    slider.setColour (juce::Slider::rotarySliderFillColourId, track);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, value);
    slider.setRange (0.0, 1.0);
    slider.setSize (100, 100);

    struct Row { double position; juce::Colour left, top, right; juce::Point<int> onPointer; };
    const Row rows[] {
        { 0.0, track, track, track, { 33, 77 } }, // pointer from the gap's left end
        { 0.5, value, value, track, { 50, 25 } }, // half way is the top middle
        { 1.0, value, value, value, { 66, 77 } },
    };

    for (float scale : { 1.0f, 2.0f })
        for (const auto& row : rows)
        {
            slider.setValue (row.position, juce::dontSendNotification);
            const auto image = paintScaled (slider, scale);
            const auto at = "position " + std::to_string (row.position);

            EXPECT_PIXEL (image, scale, 0, 50, row.left, at << ", left side");
            EXPECT_PIXEL (image, scale, 25, 0, row.top, at << ", top left");
            EXPECT_PIXEL (image, scale, 99, 50, row.right, at << ", right side");
            EXPECT_PIXEL (image, scale, 50, 99, clear, at << ", gap");
            EXPECT_PIXEL (image, scale, row.onPointer.x, row.onPointer.y, value, at << ", pointer");
        }

    slider.setLookAndFeel (nullptr);
}

TEST (ControlDrawingTest, TooltipPlacementAndDrawing)
{
    VelnorLookAndFeel lf (nullptr);
    const juce::Rectangle<int> parent (0, 0, 800, 600);

    const auto nearTopLeft = lf.getTooltipBounds ("Mix", { 100, 50 }, parent);
    EXPECT_EQ (nearTopLeft.getPosition(), juce::Point<int> (110, 56));

    const auto nearBottomRight = lf.getTooltipBounds ("Mix", { 790, 590 }, parent);
    EXPECT_LE (nearBottomRight.getRight(), 780);
    EXPECT_LE (nearBottomRight.getBottom(), 584);
    EXPECT_TRUE (parent.contains (nearBottomRight));

    const auto longText = juce::String ("Render Plug-in Using OpenGL and add Meters (UI MUST BE CLOSED AND OPENED AGAIN ")
                          + "TO CHANGE RENDERING ENGINE)";
    const auto wrapped = lf.getTooltipBounds (longText, { 10, 10 }, parent);
    EXPECT_LE (wrapped.getWidth(), 410);
    EXPECT_GT (wrapped.getHeight(), nearTopLeft.getHeight()) << "long tip was not wrapped";
    EXPECT_LE (wrapped.getHeight(), 62);

    const auto smallParent = lf.getTooltipBounds (longText, { 10, 10 }, { 0, 0, 100, 40 });
    EXPECT_EQ (smallParent.getWidth(), 100);
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 100, 40).contains (smallParent));

    lf.setColourScheme (1);
    juce::Image image (juce::Image::ARGB, 120, 30, true);
    {
        juce::Graphics g (image);
        lf.drawTooltip (g, "Mix", 120, 30);
    }
    EXPECT_PIXEL (image, 1.0f, 0, 15, juce::Colour (0xffc1c1c1), "tooltip outline");
    EXPECT_PIXEL (image, 1.0f, 119, 29, juce::Colour (0xffc1c1c1), "tooltip outline corner");
    EXPECT_PIXEL (image, 1.0f, 4, 3, juce::Colour (0xff434343), "tooltip background");
}

TEST (ControlDrawingTest, VerticalSliderTrackAndThumbBox)
{
    VelnorLookAndFeel lf (nullptr);
    const auto accent = juce::Colour (0xffc44e28);
    const auto background = juce::Colour (0xfffafaf7);
    const auto dimmed = accent.interpolatedWith (background, 0.5f);

    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lf);
    slider.setRange (0.0, 1.0);
    slider.setSize (40, 200);

    for (float scale : { 1.0f, 2.0f })
    {
        slider.setValue (0.0, juce::dontSendNotification);
        auto image = paintScaled (slider, scale);
        EXPECT_PIXEL (image, scale, 20, 100, dimmed, "track at value 0");
        EXPECT_PIXEL (image, scale, 20, 13, dimmed, "top of the track");
        EXPECT_PIXEL (image, scale, 20, 10, clear, "above the track");

        slider.setValue (1.0, juce::dontSendNotification);
        image = paintScaled (slider, scale);
        EXPECT_PIXEL (image, scale, 20, 100, accent, "track at value 1");

        // The left bracket stands on column 3 (a 36-pixel box centred in 40), 23 pixels tall.
        const auto [top, count] = findRun (image, scale, accent, 3, 200, false);
        EXPECT_EQ (count, 23) << "scale " << scale;
        EXPECT_PIXEL (image, scale, 8, top, accent, "left bracket arm");
        EXPECT_PIXEL (image, scale, 37, top + 10, accent, "right bracket");
        EXPECT_PIXEL (image, scale, 20, top, background, "gap between the brackets");
        EXPECT_PIXEL (image, scale, 20, top + 20, background, "box fill over the track");
    }

    slider.setLookAndFeel (nullptr);
}

TEST (ControlDrawingTest, ScrollBarTrackAndThumbInTheRowHighlightHue)
{
    VelnorLookAndFeel lf (nullptr);
    const auto hue = juce::Colour (0xffc44e28);
    const auto white = juce::Colours::white;
    juce::ScrollBar bar (true);

    for (bool over : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 10, 100, true);
        {
            juce::Graphics g (image);
            g.fillAll (white);
            lf.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 30, over, false);
        }

        const auto track = white.overlaidWith (hue.withAlpha ((juce::uint8) 0x26));
        const auto thumb = track.overlaidWith (hue.withAlpha ((juce::uint8) (over ? 0xbf : 0x59)));
        EXPECT_PIXEL (image, 1.0f, 5, 80, track, "track" << (over ? " (hover)" : ""));
        EXPECT_PIXEL (image, 1.0f, 5, 35, thumb, "thumb" << (over ? " (hover)" : ""));
        EXPECT_PIXEL (image, 1.0f, 5, 50, track, "below the thumb" << (over ? " (hover)" : ""));
    }
}
