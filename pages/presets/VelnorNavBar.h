#pragma once

#include "pages/presets/VelnorPresetBar.h"
#include "ui/PageNavigationBar.h"

#include <memory>

class ManagedTimerSource;
class VelnorAudioProcessor;
class VelnorParameterBool;

// The strip across the top of the editor: the preset bar over its whole area and, on top
// of it at the right, the navigation strip of the page on show. Turns the preset bar's
// page requests into requests to its listeners (the editor), which show the page and call
// setPage back. Its Listener is the editor shell's PageNavigationBar::Listener.
class VelnorNavBar : public PageNavigationBar,
                     private VelnorPresetBar::Listener
{
public:
    VelnorNavBar (VelnorAudioProcessor& processor, std::unique_ptr<VelnorPage> settingsPage,
                  std::unique_ptr<VelnorPage> libraryPreview, std::unique_ptr<VelnorPage> savePreview,
                  ManagedTimerSource& timerSource, VelnorParameterBool* active);
    ~VelnorNavBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // isMainPage is true exactly for the editor's main page; a null page hides the preset bar.
    void setPage (VelnorPage* page, bool isMainPage) override;

    VelnorPresetBar& getPresetBar() noexcept { return presetBar; }
    VelnorPage::NavigationComponent* getNavigationComponent() const noexcept { return navigationComponent; }

    // Bounds of a navigation strip of preferred width p in a bar of width w and height h
    // at UI scale s: the whole bar for -1, else right-aligned, 36 s short of the right
    // edge while the main page is on show.
    static juce::Rectangle<int> getStripBounds (int preferredWidth, int w, int h, float s, bool isMainPage);

private:
    void pageRequested (VelnorPresetBar& bar, VelnorPage* page) override;
    void mainPageRequested (VelnorPresetBar& bar) override;
    float getScale() const noexcept;

    VelnorAudioProcessor& processor;
    VelnorPresetBar presetBar;
    VelnorPage::NavigationComponent* navigationComponent = nullptr;
    bool mainPageShown = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorNavBar)
};
