#include "support/MessagePump.h"
#include "support/TestVelnorProcessor.h"

#include "ui/ManagedTimerSource.h"
#include "ui/ParameterEdit.h"
#include "ui/ParameterRadioButton.h"
#include "ui/ParameterToggleButton.h"
#include "ui/VelnorComboBox.h"
#include "ui/VelnorSliderBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// What a host sees of the test processor's parameters, in order: "b:id", "v:id", "e:id".
struct HostLog : juce::AudioProcessorParameter::Listener
{
    explicit HostLog (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    juce::String idOf (int index) const
    {
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String (index);
    }

    void parameterValueChanged (int index, float) override { events.push_back ("v:" + idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override { events.push_back ((starting ? "b:" : "e:") + idOf (index)); }

    juce::AudioProcessor& processor;
    std::vector<juce::String> events;
};

juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, position, now, 1, false);
}

const auto altLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

// A user edit on a fresh widget bound to the test processor's parameters.
struct EditRow
{
    const char* name;
    const char* parameterId;
    std::function<void (TestVelnorProcessor&, ManagedTimerSource&)> edit;
};

void altClickSlider (TestVelnorProcessor& processor, ManagedTimerSource& timers, bool enabled)
{
    VelnorSliderBase slider (processor.gain, &timers, false, nullptr);
    slider.setBounds (0, 0, 40, 300);
    slider.setEnabled (enabled);
    slider.mouseDown (mouseEvent (slider, { 20.0f, 150.0f }, altLeft));
    slider.mouseUp (mouseEvent (slider, { 20.0f, 150.0f }, juce::ModifierKeys()));
}
} // namespace

// Every edit a user makes reaches the host inside one begin/end gesture: no value outside a
// gesture, no gesture left open, so hosts record it as automation.
TEST (GestureRule, EveryUserEditIsOneCompleteGesture)
{
    const EditRow rows[] = {
        { "slider Alt-click", "gain", [] (auto& p, auto& t) { altClickSlider (p, t, true); } },
        { "disabled slider Alt-click", "gain", [] (auto& p, auto& t) { altClickSlider (p, t, false); } },
        { "slider wheel", "gain", [] (auto& p, auto& t)
          {
              VelnorSliderBase slider (p.gain, &t, false, nullptr);
              slider.setBounds (0, 0, 40, 300);
              juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
              slider.mouseWheelMove (mouseEvent (slider, { 20.0f, 150.0f }, juce::ModifierKeys()), wheel);
          } },
        { "slider typed value", "gain", [] (auto& p, auto& t)
          {
              VelnorSliderBase slider (p.gain, &t, false, nullptr);
              slider.setBounds (0, 0, 60, 60);
              slider.mouseDoubleClick (mouseEvent (slider, { 5.0f, 5.0f }, juce::ModifierKeys()));
              auto* editor = slider.valueLabel.getCurrentTextEditor();
              ASSERT_NE (editor, nullptr);
              editor->setText ("-6", false);
              slider.valueLabel.hideEditor (false);
          } },
        { "toggle click", "enabled", [] (auto& p, auto& t)
          {
              ParameterToggleButton toggle (p.enabled, &t);
              toggle.triggerClick();
              pumpMessagesFor (50);
          } },
        { "radio click", "mode", [] (auto& p, auto& t)
          {
              ParameterRadioButton radio (p.mode, 2, &t);
              radio.triggerClick();
              pumpMessagesFor (50);
          } },
        { "combo box pick", "mode", [] (auto& p, auto& t)
          {
              VelnorComboBox box (p.mode, &t);
              box.setSelectedId (2, juce::sendNotificationSync);
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        RedirectedFolders folders;
        TestVelnorProcessor processor;
        ManagedTimerSource timers;
        timers.stopTimer();
        processor.gain->setValue (0.1f);
        HostLog log (processor);

        row.edit (processor, timers);

        const juce::String id (row.parameterId);
        ASSERT_GE (log.events.size(), 3u) << juce::StringArray (log.events.data(), (int) log.events.size()).joinIntoString (" ");
        EXPECT_EQ (log.events.front(), "b:" + id);
        EXPECT_EQ (log.events.back(), "e:" + id);
        for (size_t i = 1; i + 1 < log.events.size(); ++i)
            EXPECT_EQ (log.events[i], "v:" + id) << "event " << i;
    }
}

TEST (GestureRule, AHeldGestureEndsInOrderAndNeverDangles)
{
    RedirectedFolders folders;
    TestVelnorProcessor processor;
    HostLog log (processor);

    {
        ParameterGesture gesture;
        gesture.begin ({ processor.gain, nullptr, processor.mode });
        EXPECT_TRUE (gesture.holds (processor.mode));
        EXPECT_FALSE (gesture.holds (processor.enabled));
        ParameterEdit::write (*processor.gain, 0.5f);

        // A second press without a release first closes what the first opened.
        gesture.begin ({ processor.enabled });
    }   // the owner goes away mid-drag

    const std::vector<juce::String> expected { "b:gain", "b:mode", "v:gain", "e:gain", "e:mode", "b:enabled", "e:enabled" };
    EXPECT_EQ (log.events, expected);
}
