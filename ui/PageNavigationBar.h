#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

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

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

protected:
    // Listeners are called in the order they were added; one removed during the call
    // is not called any more.
    void sendPageRequested (VelnorPage* page);
    void sendPageClosed();

private:
    std::vector<Listener*> listeners;
};
