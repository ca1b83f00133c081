#pragma once

class ManagedTimerSource;

// A periodic call on the message thread, driven by a shared ManagedTimerSource instead of
// a timer of its own. Registered from construction to destruction; message thread only.
class ManagedTimer
{
public:
    explicit ManagedTimer (ManagedTimerSource* timerSource);
    virtual ~ManagedTimer();

    ManagedTimer (const ManagedTimer&) = delete;
    ManagedTimer& operator= (const ManagedTimer&) = delete;

    // Called once per tick of the source.
    virtual void managedTimerCallback() = 0;

    ManagedTimerSource* getTimerSource() const noexcept { return source; }

private:
    friend class ManagedTimerSource;

    // Not owned; null when there is no source or once the source has gone.
    ManagedTimerSource* source = nullptr;
};
