#include "ui/ManagedTimer.h"
#include "ui/ManagedTimerSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace juce
{
// JUCE's single-message dispatch on Linux; modal loops are disabled in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

struct CountingTimer : ManagedTimer
{
    explicit CountingTimer (ManagedTimerSource* timerSource, std::function<void()> onTick = {})
        : ManagedTimer (timerSource), action (std::move (onTick)) {}

    void managedTimerCallback() override
    {
        ++calls;
        if (action)
            action();
    }

    int calls = 0;
    std::function<void()> action;
};

// A source that only ticks when the test says so.
struct ManualSource : ManagedTimerSource
{
    ManualSource() { stopTimer(); }
};
} // namespace

TEST (ManagedTimerTest, EveryTimerIsCalledOncePerTick)
{
    ManualSource source;
    std::vector<std::unique_ptr<CountingTimer>> timers;
    for (int i = 0; i < 40; ++i)
        timers.push_back (std::make_unique<CountingTimer> (&source));

    for (int tick = 0; tick < 5; ++tick)
        source.timerCallback();

    for (size_t i = 0; i < timers.size(); ++i)
        EXPECT_EQ (timers[i]->calls, 5) << "timer " << i;

    CountingTimer unregistered (nullptr);
    source.timerCallback();
    EXPECT_EQ (unregistered.calls, 0);
    EXPECT_EQ (unregistered.getTimerSource(), nullptr);
}

TEST (ManagedTimerTest, SourceTicksAtItsIntervalOnTheMessageLoop)
{
    auto source = std::make_unique<ManagedTimerSource> (20);
    CountingTimer a (source.get()), b (source.get());

    pumpMessagesFor (400);

    // About 20 ticks; wide bounds, as a loaded machine delays timers.
    EXPECT_GE (a.calls, 5);
    EXPECT_LE (a.calls, 25);
    EXPECT_EQ (a.calls, b.calls);

    source.reset();
    EXPECT_EQ (a.getTimerSource(), nullptr);
    const auto callsAtDestruction = a.calls;
    pumpMessagesFor (100);
    EXPECT_EQ (a.calls, callsAtDestruction) << "ticked after the source was destroyed";
}

TEST (ManagedTimerTest, TimerDestroyedBetweenTicksIsNotCalled)
{
    ManualSource source;
    CountingTimer kept (&source);
    auto dropped = std::make_unique<CountingTimer> (&source);

    source.timerCallback();
    dropped.reset();
    source.timerCallback();

    EXPECT_EQ (kept.calls, 2);
    EXPECT_EQ (source.getNumTimers(), 1);
}

TEST (ManagedTimerTest, TimersDestroyedDuringATickAreNeverCalledAgain)
{
    ManualSource source;
    std::vector<std::unique_ptr<CountingTimer>> timers;
    int totalCalls = 0;

    // Whichever timer runs first destroys all the others, then itself.
    for (int i = 0; i < 16; ++i)
        timers.push_back (std::make_unique<CountingTimer> (&source, [&]
        {
            ++totalCalls;
            timers.clear();
        }));

    source.timerCallback();
    EXPECT_EQ (totalCalls, 1);
    EXPECT_EQ (source.getNumTimers(), 0);

    source.timerCallback();
    EXPECT_EQ (totalCalls, 1);
}

TEST (ManagedTimerTest, TimerAddedDuringATickStartsAtTheNextTick)
{
    ManualSource source;
    std::unique_ptr<CountingTimer> added;
    CountingTimer adder (&source, [&]
    {
        if (added == nullptr)
            added = std::make_unique<CountingTimer> (&source);
    });

    source.timerCallback();
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->calls, 0);

    source.timerCallback();
    EXPECT_EQ (added->calls, 1);
    EXPECT_EQ (adder.calls, 2);
}

TEST (ManagedTimerTest, CallbackMayDestroyTheSource)
{
    auto source = std::make_unique<ManualSource>();
    std::vector<std::unique_ptr<CountingTimer>> timers;
    int totalCalls = 0;

    for (int i = 0; i < 8; ++i)
        timers.push_back (std::make_unique<CountingTimer> (source.get(), [&]
        {
            ++totalCalls;
            source.reset();
        }));

    source->timerCallback();

    EXPECT_EQ (totalCalls, 1);
    for (auto& timer : timers)
        EXPECT_EQ (timer->getTimerSource(), nullptr);
    timers.clear(); // detached timers must not touch the dead source
}

TEST (ManagedTimerTest, DenormalsAreFlushedDuringTheTickOnly)
{
    ManualSource source;
    volatile float tiny = 1.0e-30f;
    volatile float factor = 1.0e-10f;
    float insideTick = -1.0f;
    bool shouldThrow = false;

    CountingTimer timer (&source, [&]
    {
        insideTick = tiny * factor;
        if (shouldThrow)
            throw std::runtime_error ("callback failed");
    });

    source.timerCallback();
    EXPECT_EQ (insideTick, 0.0f) << "denormal product was not flushed";
    EXPECT_GT (tiny * factor, 0.0f) << "floating-point mode not restored after the tick";

    shouldThrow = true;
    EXPECT_THROW (source.timerCallback(), std::runtime_error);
    EXPECT_GT (tiny * factor, 0.0f) << "mode not restored after a throwing callback";

    shouldThrow = false;
    source.timerCallback();
    EXPECT_EQ (timer.calls, 3) << "source stopped ticking after a throwing callback";
}
