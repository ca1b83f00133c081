#pragma once

#include "pages/main/PageTestSupport.h"

#include "pages/main/OrbiskMainPageContainer.h"

#include <map>
#include <mutex>
#include <vector>

// What the host sees of parameter changes: gesture begins, values and gesture ends, by
// parameter index, in order.
struct HostEventLog : public juce::AudioProcessorListener
{
    struct Event
    {
        char kind;   // 'b' begin, 's' set, 'e' end
        int index;
        float value;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        events.push_back ({ 's', index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        events.push_back ({ 'b', index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        events.push_back ({ 'e', index, 0.0f });
    }

    // The kinds of events for one parameter, sets collapsed: "bse" for one complete gesture.
    std::string kindsFor (int index) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        std::string kinds;
        for (const auto& e : events)
            if (e.index == index && ! (e.kind == 's' && ! kinds.empty() && kinds.back() == 's'))
                kinds.push_back (e.kind);
        return kinds;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        events.clear();
    }

    mutable std::mutex mutex;
    std::vector<Event> events;
};

inline int parameterIndex (juce::AudioProcessor& p, const juce::String& id)
{
    return parameterById (p, id).getParameterIndex();
}

inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                                      juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                             downPosition, now, 1, position != downPosition);
}

// Presses at a point of the page, drags by a distance and releases, delivering each event
// to whichever component the page has under the point, as a window would.
inline juce::Component* dragOnPage (juce::Component& page, juce::Point<int> pagePoint, juce::Point<float> move)
{
    auto* target = page.getComponentAt (pagePoint);
    if (target == nullptr)
        return nullptr;

    const auto down = target->getLocalPoint (&page, pagePoint).toFloat();
    target->mouseDown (mouseEventAt (*target, down, down));
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        target->mouseDrag (mouseEventAt (*target, down + move * (static_cast<float> (i) / steps), down));
    target->mouseUp (mouseEventAt (*target, down + move, down));
    return target;
}

// A main page container on a real processor, sized as the editor's main page at a scale.
class MainPageFixture : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        processor->addListener (&host);
    }

    void TearDown() override
    {
        container.reset();
        processor->removeListener (&host);
    }

    OrbiskMainPageContainer& makeContainer (bool usingOpenGL = false)
    {
        container = std::make_unique<OrbiskMainPageContainer> (*processor, timerSource.get(), usingOpenGL);
        container->setLookAndFeel (lookAndFeel.get());
        const float s = processor->uiscale->get();
        container->setSize (static_cast<int> (1000.0f * s), static_cast<int> (785.0f * s));
        return *container;
    }

    OrbiskMainPage& page() { return container->mainPage; }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            timerSource->timerCallback();
    }

    // Host-style change, then the asynchronous refresh.
    void setAndRefresh (const char* id, float value)
    {
        setPlain (*processor, id, value);
        pumpMessagesFor (5);
        page().handleUpdateNowIfNeeded();
    }

    HostEventLog host;
    std::unique_ptr<OrbiskMainPageContainer> container;
};
