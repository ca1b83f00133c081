#include "tools/headless-host/EditorDragSession.h"

#include "tools/headless-host/DemoSignal.h"
#include "tools/headless-host/XTestPointer.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace orbisk::host
{
namespace
{
// What JUCE's VST3 host turns the plug-in's beginEdit / performEdit / endEdit into. The
// plug-in may also report values from its processing, which here runs on this thread too;
// the lock only keeps the log sound if a plug-in calls from a thread of its own.
class ParameterEventLog final : public juce::AudioProcessorListener
{
public:
    explicit ParameterEventLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ParameterEventLog() override { processor.removeListener (this); }

    void clear()
    {
        const std::scoped_lock lock (mutex);
        events.clear();
    }

    std::map<int, std::vector<ParameterEvent>> take()
    {
        const std::scoped_lock lock (mutex);
        return std::exchange (events, {});
    }

    bool isEmpty()
    {
        const std::scoped_lock lock (mutex);
        return events.empty();
    }

    bool hasEnded (int index)
    {
        const std::scoped_lock lock (mutex);
        const auto found = events.find (index);
        return found != events.end() && ! found->second.empty() && found->second.back().kind == 'e';
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { add (index, 's', value); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override   { add (index, 'b', 0.0f); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override     { add (index, 'e', 0.0f); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    void add (int index, char kind, float value)
    {
        const std::scoped_lock lock (mutex);
        events[index].push_back ({ kind, value });
    }

    juce::AudioProcessor& processor;
    std::mutex mutex;
    std::map<int, std::vector<ParameterEvent>> events;

    JUCE_DECLARE_NON_COPYABLE (ParameterEventLog)
};

juce::String idOf (const juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    return juce::String (parameter.getParameterIndex());
}

// The demo signal from a freshly prepared plug-in, so that echoes of an earlier render
// never reach this one.
juce::AudioBuffer<float> renderFresh (HeadlessHost& host, const juce::AudioBuffer<float>& signal,
                                      const ProcessSetup& setup, juce::String& error)
{
    if (! host.prepare (setup, &error))
        return {};

    return host.render (signal, setup.maxBlockSize);
}

void performDrag (XTestPointer& pointer, juce::Point<int> start, juce::Point<int> offset)
{
    // Arrive first, as a user's pointer would, so the control sees the pointer enter.
    pointer.moveTo (start);
    HeadlessHost::pumpMessages (60);
    pointer.press();
    HeadlessHost::pumpMessages (40);

    // Small steps, each serviced, as a real drag arrives in many motion events.
    const auto distance = juce::jmax (std::abs (offset.x), std::abs (offset.y));
    const auto steps = juce::jlimit (4, 64, distance / 3);

    for (int i = 1; i <= steps; ++i)
    {
        pointer.moveTo (start + juce::Point<int> (offset.x * i / steps, offset.y * i / steps));
        HeadlessHost::pumpMessages (12);
    }

    HeadlessHost::pumpMessages (40);
    pointer.release();
}
} // namespace

bool DragResult::hasCompleteGesture() const
{
    const auto kinds = eventKinds();
    return kinds.length() >= 3 && kinds.startsWithChar ('b') && kinds.endsWithChar ('e')
           && kinds.substring (1, kinds.length() - 1).containsOnly ("s");
}

juce::String DragResult::eventKinds() const
{
    juce::String kinds;

    for (const auto& e : events)
        kinds += juce::String::charToString (static_cast<juce::juce_wchar> (e.kind));

    return kinds;
}

DragSession runEditorDrags (HeadlessHost& host, std::span<const EditorDrag> drags, const DragSessionOptions& options)
{
    DragSession session;
    auto& instance = host.getInstance();

    XTestPointer pointer;

    if (! pointer.isReady())
    {
        session.error = pointer.getError();
        return session;
    }

    if (! instance.hasEditor())
    {
        session.error = "the plug-in has no editor";
        return session;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
    {
        session.error = "the plug-in created no editor";
        return session;
    }

    editor->setTopLeftPosition (60, 60);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    if (! HeadlessHost::pumpMessagesUntil ([&] { return editor->isShowing() && ! editor->getBounds().isEmpty(); }, HeadlessHost::showTimeoutMs))
    {
        session.error = "the editor window never showed";
        return session;
    }

    session.opened = true;
    // The plug-in's own window is mapped into ours and painted within this time.
    HeadlessHost::pumpMessages (options.settleMs);

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto toScreen = [&] (juce::Point<int> viewPoint)
    {
        return displays.logicalToPhysical (editor->localPointToGlobal (viewPoint));
    };
    session.viewBounds = { toScreen ({}), toScreen ({ editor->getWidth(), editor->getHeight() }) };

    ProcessSetup setup;
    setup.sampleRate = options.sampleRate;
    const auto signal = makeDemoSignal (setup.sampleRate, 2, options.renderSeconds);
    ParameterEventLog log (instance);

    // The first render after loading differs from later ones at the same settings; it
    // would pass for a change made by the first drag.
    {
        juce::String error;
        renderFresh (host, signal, setup, error);
    }

    for (const auto& drag : drags)
    {
        auto& result = session.drags.emplace_back();
        result.drag = drag;

        auto* parameter = host.findParameter (drag.parameter);

        if (parameter == nullptr)
        {
            result.error = "no parameter \"" + drag.parameter + "\"";
            continue;
        }

        if (! editor->getLocalBounds().contains (drag.start))
        {
            result.error = "the start point lies outside the editor";
            continue;
        }

        juce::String error;
        const auto before = renderFresh (host, signal, setup, error);
        const auto repeat = renderFresh (host, signal, setup, error);

        if (error.isNotEmpty())
        {
            result.error = error;
            continue;
        }

        result.valueBefore = parameter->getValue();
        result.textBefore = parameter->getText (result.valueBefore, 256);

        // The renders above may have reported values; only the drag's events count.
        HeadlessHost::pumpMessages (20);
        log.clear();

        const auto index = parameter->getParameterIndex();
        // On a loaded machine the plug-in's window can be mapped before it takes pointer
        // input. A drag that reached nothing changed nothing, so it is simply made again.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (attempt > 0)
                HeadlessHost::pumpMessages (500);

            performDrag (pointer, toScreen (drag.start), drag.offset);
            HeadlessHost::pumpMessagesUntil ([&] { return log.hasEnded (index); }, 1000);
            HeadlessHost::pumpMessages (40);

            if (! log.isEmpty())
                break;
        }

        for (auto& [otherIndex, events] : log.take())
        {
            if (otherIndex == index)
                result.events = std::move (events);
            else if (auto* other = instance.getParameters()[otherIndex])
                result.otherParameters.add (idOf (*other));
        }

        result.valueAfter = parameter->getValue();
        result.textAfter = parameter->getText (result.valueAfter, 256);

        const auto after = renderFresh (host, signal, setup, error);

        if (error.isNotEmpty())
        {
            result.error = error;
            continue;
        }

        result.levelsBefore = measureLevels (before);
        result.levelsAfter = measureLevels (after);
        result.difference = maxDifference (before, after);
        result.repeatDifference = maxDifference (before, repeat);
    }

    host.release();
    HeadlessHost::pumpMessages (options.holdMs);

    // Deleting the editor detaches and releases the plug-in's view.
    editor.reset();
    HeadlessHost::pumpMessages (20);
    return session;
}
} // namespace orbisk::host
