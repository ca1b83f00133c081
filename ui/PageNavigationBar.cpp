#include "ui/PageNavigationBar.h"

#include <algorithm>

void PageNavigationBar::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void PageNavigationBar::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void PageNavigationBar::sendPageRequested (VelnorPage* page)
{
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->navBarPageRequested (*this, page);
}

void PageNavigationBar::sendPageClosed()
{
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->navBarPageClosed (*this);
}
