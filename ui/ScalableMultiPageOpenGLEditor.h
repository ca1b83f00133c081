#pragma once

#include "ui/ManagedOpenGLRenderer.h"
#include "ui/ManagedTimer.h"
#include "ui/ManagedTimerSource.h"
#include "ui/PageNavigationBar.h"
#include "ui/VelnorPage.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VelnorAudioProcessor;
class VelnorLookAndFeel;
class VelnorResizableCornerComponent;
class SyncErrorOverlay;

// Product-independent plug-in editor: one page at a time below a navigation bar, scaled by
// the "uiscale" parameter within limits taken from the display. The pages are built only
// once the OpenGL decision is known (renderingInitialised). One 50 ms managed timer drives
// every polling widget and the preset installation problem overlay. Message thread only.
class ScalableMultiPageOpenGLEditor : public juce::AudioProcessorEditor,
                                      public ManagedOpenGLRenderer,
                                      public ManagedTimerSource,
                                      public ManagedTimer,
                                      public PageNavigationBar::Listener,
                                      public juce::ActionListener,
                                      public juce::ActionBroadcaster
{
public:
    static constexpr float defaultBaseWidth = 1000.0f;
    static constexpr float defaultBaseHeight = 817.0f;
    static constexpr int resizeCornerSize = 26;
    static constexpr int tooltipDelayMs = 1400;
    // The editor never grows taller than this share of the display's usable height.
    static constexpr double maxHeightShare = 0.85;

    // Takes ownership of the look and feel built for it on the processor's "uiscale".
    ScalableMultiPageOpenGLEditor (VelnorAudioProcessor& processor, std::unique_ptr<VelnorLookAndFeel> lookAndFeel);
    ~ScalableMultiPageOpenGLEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void setControlHighlight (juce::AudioProcessorEditor::ParameterControlHighlightInfo info) override;
    int getControlParameterIndex (juce::Component& component) override;

    // Builds the navigation bar and the pages, then shows the main page.
    void renderingInitialised (bool usingOpenGL) override;

    virtual std::unique_ptr<VelnorPage> createMainPage (bool usingOpenGL) = 0;
    virtual std::unique_ptr<VelnorPage> createSettingsPage() = 0;

    // The navigation bar on the settings page and the two main-page previews, all of which
    // it takes over (with the library and save pages it builds on the previews).
    virtual std::unique_ptr<PageNavigationBar> createNavigationBar (std::unique_ptr<VelnorPage> settingsPage,
                                                                    std::unique_ptr<VelnorPage> libraryPreview,
                                                                    std::unique_ptr<VelnorPage> savePreview) = 0;

    void navBarPageRequested (PageNavigationBar& bar, VelnorPage* page) override;
    void navBarPageClosed (PageNavigationBar& bar) override;
    void managedTimerCallback() override;
    void actionListenerCallback (const juce::String& message) override;

    // Hides the current page (never deleting it) and shows `page`; showMainPage does
    // nothing before the pages exist.
    void showPage (VelnorPage* page);
    void showMainPage();

    //==============================================================================
    // The display holding the point: the first whose total area contains it, else the
    // one whose centre is nearest (later displays win ties); null for an empty list.
    static const juce::Displays::Display* findDisplay (const juce::Array<juce::Displays::Display>& displays,
                                                       juce::Point<int> point);

    // Largest scale that fits the user area: min(width / 1000, int(0.85 height) / 817).
    static float getMaximumScale (juce::Rectangle<int> userArea);

    // The scale the editor opens at: the stored one within the display's limit, but never
    // below the smallest scale, so that a tiny display cannot give an empty window.
    static float getOpeningScale (float storedScale, float minScale, float maxScale) noexcept;

    VelnorAudioProcessor& getVelnorProcessor() const noexcept { return *processor; }
    VelnorLookAndFeel& getVelnorLookAndFeel() const noexcept { return *lookAndFeel; }
    VelnorPage* getCurrentPage() const noexcept { return currentPage; }
    VelnorPage* getMainPage() const noexcept { return mainPage.get(); }
    PageNavigationBar* getNavigationBar() const noexcept { return navBar.get(); }
    SyncErrorOverlay* getSyncErrorOverlay() const noexcept { return syncErrorOverlay.get(); }
    juce::ComponentBoundsConstrainer& getSizeConstrainer() noexcept { return constrainer; }
    std::shared_ptr<juce::TooltipWindow> getTooltipWindow() const { return tooltipWindow; }
    int getNavigationBarHeight() const noexcept;

protected:
    // Not owned; the same object as the framework editor's processor.
    VelnorAudioProcessor* const processor;

private:
    // The display under the editor's centre in screen coordinates; null without a display.
    const juce::Displays::Display* findEditorDisplay() const;
    juce::Rectangle<int> getUserArea() const;
    float getCurrentScale() const;
    void applyColourScheme();
    void updateSyncErrorOverlay();
    static void repaintControlsOf (juce::Component& root, const juce::AudioProcessorParameter* parameter);

    float baseWidth = defaultBaseWidth;
    float baseHeight = defaultBaseHeight;
    std::unique_ptr<VelnorLookAndFeel> lookAndFeel;
    std::shared_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<PageNavigationBar> navBar;
    std::unique_ptr<VelnorPage> mainPage;
    VelnorPage* currentPage = nullptr;
    bool initialising = true;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<VelnorResizableCornerComponent> resizeCorner;
    std::unique_ptr<SyncErrorOverlay> syncErrorOverlay;
    juce::String lastSyncErrorKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableMultiPageOpenGLEditor)
};
