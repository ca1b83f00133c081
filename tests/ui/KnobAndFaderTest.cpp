#include "support/TestVelnorProcessor.h"

#include "ui/LabelKnob.h"
#include "ui/ManagedTimerSource.h"
#include "ui/VelnorContext.h"
#include "ui/VelnorLookAndFeel.h"
#include "ui/VerticalVelnorSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
struct KnobFaderFixture : ::testing::Test
{
    RedirectedFolders folders;   // the processor keeps its folders away from the real ones
    TestVelnorProcessor processor;
    ManagedTimerSource timerSource;
    VelnorContext context;

    void SetUp() override
    {
        timerSource.stopTimer();
        context.timerSource = &timerSource;
        context.uiScale = processor.uiscale;
    }

    void tick() { timerSource.timerCallback(); }
};

bool isRed (juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 80 && c.getBlue() < 80; }

juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downPosition, now, 1, position != downPosition);
}

void useTestColours (juce::Component& c)
{
    c.setColour (juce::Slider::trackColourId, juce::Colours::red);
    c.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    c.setColour (juce::Slider::textBoxTextColourId, juce::Colours::blue);
    c.setColour (juce::Slider::backgroundColourId, juce::Colours::black);
    c.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::green);
}
} // namespace

// Knob 60 x 60, inset 1: track left x 1, right x 58, top y 1; the arc is drawn in red.
TEST_F (KnobFaderFixture, KnobArcRunsFromOriginToValue)
{
    struct Row { const char* name; float origin; float value; bool topLeft, topRight, left, right; };
    const Row rows[] = {
        { "origin 0, value 0", 0.0f, 0.0f, false, false, false, false },
        { "origin 0, value 1", 0.0f, 1.0f, true, true, true, true },
        { "origin 0, value 0.3", 0.0f, 0.3f, false, false, true, false },
        { "origin 0.5, value 0.5", 0.5f, 0.5f, false, false, false, false },
        { "origin 0.5, value 0.9", 0.5f, 0.9f, false, true, false, true },
        { "origin 0.5, value 0.1", 0.5f, 0.1f, true, false, true, false },
    };

    for (const auto& row : rows)
    {
        LabelKnob knob (processor.gain, context, "GAIN");
        useTestColours (knob);
        knob.setBounds (0, 0, 60, 60);
        knob.setArcOrigin (row.origin);
        knob.setValue (row.value, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, 60, 60, true);
        {
            juce::Graphics g (image);
            knob.paint (g);
        }

        // Sampled away from the top centre, where the dot sits at value 0.5.
        EXPECT_EQ (isRed (image.getPixelAt (15, 1)), row.topLeft) << row.name << ": top left";
        EXPECT_EQ (isRed (image.getPixelAt (45, 1)), row.topRight) << row.name << ": top right";
        EXPECT_EQ (isRed (image.getPixelAt (1, 30)), row.left) << row.name << ": left";
        EXPECT_EQ (isRed (image.getPixelAt (58, 30)), row.right) << row.name << ": right";
    }
}

TEST_F (KnobFaderFixture, KnobShowsNameAtRestAndDropsUnitWhenNarrow)
{
    LabelKnob knob (processor.gain, context, "");
    knob.setShortName ("DRIVE");
    EXPECT_EQ (knob.nameLabel.getText(), "DRIVE");
    EXPECT_TRUE (knob.nameLabel.isVisible());
    EXPECT_FALSE (knob.captionLabel.isVisible());

    processor.gain->setValue (processor.gain->convertToNormalised (-6.0f));
    knob.setBounds (0, 0, 80, 80);
    tick();
    EXPECT_TRUE (knob.valueLabel.isVisible());
    EXPECT_TRUE (knob.captionLabel.isVisible());
    EXPECT_EQ (knob.valueLabel.getText(), "-6.00dB");

    knob.setBounds (0, 0, 30, 30);
    EXPECT_EQ (knob.valueLabel.getText(), "-6.00") << "unit dropped when the text does not fit";

    for (int i = 0; i < 12; ++i)
        tick();
    EXPECT_TRUE (knob.nameLabel.isVisible());
    EXPECT_FALSE (knob.captionLabel.isVisible());

    // A new short name changes the name caption only; the value's caption keeps the built name.
    LabelKnob named (processor.gain, context, "GAIN");
    named.setShortName ("DRIVE");
    EXPECT_EQ (named.nameLabel.getText(), "DRIVE");
    EXPECT_EQ (named.getShortName(), "DRIVE");
    EXPECT_EQ (named.captionLabel.getText(), "GAIN");
}

TEST_F (KnobFaderFixture, DragOf250PixelsCoversTheRange)
{
    LabelKnob knob (processor.gain, context, "GAIN");
    VerticalVelnorSlider fader (processor.gain, context);

    struct Row { const char* name; juce::Slider* slider; juce::Point<float> move; float expected; };
    const Row rows[] = {
        { "knob up", &knob, { 0.0f, -50.0f }, 0.2f },
        { "knob right", &knob, { 50.0f, 0.0f }, 0.2f },
        { "knob right and down", &knob, { 50.0f, 50.0f }, 0.0f },
        { "fader up", &fader, { 0.0f, -50.0f }, 0.2f },
        { "fader right", &fader, { 50.0f, 0.0f }, 0.0f },
    };

    for (const auto& row : rows)
    {
        row.slider->setBounds (0, 0, 60, 300);
        processor.gain->setValue (0.5f);
        tick();

        const juce::Point<float> down { 30.0f, 150.0f };
        row.slider->mouseDown (mouseAt (*row.slider, down, down));
        row.slider->mouseDrag (mouseAt (*row.slider, down + row.move, down));
        row.slider->mouseUp (mouseAt (*row.slider, down + row.move, down));
        EXPECT_NEAR (processor.gain->getValue(), 0.5f + row.expected, 1.0e-4f) << row.name;
    }
}

TEST_F (KnobFaderFixture, FaderFitsValueTextToWidth)
{
    VelnorParameterFloat level (juce::ParameterID { "level", 1 }, "Level", -60.0f, 12.0f, 0.0f, "dBu");
    level.setValue (level.convertToNormalised (-12.5f));

    VelnorLookAndFeel lookAndFeel (nullptr);
    VerticalVelnorSlider fader (&level, context);
    fader.setLookAndFeel (&lookAndFeel);

    const std::map<int, juce::String> expectedByM {
        { -1, juce::String::repeatedString (" ", 10) }, { 0, "" }, { 3, "-12" }, { 5, "-12.5" },
        { 9, "-12.50dBu" }, { 12, "-12.50dBu" },
    };
    std::map<int, bool> seen;

    for (int w = 1; w <= 200; ++w)
    {
        fader.setBounds (0, 0, w, 200);
        const auto font = fader.valueLabel.getLookAndFeel().getLabelFont (fader.valueLabel);
        const auto c = static_cast<int> (std::ceil (font.getStringWidthFloat ("O")));
        const auto m = static_cast<int> (std::floor (static_cast<float> (w - 4) / (0.7f * static_cast<float> (c))));
        const auto found = expectedByM.find (m);

        if (found == expectedByM.end())
            continue;

        seen[m] = true;
        EXPECT_EQ (fader.valueLabel.getText(), found->second) << "width " << w << ", m " << m;
    }

    for (const auto& [m, text] : expectedByM)
        EXPECT_TRUE (seen[m]) << "no width gave m = " << m;

    fader.setLookAndFeel (nullptr);
}

TEST_F (KnobFaderFixture, FaderThumbFollowsUiScaleAndFixedWidth)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        processor.uiscale->setValue (processor.uiscale->convertToNormalised (scale));
        VerticalVelnorSlider fader (processor.gain, context);
        useTestColours (fader);
        fader.setValue (1.0, juce::dontSendNotification);
        fader.fixedThumbWidth = 40;
        fader.setBounds (0, 0, 40, 200);

        EXPECT_FLOAT_EQ (fader.getThumbHeight(), 18.0f * scale) << "scale " << scale;
        EXPECT_FLOAT_EQ (fader.getThumbWidth(), 40.0f);

        juce::Image image (juce::Image::ARGB, 40, 200, true);
        {
            juce::Graphics g (image);
            fader.paint (g);
        }

        // At the maximum the thumb's brackets stand in columns 2 and 38, from row 3 to
        // row 18 x scale - 1.
        const int bottom = static_cast<int> (18.0f * scale) - 1;
        EXPECT_TRUE (isRed (image.getPixelAt (2, bottom / 2))) << "scale " << scale << ": left bracket";
        EXPECT_TRUE (isRed (image.getPixelAt (38, bottom / 2))) << "scale " << scale << ": right bracket";
        EXPECT_TRUE (isRed (image.getPixelAt (4, bottom))) << "scale " << scale << ": lower edge";
        EXPECT_FALSE (isRed (image.getPixelAt (2, bottom + 4))) << "scale " << scale << ": below the thumb";
    }
}
