#include "pages/presets/DelayedLambdaCaller.h"

#include <cmath>

DelayedLambdaCaller::DelayedLambdaCaller (std::function<void()> functionToCall, int delayMs)
    : function (std::move (functionToCall)),
      deadline (juce::Time::getMillisecondCounterHiRes() + delayMs)
{
    startTimer (delayMs);
}

DelayedLambdaCaller::~DelayedLambdaCaller()
{
    stopTimer();
}

void DelayedLambdaCaller::timerCallback()
{
    // The framework's timer may fire a little early (its countdown can include time from
    // before the timer started); wait out the rest so the delay is never shorter.
    const auto remaining = deadline - juce::Time::getMillisecondCounterHiRes();
    if (remaining >= 1.0)
    {
        startTimer (juce::jmax (1, static_cast<int> (std::ceil (remaining))));
        return;
    }

    auto call = function;
    delete this;
    if (call)
        call();
}
