#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "processor/VelnorParameterOrderedListFloat.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
juce::ParameterID pid (const char* id) { return { id, 1 }; }

// Records what the host would see of one parameter.
struct RecordingListener final : juce::AudioProcessorParameter::Listener
{
    struct Event { bool gesture; bool starting; float value; };

    void parameterValueChanged (int, float newValue) override { events.push_back ({ false, false, newValue }); }
    void parameterGestureChanged (int, bool starting) override { events.push_back ({ true, starting, 0.0f }); }

    int valueChanges() const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.gesture ? 0 : 1;
        return n;
    }

    std::vector<Event> events;
};

} // namespace

//==============================================================================
TEST (VelnorParameterFloat, SkewedConversionsRoundTripAndMatchTheFramework)
{
    struct Row { const char* name; float min, max, skew; bool symmetric; };
    const Row rows[] = {
        { "linear level", -24.0f, 24.0f, 1.0f, false },
        { "frequency 0.25", 20.0f, 20000.0f, 0.25f, false },
        { "feedback 0.5", 0.0f, 200.0f, 0.5f, false },
        { "dry 2.5", -100.0f, 0.0f, 2.5f, false },
        { "spread symmetric 0.35", -100.0f, 100.0f, 0.35f, true },
        { "transient symmetric 0.6", -200.0f, 200.0f, 0.6f, true },
    };

    for (const auto& row : rows)
    {
        VelnorParameterFloat p (pid ("p"), "P", row.min, row.max, row.min, "", row.skew, row.symmetric);
        const float span = row.max - row.min;

        for (int i = 0; i <= 100; ++i)
        {
            const float n = (float) i / 100.0f;
            const float plain = p.convertFromNormalised (n);
            SCOPED_TRACE (juce::String (row.name) + " at normalised " + juce::String (n));

            EXPECT_NEAR (p.convertToNormalised (plain), n, 2e-5f);
            // The host side (the framework's range, used by the parameter state) agrees.
            EXPECT_NEAR (p.convertFrom0to1 (n), plain, span * 1e-5f);
            EXPECT_GE (plain, row.min);
            EXPECT_LE (plain, row.max);

            p.setValue (n);
            EXPECT_FLOAT_EQ (p.get(), plain);
        }

        // The legacy range stays linear whatever the skew.
        EXPECT_NEAR (p.getLegacyRange().convertFrom0to1 (0.5f), row.min + 0.5f * span, span * 1e-6f) << row.name;
    }
}

TEST (VelnorParameterFloat, SkewShapesAndClamps)
{
    VelnorParameterFloat freq (pid ("f"), "F", 20.0f, 20000.0f, 20.0f, "Hz", 0.25f);
    EXPECT_NEAR (freq.convertFromNormalised (0.5f), 20.0f + 19980.0f * 0.0625f, 0.01f);
    EXPECT_NEAR (freq.convertToNormalised (1268.75f), 0.5f, 1e-6f);

    VelnorParameterFloat spread (pid ("s"), "S", -100.0f, 100.0f, 0.0f, "%", 0.35f, true);
    EXPECT_NEAR (spread.convertFromNormalised (0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR (spread.convertToNormalised (0.0f), 0.5f, 1e-6f);
    for (float n : { 0.1f, 0.3f, 0.45f })
        EXPECT_NEAR (spread.convertFromNormalised (n), -spread.convertFromNormalised (1.0f - n), 1e-3f) << n;

    // Out of range and NaN never escape the range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (freq.convertFromNormalised (-1.0f), 20.0f);
    EXPECT_EQ (freq.convertFromNormalised (2.0f), 20000.0f);
    EXPECT_EQ (freq.convertFromNormalised (nan), 20.0f);
    EXPECT_EQ (freq.convertToNormalised (5.0f), 0.0f);
    EXPECT_EQ (freq.convertToNormalised (1e9f), 1.0f);
    EXPECT_EQ (freq.convertToNormalised (nan), 0.0f);

    // Defaults are kept as given, normalised on request.
    VelnorParameterFloat width (pid ("w"), "W", 0.0f, 100.0f, 100.0f, "%");
    EXPECT_EQ (width.get(), 100.0f);
    EXPECT_EQ (width.getDefaultValue(), 1.0f);
    width.setDefaultValue (0.25f);
    EXPECT_EQ (width.getDefaultPlainValue(), 25.0f);
    EXPECT_EQ (width.getNumSteps(), std::numeric_limits<int>::max());
    EXPECT_FALSE (width.isDiscrete());
}

TEST (VelnorParameterFloat, DisplayTextDecimalsLengthAndLabel)
{
    VelnorParameterFloat time (pid ("t"), "Time", 10.0f, 1000.0f, 250.0f, "mS");
    const float n = time.getValue();

    struct Row { const char* name; int length; int decimals; bool label; const char* expected; };
    const Row rows[] = {
        { "two decimals, whole", 1024, 2, false, "250.00" },
        { "no decimals", 1024, 0, false, "250" },
        { "one decimal with label", 1024, 1, true, "250.0mS" },
        { "label alone", 1024, -1, false, "mS" },
        { "label alone ignores length", 1, -1, true, "mS" },
        { "cut before the label", 3, 2, true, "250mS" },
        { "length zero keeps all", 0, 3, false, "250.000" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (time.getDisplayText (n, row.length, row.decimals, row.label), juce::String (row.expected)) << row.name;

    EXPECT_EQ (time.getText (n, 0), "250.00");
    EXPECT_EQ (time.getText (n, 3), "250");

    // Rounded half up, also below zero.
    VelnorParameterFloat level (pid ("l"), "Level", -24.0f, 24.0f, 0.0f, "dB");
    struct Value { float plain; int decimals; const char* expected; };
    const Value values[] = {
        { 2.5f, 0, "3" }, { -2.5f, 0, "-2" }, { -0.4f, 0, "0" }, { 1.234f, 2, "1.23" },
        { -12.0f, 1, "-12.0" }, { 23.999f, 2, "24.00" }, { -0.001f, 2, "0.00" },
    };
    for (const auto& v : values)
        EXPECT_EQ (level.getDisplayText (level.convertToNormalised (v.plain), 1024, v.decimals, false),
                   juce::String (v.expected)) << v.plain << " with " << v.decimals;

    VelnorParameterFloat freq (pid ("f"), "F", 20.0f, 20000.0f, 20.0f, "Hz", 0.25f);
    EXPECT_EQ (freq.getDisplayText (0.0f, 1024, 2, true), "20.00Hz");
}

TEST (VelnorParameterFloat, TextParsingClampsAndKeepsValueOnGarbage)
{
    VelnorParameterFloat freq (pid ("f"), "F", 20.0f, 20000.0f, 20.0f, "Hz", 0.25f);
    freq.setValue (freq.convertToNormalised (1000.0f));
    const float current = freq.getValue();

    struct Row { const char* text; float expected; };
    const Row rows[] = {
        { "440 Hz", freq.convertToNormalised (440.0f) },
        { "  1e3", freq.convertToNormalised (1000.0f) },
        { "+.5e4Hz", freq.convertToNormalised (5000.0f) },
        { "-5", 0.0f },
        { "99999", 1.0f },
        { "1e999", 1.0f },
        { "-1e999", 0.0f },
        { "abc", current },
        { "", current },
        { "nan", current },
        { "-nan", current },
        { "inf", current },
        { "Hz 440", current },
        { "-", current },
        { ".", current },
    };

    for (const auto& row : rows)
    {
        const float n = freq.getValueForText (row.text);
        EXPECT_FALSE (std::isnan (n)) << row.text;
        EXPECT_NEAR (n, row.expected, 1e-6f) << "'" << row.text << "'";
    }

    EXPECT_FALSE (VelnorParameterFloat::valueFromText ("x12").has_value());
    EXPECT_EQ (VelnorParameterFloat::valueFromText ("-12.5dB").value_or (0.0f), -12.5f);
}

TEST (VelnorParameterFloat, PlainSetNotifiesOnlyOnChange)
{
    VelnorParameterFloat level (pid ("l"), "Level", -24.0f, 24.0f, 0.0f, "dB");
    RecordingListener listener;
    level.addListener (&listener);

    level.setPlainValueNotifyingHost (0.0f);
    level.setPlainValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (listener.valueChanges(), 0);

    level.setPlainValueNotifyingHost (12.0f);
    ASSERT_EQ (listener.valueChanges(), 1);
    EXPECT_FLOAT_EQ (listener.events.back().value, 0.75f);
    EXPECT_FLOAT_EQ (level.get(), 12.0f);

    level.setPlainValueNotifyingHost (100.0f);
    EXPECT_FLOAT_EQ (level.get(), 24.0f);
    level.removeListener (&listener);
}

//==============================================================================
TEST (VelnorParameterBool, ValuesTextAndParsing)
{
    VelnorParameterBool sw (pid ("b"), "Switch", true);
    EXPECT_EQ (sw.getValue(), 1.0f);
    EXPECT_EQ (sw.getDefaultValue(), 1.0f);
    EXPECT_EQ (sw.getNumSteps(), 2);
    EXPECT_TRUE (sw.isBoolean());

    sw.setValue (0.7f);
    EXPECT_EQ (sw.getValue(), 0.7f);
    EXPECT_TRUE (sw.get());
    sw.setValue (0.49f);
    EXPECT_FALSE (sw.get());
    sw.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (sw.getValue(), 0.0f);

    EXPECT_EQ (sw.getText (0.5f, 0), "On");
    EXPECT_EQ (sw.getText (0.49f, 1), "Off");

    struct Row { const char* text; int expected; }; // -1: keeps the current value
    const Row rows[] = {
        { "YES", 1 }, { "True", 1 }, { "on", 1 }, { "2", 1 }, { "-1", 1 }, { "+3", 1 }, { " 7 apples", 1 },
        { "Off", 0 }, { "NO", 0 }, { "false", 0 }, { "0", 0 }, { "-0", 0 },
        { "maybe", -1 }, { " on", -1 }, { "", -1 }, { "yes!", -1 },
    };

    for (float current : { 0.0f, 1.0f })
    {
        sw.setValue (current);
        for (const auto& row : rows)
        {
            const float expected = row.expected < 0 ? current : (float) row.expected;
            EXPECT_EQ (sw.getValueForText (row.text), expected) << "'" << row.text << "' from " << current;
        }
    }
}

//==============================================================================
TEST (VelnorParameterChoice, IndexTextAndParsing)
{
    VelnorParameterChoice mode (pid ("c"), "Mode", { "NOTES", "STEPS", "MILLISECONDS" }, 0);
    EXPECT_EQ (mode.getNumSteps(), 3);
    EXPECT_EQ (mode.getDefaultValue(), 0.0f);

    struct SetRow { float normalised; int index; };
    const SetRow sets[] = { { 0.5f, 1 }, { 0.74f, 1 }, { 0.76f, 2 }, { 0.25f, 0 }, { 0.75f, 2 },
                            { -3.0f, 0 }, { 7.0f, 2 }, { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& row : sets)
    {
        mode.setValue (row.normalised);
        EXPECT_EQ (mode.getIndex(), row.index) << row.normalised;
        EXPECT_EQ (mode.getValue(), (float) row.index * 0.5f) << row.normalised;
    }

    EXPECT_EQ (mode.getText (0.5f, 0), "STEPS");
    EXPECT_EQ (mode.getText (0.9f, 2), "MILLISECONDS");
    EXPECT_EQ (mode.textFromIndex (3, 0), "");
    EXPECT_EQ (mode.textFromIndex (-1, 0), "");

    mode.setValue (1.0f);
    struct TextRow { const char* text; float expected; };
    const TextRow texts[] = { { "STEPS", 0.5f }, { "NOTES", 0.0f }, { "MILLISECONDS", 1.0f },
                              { "steps", 1.0f }, { "STEPS ", 1.0f }, { "", 1.0f } };
    for (const auto& row : texts)
        EXPECT_EQ (mode.getValueForText (row.text), row.expected) << "'" << row.text << "'";

    VelnorParameterChoice scheme (pid ("colorscheme"), "Color Scheme", { "VELNOR", "MODERN", "BRAVOLT" }, 1);
    EXPECT_EQ (scheme.getCurrentValueAsText(), "MODERN");
    EXPECT_EQ (scheme.getDefaultValue(), 0.5f);
}

//==============================================================================
TEST (VelnorParameter, NameSuffixAndGesture)
{
    VelnorParameterFloat time (pid ("t"), "First Echo Time L", 10.0f, 1000.0f, 250.0f, "mS");
    EXPECT_EQ (time.getName (0), "");
    EXPECT_EQ (time.getName (4), "Firs");
    EXPECT_EQ (time.getName (100), "First Echo Time L");
    EXPECT_EQ (time.getLabel(), "mS");
    EXPECT_EQ (time.getParameterID(), "t");

    EXPECT_EQ (time.getMidiControllerSuffix(), "");
    time.midiController = 7;
    EXPECT_EQ (time.getMidiControllerSuffix(), " [CC# 7]");
    time.learning = true;
    EXPECT_EQ (time.getMidiControllerSuffix(), " [CC# 7]*");
    EXPECT_EQ (time.highlightColour.getARGB(), 0x00ffffffu);

    // A concrete framework processor, so the gesture has a host to report to.
    juce::AudioProcessorGraph host;
    auto* level = new VelnorParameterFloat (pid ("l"), "Level", -24.0f, 24.0f, 0.0f, "dB");
    host.addParameter (level);
    RecordingListener listener;
    level->addListener (&listener);

    level->setValueWithGesture (0.75f);
    ASSERT_EQ (listener.events.size(), 3u);
    EXPECT_TRUE (listener.events[0].gesture && listener.events[0].starting);
    EXPECT_FALSE (listener.events[1].gesture);
    EXPECT_EQ (listener.events[1].value, 0.75f);
    EXPECT_TRUE (listener.events[2].gesture && ! listener.events[2].starting);
    EXPECT_EQ (level->get(), 12.0f);
    level->removeListener (&listener);
}

//==============================================================================
TEST (VelnorParameterOrderedListFloat, PushKeepsOrderInBothDirections)
{
    VelnorParameterOrderedListFloat hp (pid ("hp"), "HP", 20.0f, 20000.0f, 20.0f, "Hz", 0.25f, nullptr);
    VelnorParameterOrderedListFloat lp (pid ("lp"), "LP", 20.0f, 20000.0f, 20000.0f, "Hz", 0.25f, &hp);
    EXPECT_EQ (hp.getNext(), &lp);
    EXPECT_EQ (lp.getPrevious(), &hp);
    EXPECT_TRUE (hp.isMetaParameter());

    hp.setPlainValueNotifyingHost (1000.0f);
    lp.setPlainValueNotifyingHost (5000.0f);

    RecordingListener hpListener, lpListener;
    hp.addListener (&hpListener);
    lp.addListener (&lpListener);

    // Low-pass below the high-pass drags the high-pass down with a host notification.
    lp.setValue (lp.convertToNormalised (500.0f));
    EXPECT_NEAR (lp.get(), 500.0f, 0.01f);
    EXPECT_EQ (hp.get(), lp.get());
    ASSERT_EQ (hpListener.valueChanges(), 1);
    EXPECT_FLOAT_EQ (hpListener.events.back().value, hp.getValue());
    EXPECT_EQ (lpListener.valueChanges(), 0); // the caller notifies for the parameter it set

    // High-pass above the low-pass pushes the low-pass up.
    hp.setValue (hp.convertToNormalised (8000.0f));
    EXPECT_NEAR (hp.get(), 8000.0f, 0.1f);
    EXPECT_EQ (lp.get(), hp.get());
    EXPECT_EQ (lpListener.valueChanges(), 1);
    EXPECT_EQ (hpListener.valueChanges(), 1);

    // Equal values are in order; nothing moves.
    lp.setValue (lp.convertToNormalised (hp.get()));
    hp.setValue (hp.getValue());
    EXPECT_EQ (hpListener.valueChanges(), 1);
    EXPECT_EQ (lpListener.valueChanges(), 1);
    EXPECT_FALSE (hp.isHostNotificationPending());

    hp.removeListener (&hpListener);
    lp.removeListener (&lpListener);
}

TEST (VelnorParameterOrderedListFloat, PushTravelsAlongTheListAndUnlinksOnDestruction)
{
    VelnorParameterOrderedListFloat first (pid ("1"), "1", 0.0f, 100.0f, 10.0f, "", 1.0f, nullptr);
    auto second = std::make_unique<VelnorParameterOrderedListFloat> (pid ("2"), "2", 0.0f, 100.0f, 50.0f, "", 1.0f, &first);
    VelnorParameterOrderedListFloat third (pid ("3"), "3", 0.0f, 100.0f, 90.0f, "", 1.0f, second.get());

    third.setValue (0.05f);
    EXPECT_EQ (second->get(), 5.0f);
    EXPECT_EQ (first.get(), 5.0f);

    first.setValue (0.95f);
    EXPECT_EQ (second->get(), 95.0f);
    EXPECT_EQ (third.get(), 95.0f);

    second.reset();
    EXPECT_EQ (first.getNext(), &third);
    EXPECT_EQ (third.getPrevious(), &first);

    third.setValue (0.2f);
    EXPECT_EQ (first.get(), 20.0f);
}

TEST (VelnorParameterOrderedListFloat, AudioThreadPushDefersHostNotificationWithoutAllocating)
{
    VelnorParameterOrderedListFloat hp (pid ("hp"), "HP", 20.0f, 20000.0f, 1000.0f, "Hz", 0.25f, nullptr);
    VelnorParameterOrderedListFloat lp (pid ("lp"), "LP", 20.0f, 20000.0f, 5000.0f, "Hz", 0.25f, &hp);
    RecordingListener hpListener;
    hp.addListener (&hpListener);

    const float target = lp.convertToNormalised (300.0f);
    int violations = -1;
    std::thread audio ([&] {
        NoAllocationScope scope;
        for (int i = 0; i < 100; ++i)
        {
            lp.setValue (target);
            hp.setValue (hp.convertToNormalised (2000.0f + (float) i));
        }
        lp.setValue (target);
        violations = scope.violations();
    });
    audio.join();

    EXPECT_EQ (violations, 0);
    EXPECT_EQ (hp.get(), lp.get());
    EXPECT_NEAR (hp.get(), 300.0f, 0.01f);
    EXPECT_EQ (hpListener.valueChanges(), 0);
    EXPECT_TRUE (hp.isHostNotificationPending());
    EXPECT_TRUE (lp.isHostNotificationPending());

    hp.deliverPendingHostNotification();
    ASSERT_EQ (hpListener.valueChanges(), 1);
    EXPECT_FLOAT_EQ (hpListener.events.back().value, hp.getValue());
    hp.deliverPendingHostNotification();
    EXPECT_EQ (hpListener.valueChanges(), 1);
    EXPECT_FALSE (hp.isHostNotificationPending());

    hp.removeListener (&hpListener);
}
