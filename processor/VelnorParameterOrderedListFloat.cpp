#include "processor/VelnorParameterOrderedListFloat.h"

namespace
{
bool isMessageThread() noexcept
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

VelnorParameterOrderedListFloat::VelnorParameterOrderedListFloat (const juce::ParameterID& parameterID,
                                                                  const juce::String& parameterName,
                                                                  float minValue,
                                                                  float maxValue,
                                                                  float defaultPlainValue,
                                                                  const juce::String& parameterLabel,
                                                                  float skew,
                                                                  VelnorParameterOrderedListFloat* previousParameter)
    : VelnorParameterFloat (parameterID, parameterName, minValue, maxValue, defaultPlainValue,
                            parameterLabel, skew, false),
      previous (previousParameter)
{
    if (previous != nullptr)
        previous->next = this;

    notificationTimer.startTimer (notificationIntervalMs);
}

VelnorParameterOrderedListFloat::~VelnorParameterOrderedListFloat()
{
    notificationTimer.stopTimer();

    if (previous != nullptr)
        previous->next = next;

    if (next != nullptr)
        next->previous = previous;
}

void VelnorParameterOrderedListFloat::setValue (float normalisedValue)
{
    const float plain = convertFromNormalised (normalisedValue);
    storePlainValue (plain);
    valueChanged (plain);
    pushNeighbours (plain);
}

void VelnorParameterOrderedListFloat::pushNeighbours (float plainValue)
{
    if (next != nullptr && plainValue > next->get())
        next->acceptPush (plainValue, Direction::towardsNext);

    if (previous != nullptr && plainValue < previous->get())
        previous->acceptPush (plainValue, Direction::towardsPrevious);
}

void VelnorParameterOrderedListFloat::acceptPush (float plainValue, Direction direction)
{
    // Takes the pusher's plain value exactly (a round trip through the normalised value
    // could land a hair beside it and push back).
    storePlainValue (plainValue);
    valueChanged (plainValue);

    if (direction == Direction::towardsNext)
    {
        if (next != nullptr && plainValue > next->get())
            next->acceptPush (plainValue, direction);
    }
    else
    {
        if (previous != nullptr && plainValue < previous->get())
            previous->acceptPush (plainValue, direction);
    }

    if (isMessageThread())
    {
        hostNotificationPending.store (false);
        sendValueChangedMessageToListeners (getValue());
    }
    else
    {
        hostNotificationPending.store (true);
    }
}

void VelnorParameterOrderedListFloat::deliverPendingHostNotification()
{
    if (hostNotificationPending.exchange (false))
        sendValueChangedMessageToListeners (getValue());
}
