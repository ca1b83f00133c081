#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ScalableMultiPageOpenGLEditor;

// Base of every page the editor can show below its navigation bar. A page is either on
// show (a child of the editor, `editor` set) or hidden (no parent, `editor` null); the
// editor never deletes a page when it switches. Message thread only.
class VelnorPage : public juce::Component
{
public:
    // The strip the navigation bar shows at its right while the page is on show.
    class NavigationComponent : public juce::Component
    {
    public:
        // Width in pixels asked of the navigation bar; -1 asks for the whole bar.
        virtual int getPreferredWidth() = 0;
    };

    VelnorPage() = default;
    ~VelnorPage() override = default;

    virtual bool showsPresetBar() = 0;
    virtual NavigationComponent* getNavigationComponent() = 0;

    // Back to the main page; does nothing while the page is not on show.
    virtual void exitPage();

    // Replaces this page by `other`; does nothing while the page is not on show.
    virtual void showPage (VelnorPage* other);

    virtual void pageShown (ScalableMultiPageOpenGLEditor* shownBy);
    virtual void pageHidden (ScalableMultiPageOpenGLEditor* hiddenBy);

    ScalableMultiPageOpenGLEditor* editor = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorPage)
};
