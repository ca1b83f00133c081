#pragma once

#include "pages/main/OrbiskMainPage.h"

#include "ui/FilledToggleButton.h"
#include "ui/VelnorContext.h"
#include "ui/VelnorPage.h"

#include <array>
#include <memory>

class OrbiskProcessor;
class ManagedTimerSource;

// The page the editor shows as its main page (and, built without OpenGL, the live previews
// of the library and save pages): the main page on the page background, and the strip of
// preset-lock switches for the navigation bar. A preview's tour never shows: the panes that
// hold the previews take no clicks, and the tour does not start where no click can reach it.
class OrbiskMainPageContainer : public VelnorPage
{
public:
    // A single-colour vector drawing that takes the button content colour at paint time.
    class SVGImage : public juce::Component
    {
    public:
        explicit SVGImage (const juce::String& svgText);
        void paint (juce::Graphics& g) override;

        std::unique_ptr<juce::Drawable> drawable;
        juce::Colour currentColour { 0xff000000 };
    };

    class NavComponent : public VelnorPage::NavigationComponent
    {
    public:
        NavComponent (OrbiskProcessor& processor, ManagedTimerSource* timerSource);
        int getPreferredWidth() override { return 188; }
        void resized() override;

        // "MIX", "ECHO", "TONE", "BUSS" in that order.
        std::array<std::unique_ptr<FilledToggleButton>, 4> lockButtons;
        SVGImage padlock;

    private:
        OrbiskProcessor& processor;
    };

    OrbiskMainPageContainer (OrbiskProcessor& processor, ManagedTimerSource* timerSource, bool usingOpenGL);
    ~OrbiskMainPageContainer() override;

    bool showsPresetBar() override { return true; }
    NavigationComponent* getNavigationComponent() override { return &navComponent; }
    void pageShown (ScalableMultiPageOpenGLEditor* shownBy) override;

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void resized() override;

    // The padlock glyph, drawn in opaque black so that the colour replacement finds it.
    static const char* const padlockSvg;

    OrbiskProcessor& processor;
    const bool usingOpenGL;
    juce::CriticalSection lock;
    VelnorContext context;
    NavComponent navComponent;
    OrbiskMainPage mainPage;

private:
    static VelnorContext makeContext (OrbiskProcessor& processor, ManagedTimerSource* timerSource, juce::CriticalSection& lock);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskMainPageContainer)
};
