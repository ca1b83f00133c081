#pragma once

#include "pages/presets/AdjustableTableHeader.h"
#include "pages/presets/PresetSearchBar.h"
#include "pages/presets/TagBag.h"
#include "pages/presets/VelnorPresetComponent.h"
#include "presets/VelnorPresetManager.h"
#include "ui/FilledButton.h"
#include "ui/FilledToggleButton.h"
#include "ui/PageNavigationStrip.h"
#include "ui/VelnorExitButton.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorPage.h"

#include <memory>
#include <vector>

class ManagedTimerSource;
class PresetLibraryBanksSection;
class PresetLibraryFiltersSection;
class PresetLibraryPreviewSection;
class PresetLibraryResultsSection;
class PresetLibrarySearchSection;
class VelnorAudioProcessor;
class VelnorParameterBool;
class VelnorParameterFloat;

// The page for browsing the preset library: a search strip, an upper pane showing the
// preview of the current preset, the bank tiles or the filter chips, and the results table
// below. Follows the preset manager through its listener callbacks. Message thread only.
class PresetLibraryPage : public VelnorPage,
                          public VelnorPresetManager::Listener,
                          public TagBag::Listener,
                          public juce::Button::Listener,
                          public VelnorPresetComponent::Listener,
                          public AdjustableTableHeader::Listener,
                          public PresetSearchBar::Listener,
                          public juce::KeyListener
{
public:
    class NavComponent;

    // The search strip and the panes have files and classes of their own, so that none of
    // them depends on the page.
    using SearchSection = PresetLibrarySearchSection;
    using PreviewSection = PresetLibraryPreviewSection;
    using ResultsSection = PresetLibraryResultsSection;
    using FiltersSection = PresetLibraryFiltersSection;
    using BanksSection = PresetLibraryBanksSection;

    // The pane shown above the results: the current preset's preview, the bank tiles or the
    // filter chips.
    enum class ViewMode
    {
        preview,
        banks,
        filters
    };

    static constexpr const char* columnWidthsKey = "library_column_widths";
    static constexpr int numColumns = 5;

    PresetLibraryPage (VelnorAudioProcessor& processor, std::unique_ptr<VelnorPage> preview, VelnorParameterBool* active,
                       VelnorParameterFloat* uiScale, ManagedTimerSource& timerSource);
    ~PresetLibraryPage() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool showsPresetBar() override { return true; }
    NavigationComponent* getNavigationComponent() override;
    void pageShown (ScalableMultiPageOpenGLEditor* shownBy) override;
    void pageHidden (ScalableMultiPageOpenGLEditor* hiddenBy) override;

    // Up and down step through the results, Return is kept from the host; every other key
    // goes on to the host.
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    // Preset manager
    void filteredPresetsChanged (VelnorPresetManager&) override;
    void favouritesChanged (VelnorPresetManager&) override;
    void presetsChanged (VelnorPresetManager&) override;
    void currentPresetChanged (VelnorPresetManager&) override;
    void modifiedStateChanged (VelnorPresetManager&) override;
    void scanStateChanged (VelnorPresetManager&) override;

    // Filter chips
    void tagClicked (TagBag& bag, const juce::String& name) override;
    void tagRemoved (TagBag&, const juce::String&) override {}
    void addTagRequested (TagBag&) override {}

    void buttonClicked (juce::Button* button) override;

    // Result rows and the table header
    void presetClicked (VelnorPresetComponent& row) override;
    void favouriteClicked (VelnorPresetComponent& row) override;
    void columnWidthsChanged (AdjustableTableHeader& header) override;
    void columnClicked (AdjustableTableHeader& header, int column) override;
    void columnIconClicked (AdjustableTableHeader& header, int column) override;

    // Search bar
    void banksRequested (PresetSearchBar&) override;
    void searchTextChanged (PresetSearchBar& bar) override;
    void filtersRequested (PresetSearchBar&) override;
    void filtersCleared (PresetSearchBar&) override;

    void applyViewMode();
    void updateConnectors();
    void updateScanProgress();
    void saveColumnWidths();
    void rebuildResults();
    void refreshFilters();
    void refreshSearchChips();
    void updatePreview();
    void showTagsSummary();

    // Opens the system dialog; importFile does the work with the chosen file.
    void importPreset();
    void importFile (const juce::File& chosen);

    // "library_column_widths" as stored with a host project, which may come from anywhere:
    // exactly five finite numbers, each brought into a sane range, or nothing.
    static bool parseColumnWidths (const juce::String& text, std::vector<int>& widths);

    VelnorAudioProcessor& processor;
    VelnorPresetManager& manager;
    VelnorParameterFloat* const uiScale;
    std::unique_ptr<NavComponent> navComponent;
    std::unique_ptr<SearchSection> searchSection;
    std::unique_ptr<PreviewSection> previewSection;
    std::unique_ptr<ResultsSection> resultsSection;
    std::unique_ptr<FiltersSection> filtersSection;
    std::unique_ptr<BanksSection> banksSection;
    ViewMode viewMode = ViewMode::filters;
    VelnorLabel scanOverlay;
    juce::File importFolder;

protected:
    // Tells the user why an import failed; the page stays open.
    virtual void showImportFailure (const juce::String& reason);

    // Tells the user why a clicked row's preset could not be loaded; the page stays as it was.
    virtual void showLoadFailure (const Preset& preset, const juce::String& reason);

private:
    // Shows mode, or the preview when mode is already shown.
    void toggleViewMode (ViewMode mode);

    // Shows mode unless it is already shown.
    void showView (ViewMode mode);

    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibraryPage)
};

class PresetLibraryPage::NavComponent : public PageNavigationStrip
{
public:
    NavComponent (VelnorParameterFloat* uiScale, ManagedTimerSource& timerSource, VelnorParameterBool* active);

    int getPreferredWidth() override { return 240; }
    void resized() override;

    FilledButton importButton;
    FilledButton rescanButton;
    VelnorLabel scanningLabel;

    // The library's name for the strip's ACTIVE toggle (null without an "active" parameter).
    std::unique_ptr<FilledToggleButton>& activeButton = activeToggle;
};
