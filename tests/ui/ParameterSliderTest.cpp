#include "support/TestVelnorProcessor.h"

#include "ui/ManagedTimerSource.h"
#include "ui/VelnorSliderBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Records what a host would see of one parameter, in order.
struct HostLog : juce::AudioProcessorParameter::Listener
{
    std::vector<juce::String> events;

    void parameterValueChanged (int, float newValue) override { events.push_back ("value " + juce::String (newValue, 3)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }
};

juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                                 juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, downPosition, now, clicks, position != downPosition);
}

// Double-clicks the slider; the value caption's editor, or null.
juce::TextEditor* openValueEditor (VelnorSliderBase& slider)
{
    slider.setBounds (0, 0, 60, 60);
    slider.mouseDoubleClick (makeMouseEvent (slider, { 5.0f, 5.0f }, { 5.0f, 5.0f }, juce::ModifierKeys(), 2));
    return slider.valueLabel.getCurrentTextEditor();
}

struct SliderFixture : ::testing::Test
{
    RedirectedFolders folders;   // the processor keeps its folders away from the real ones
    TestVelnorProcessor processor;
    ManagedTimerSource timerSource;   // ticks are driven by hand, never by the message loop
    HostLog log;

    void SetUp() override
    {
        timerSource.stopTimer();
        processor.gain->addListener (&log);
    }

    void TearDown() override { processor.gain->removeListener (&log); }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            timerSource.timerCallback();
    }
};
}

TEST_F (SliderFixture, FollowsParameterOnTimerTickWithoutNotifyingIt)
{
    VelnorSliderBase slider (processor.gain, &timerSource, false, nullptr);
    EXPECT_FLOAT_EQ ((float) slider.getValue(), processor.gain->getValue());

    processor.gain->setValue (0.25f);
    EXPECT_NE ((float) slider.getValue(), 0.25f) << "follows by polling, not by listening";

    tick();
    EXPECT_FLOAT_EQ ((float) slider.getValue(), 0.25f);
    EXPECT_EQ (slider.valueLabel.getText(), processor.gain->getDisplayText (0.25f, 1024, 2, true));
    EXPECT_TRUE (log.events.empty()) << "polling must not write the parameter back";
}

TEST_F (SliderFixture, DragWritesParameterInsideOneGesture)
{
    VelnorSliderBase slider (processor.gain, &timerSource, false, nullptr);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setBounds (0, 0, 40, 300);
    processor.gain->setValue (0.5f);
    tick();

    const juce::Point<float> down { 20.0f, 150.0f };
    slider.mouseDown (makeMouseEvent (slider, down, down, juce::ModifierKeys::leftButtonModifier));
    for (float dy : { 25.0f, 50.0f })   // 250 px cover the full range: 50 px up is +0.2
        slider.mouseDrag (makeMouseEvent (slider, down.translated (0.0f, -dy), down, juce::ModifierKeys::leftButtonModifier));
    slider.mouseUp (makeMouseEvent (slider, down.translated (0.0f, -50.0f), down, juce::ModifierKeys()));

    EXPECT_NEAR (processor.gain->getValue(), 0.7f, 1.0e-4f);
    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events.front(), "begin");
    EXPECT_EQ (log.events.back(), "end");
    for (size_t i = 1; i + 1 < log.events.size(); ++i)
        EXPECT_TRUE (log.events[i].startsWith ("value")) << "event " << i << ": " << log.events[i];
}

TEST_F (SliderFixture, AltClickResetsInsideAGestureEvenWhenDisabled)
{
    for (const bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        VelnorSliderBase slider (processor.gain, &timerSource, false, nullptr);
        slider.setBounds (0, 0, 40, 300);
        slider.setEnabled (enabled);
        processor.gain->setValue (0.1f);
        tick();
        log.events.clear();

        const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        const juce::Point<float> down { 20.0f, 150.0f };
        slider.mouseDown (makeMouseEvent (slider, down, down, alt));
        slider.mouseDrag (makeMouseEvent (slider, down.translated (0.0f, -80.0f), down, alt));
        slider.mouseUp (makeMouseEvent (slider, down.translated (0.0f, -80.0f), down, juce::ModifierKeys()));

        const auto def = processor.gain->getDefaultValue();
        EXPECT_FLOAT_EQ (processor.gain->getValue(), def);
        const auto valueText = "value " + juce::String (def, 3);
        // Enabled: the press opens the drag's gesture and the reset lands inside it (again on
        // the Alt-drag); disabled: the reset is a gesture of its own and the drag adds nothing.
        const std::vector<juce::String> expected = enabled
            ? std::vector<juce::String> { "begin", valueText, valueText, "end" }
            : std::vector<juce::String> { "begin", valueText, "end" };
        EXPECT_EQ (log.events, expected);
    }
}

TEST_F (SliderFixture, TypedValueIsAppliedInItsOwnGestureAndShownFormatted)
{
    VelnorSliderBase slider (processor.gain, &timerSource, false, nullptr);
    auto* editor = openValueEditor (slider);
    ASSERT_NE (editor, nullptr);

    editor->setText ("-6", false);
    slider.valueLabel.hideEditor (false);

    EXPECT_NEAR (processor.gain->get(), -6.0f, 1.0e-3f);
    EXPECT_EQ (slider.valueLabel.getText(), processor.gain->getDisplayText (processor.gain->getValue(), 1024, 2, true));
    EXPECT_TRUE (slider.valueLabel.getText().startsWith ("-6.00")) << slider.valueLabel.getText();
    ASSERT_EQ (log.events.size(), 3u);
    EXPECT_EQ (log.events[0], "begin");
    EXPECT_TRUE (log.events[1].startsWith ("value"));
    EXPECT_EQ (log.events[2], "end");
}

TEST_F (SliderFixture, NameReturnsOnEleventhIdleTickAndOutsideChangeShowsValue)
{
    VelnorSliderBase slider (processor.gain, &timerSource, true, nullptr);
    EXPECT_TRUE (slider.nameLabel.isVisible());
    EXPECT_FALSE (slider.valueLabel.isVisible());
    EXPECT_EQ (slider.nameLabel.getText(), "Gain");

    slider.mouseEnter (makeMouseEvent (slider, {}, {}, juce::ModifierKeys()));
    EXPECT_TRUE (slider.valueLabel.isVisible());
    EXPECT_FALSE (slider.nameLabel.isVisible());

    tick (10);
    EXPECT_TRUE (slider.valueLabel.isVisible()) << "still the value after 10 idle ticks";
    tick();
    EXPECT_TRUE (slider.nameLabel.isVisible());
    EXPECT_FALSE (slider.valueLabel.isVisible());

    processor.gain->setValue (0.9f);   // automation
    tick();
    EXPECT_TRUE (slider.valueLabel.isVisible());
    EXPECT_EQ (slider.getIdleTicks(), 0);

    VelnorSliderBase plain (processor.gain, &timerSource, false, nullptr);
    tick (30);
    EXPECT_TRUE (plain.valueLabel.isVisible());
    EXPECT_FALSE (plain.nameLabel.isVisible());
}

TEST_F (SliderFixture, IdleNameReturnClosesOpenEditorAndAppliesTypedText)
{
    VelnorSliderBase slider (processor.gain, &timerSource, true, nullptr);
    auto* editor = openValueEditor (slider);
    ASSERT_NE (editor, nullptr);
    editor->setText ("-12", false);

    tick (10);
    EXPECT_TRUE (slider.valueLabel.isBeingEdited());
    tick();
    EXPECT_FALSE (slider.valueLabel.isBeingEdited());
    EXPECT_TRUE (slider.nameLabel.isVisible());
    EXPECT_NEAR (processor.gain->get(), -12.0f, 1.0e-3f);
    // The typed text is a user edit like any other: one complete gesture.
    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events.front(), "begin");
    EXPECT_EQ (log.events.back(), "end");
    EXPECT_EQ (std::count (log.events.begin(), log.events.end(), juce::String ("begin")), 1);
}
