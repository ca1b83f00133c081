#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// A one-shot timer that deletes itself when it fires and then runs its function. Deleting
// it before it fires cancels the call. Message thread only; create with new.
class DelayedLambdaCaller : public juce::Timer
{
public:
    DelayedLambdaCaller (std::function<void()> functionToCall, int delayMs);
    ~DelayedLambdaCaller() override;

    void timerCallback() override;

private:
    std::function<void()> function;
    const double deadline;      // milliseconds on the high-resolution counter

    JUCE_DECLARE_NON_COPYABLE (DelayedLambdaCaller)
};
