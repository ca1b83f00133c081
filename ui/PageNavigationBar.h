#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VelnorPage;

// What the editor needs of its navigation bar: it is told which page is on show, and it
// asks the editor for pages through its listeners. The preset browser's bar derives from it.
class PageNavigationBar : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void navBarPageRequested (PageNavigationBar& bar, VelnorPage* page) = 0;
        virtual void navBarPageClosed (PageNavigationBar& bar) = 0;
    };

    ~PageNavigationBar() override = default;

    // Called by the editor each time it shows a page; isMainPage is true exactly for the
    // editor's main page.
    virtual void setPage (VelnorPage* page, bool isMainPage) = 0;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

protected:
    void sendPageRequested (VelnorPage* page) { listeners.call ([this, page] (Listener& l) { l.navBarPageRequested (*this, page); }); }
    void sendPageClosed() { listeners.call ([this] (Listener& l) { l.navBarPageClosed (*this); }); }

private:
    juce::ListenerList<Listener> listeners;
};
