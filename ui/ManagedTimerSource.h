#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <unordered_set>
#include <vector>

class ManagedTimer;

// One framework timer that calls every registered ManagedTimer once per tick, with
// denormals flushed to zero. Message thread only; starts on construction.
// Timers may be added or removed from inside a tick: a removed timer is not called
// again, an added one is first called at the next tick. When the source goes first, its
// timers are detached and never call back into it; a callback may even delete the source.
class ManagedTimerSource : public juce::Timer
{
public:
    static constexpr int defaultIntervalMs = 50;

    explicit ManagedTimerSource (int intervalMs = defaultIntervalMs);
    ~ManagedTimerSource() override;

    ManagedTimerSource (const ManagedTimerSource&) = delete;
    ManagedTimerSource& operator= (const ManagedTimerSource&) = delete;

    void timerCallback() override;

    int getNumTimers() const noexcept { return static_cast<int> (timers.size()); }

private:
    friend class ManagedTimer;

    void addTimer (ManagedTimer& timer);
    void removeTimer (ManagedTimer& timer);

    std::unordered_set<ManagedTimer*> timers;

    // The timers of the running tick; entries removed meanwhile are nulled, not erased,
    // so the walk never sees a dangling pointer.
    std::vector<ManagedTimer*> tickTimers;
    bool ticking = false;

    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
