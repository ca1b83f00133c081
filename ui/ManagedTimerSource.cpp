#include "ui/ManagedTimerSource.h"

#include "ui/ManagedTimer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

ManagedTimerSource::ManagedTimerSource (int intervalMs)
{
    timers.max_load_factor (1.0f);
    startTimer (intervalMs);
}

ManagedTimerSource::~ManagedTimerSource()
{
    stopTimer();
    *alive = false;

    for (auto* timer : timers)
        timer->source = nullptr;

    timers.clear();
}

void ManagedTimerSource::addTimer (ManagedTimer& timer)
{
    timers.insert (&timer);
}

void ManagedTimerSource::removeTimer (ManagedTimer& timer)
{
    timers.erase (&timer);

    if (ticking)
        std::replace (tickTimers.begin(), tickTimers.end(), &timer, static_cast<ManagedTimer*> (nullptr));
}

void ManagedTimerSource::timerCallback()
{
    // A callback that runs the message loop could tick again; that tick is skipped.
    if (ticking)
        return;

    // Restores the caller's floating-point mode on every exit, exceptions included.
    const juce::ScopedNoDenormals noDenormals;

    tickTimers.assign (timers.begin(), timers.end());
    ticking = true;

    // A callback may delete the editor that owns this source; nothing of it is touched then.
    const auto stillAlive = alive;

    struct TickEnd
    {
        ManagedTimerSource& owner;
        const std::shared_ptr<bool>& ownerAlive;

        ~TickEnd()
        {
            if (*ownerAlive)
            {
                owner.ticking = false;
                owner.tickTimers.clear();
            }
        }
    } tickEnd { *this, stillAlive };

    // Indexed, as removals during the walk null entries in place.
    for (size_t i = 0; *stillAlive && i < tickTimers.size(); ++i)
        if (auto* timer = tickTimers[i])
            timer->managedTimerCallback();
}
