#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse input as the window system hands it over: through the window's peer, so that the
// framework finds the component under the pointer and routes the events as it would for a
// user. The component must be a top-level window (see show).
namespace DesktopMouse
{
// Puts the component on the desktop as a window and waits until it is showing.
inline bool show (juce::Component& window, int timeoutMs = 3000)
{
    window.setTopLeftPosition (40, 40);
    window.addToDesktop (0);
    window.setVisible (true);
    return pumpMessagesUntil ([&window] { return window.isShowing() && window.getPeer() != nullptr; }, timeoutMs);
}

// A point of a component in the coordinates of its window's peer.
inline juce::Point<float> inPeer (juce::Component& c, juce::Point<int> local)
{
    auto* top = c.getTopLevelComponent();
    return top->getLocalPoint (&c, local).toFloat();
}

inline void send (juce::Component& c, juce::Point<int> local, juce::ModifierKeys mods)
{
    auto* peer = c.getPeer();
    jassert (peer != nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer (c, local), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

// Press at from, move to to in a few steps, release there (points in c's coordinates). A
// scroll bar tells its viewport asynchronously, so the messages are let through after.
inline void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to, int steps = 6)
{
    const juce::ModifierKeys none, left (juce::ModifierKeys::leftButtonModifier);
    send (c, from, none);
    send (c, from, left);
    for (int i = 1; i <= steps; ++i)
        send (c, from + (to - from) * i / steps, left);
    send (c, to, none);
    pumpMessagesFor (20);
}

inline void click (juce::Component& c, juce::Point<int> p)
{
    send (c, p, {});
    send (c, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    send (c, p, {});
}

// One notch of a wheel at p (in c's coordinates); a negative delta scrolls down.
inline void wheel (juce::Component& c, juce::Point<int> p, float deltaY)
{
    send (c, p, {});
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    c.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer (c, p),
                                   juce::Time::currentTimeMillis(), details);
}
} // namespace DesktopMouse
