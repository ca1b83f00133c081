#include "ui/ManagedTimer.h"

#include "ui/ManagedTimerSource.h"

ManagedTimer::ManagedTimer (ManagedTimerSource* timerSource)
    : source (timerSource)
{
    if (source != nullptr)
        source->addTimer (*this);
}

ManagedTimer::~ManagedTimer()
{
    if (source != nullptr)
        source->removeTimer (*this);
}
