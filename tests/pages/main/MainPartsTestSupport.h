#pragma once

#include "processor/OrbiskTestSupport.h"
#include "ui/WidgetTestSupport.h"

#include "pages/main/OrbiskLookAndFeel.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "processor/VelnorParameterOrderedListFloat.h"
#include "ui/ManagedTimerSource.h"
#include "ui/VelnorContext.h"

#include <string>
#include <vector>

// Everything a host sees of the parameters, in order: gesture begins and ends and value
// changes, each with the parameter's id.
struct HostLog : juce::AudioProcessorParameter::Listener
{
    struct Event
    {
        std::string id;
        char kind;   // 'b' begin, 'e' end, 'v' value
        float value;
    };

    explicit HostLog (OrbiskProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float v) override { events.push_back ({ idOf (index), 'v', v }); }
    void parameterGestureChanged (int index, bool starting) override { events.push_back ({ idOf (index), starting ? 'b' : 'e', 0.0f }); }

    std::string idOf (int index) const
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return ranged->getParameterID().toStdString();
        return "?";
    }

    // "b:id" / "e:id" for every gesture event, in order.
    std::vector<std::string> gestures() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind != 'v')
                out.push_back (std::string (1, e.kind) + ":" + e.id);
        return out;
    }

    bool anyNonFinite() const
    {
        for (const auto& e : events)
            if (e.kind == 'v' && ! std::isfinite (e.value))
                return true;
        return false;
    }

    void clear() { events.clear(); }

    OrbiskProcessor& processor;
    std::vector<Event> events;
};

template <typename T>
T* parameterAs (OrbiskProcessor& p, const char* id)
{
    auto* parameter = dynamic_cast<T*> (&parameterById (p, id));
    EXPECT_NE (parameter, nullptr) << id;
    return parameter;
}

// A real processor with its folders redirected, a timer source and a look and feel.
class MainPartsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<OrbiskProcessor>();
        uiScale = parameterAs<VelnorParameterFloat> (*processor, "uiscale");
        lookAndFeel = std::make_unique<OrbiskLookAndFeel> (uiScale);
        context.processor = processor.get();
        context.timerSource = &timerSource;
        context.uiScale = uiScale;
    }

    void TearDown() override
    {
        pumpMessagesFor (10);
        lookAndFeel.reset();
        processor.reset();
        pumpMessagesFor (10);
    }

    VelnorParameterFloat* floatParameter (const char* id) { return parameterAs<VelnorParameterFloat> (*processor, id); }
    VelnorParameterChoice* choiceParameter (const char* id) { return parameterAs<VelnorParameterChoice> (*processor, id); }
    VelnorParameterOrderedListFloat* orderedParameter (const char* id) { return parameterAs<VelnorParameterOrderedListFloat> (*processor, id); }

    void set (const char* id, float plainValue) { setPlain (*processor, id, plainValue); }

    RedirectedFolders folders;
    std::unique_ptr<OrbiskProcessor> processor;
    ManagedTimerSource timerSource;
    VelnorParameterFloat* uiScale = nullptr;
    std::unique_ptr<OrbiskLookAndFeel> lookAndFeel;
    VelnorContext context;
};

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, p, now, 1, false);
}

// A press, moves through the given points, and a release at the last one.
inline void dragThrough (juce::Component& c, std::initializer_list<juce::Point<float>> points, juce::ModifierKeys mods = {})
{
    const auto* first = points.begin();
    const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (mouseAt (c, *first, down));
    for (const auto& p : points)
        c.mouseDrag (mouseAt (c, p, down));
    c.mouseUp (mouseAt (c, *(points.end() - 1), mods));
}
