#pragma once

#include "processor/VelnorParameterFloat.h"

// A float parameter linked into an ascending list (high-pass <= low-pass frequency):
// setting it past a neighbour pushes that neighbour to the same plain value, and on
// along the list until the order holds.
//
// The push sets neighbours directly and never re-enters the host from the thread that
// set the value unless that is the message thread. A push from any other thread (host
// automation on the audio thread) only marks the neighbour; its host notification is
// sent from the message thread within one timer period.
class VelnorParameterOrderedListFloat : public VelnorParameterFloat
{
public:
    VelnorParameterOrderedListFloat (const juce::ParameterID& parameterID,
                                     const juce::String& parameterName,
                                     float minValue,
                                     float maxValue,
                                     float defaultPlainValue,
                                     const juce::String& parameterLabel,
                                     float skew,
                                     VelnorParameterOrderedListFloat* previousParameter);

    ~VelnorParameterOrderedListFloat() override;

    void setValue (float normalisedValue) override;
    bool isMetaParameter() const override { return true; }

    VelnorParameterOrderedListFloat* getPrevious() const noexcept { return previous; }
    VelnorParameterOrderedListFloat* getNext() const noexcept { return next; }

    bool isHostNotificationPending() const noexcept { return hostNotificationPending.load(); }

    // Sends the host notification a push from another thread left pending. Message thread;
    // also called by the parameter's own timer.
    void deliverPendingHostNotification();

    static constexpr int notificationIntervalMs = 50;

private:
    enum class Direction { towardsNext, towardsPrevious };

    void pushNeighbours (float plainValue);
    void acceptPush (float plainValue, Direction direction);

    struct NotificationTimer : juce::Timer
    {
        explicit NotificationTimer (VelnorParameterOrderedListFloat& p) : owner (p) {}
        void timerCallback() override { owner.deliverPendingHostNotification(); }
        VelnorParameterOrderedListFloat& owner;
    };

    VelnorParameterOrderedListFloat* previous = nullptr;
    VelnorParameterOrderedListFloat* next = nullptr;
    std::atomic<bool> hostNotificationPending { false };
    NotificationTimer notificationTimer { *this };
};
