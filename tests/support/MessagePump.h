#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own single-message dispatch on Linux; modal loops are disabled in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Dispatches pending messages on the calling (message) thread until done() holds or the
// time runs out. Returns done().
template <typename Predicate>
bool pumpMessagesUntil (Predicate done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return done();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

// Dispatches whatever is pending now, and anything that arrives within the given time.
inline void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}
