#include "pages/presets/DelayedLambdaCaller.h"

DelayedLambdaCaller::DelayedLambdaCaller (std::function<void()> functionToCall, int delayMs)
    : function (std::move (functionToCall))
{
    startTimer (delayMs);
}

DelayedLambdaCaller::~DelayedLambdaCaller()
{
    stopTimer();
}

void DelayedLambdaCaller::timerCallback()
{
    auto call = function;
    delete this;
    if (call)
        call();
}
