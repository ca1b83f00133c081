#include "pages/presets/PresetLibraryPage.h"

#include "pages/presets/PresetImporter.h"
#include "pages/presets/PresetLibraryBanksSection.h"
#include "pages/presets/PresetLibraryFiltersSection.h"
#include "pages/presets/PresetLibraryPreviewSection.h"
#include "pages/presets/PresetLibraryResultsSection.h"
#include "pages/presets/PresetManagerAccess.h"
#include "processor/VelnorAudioProcessor.h"
#include "processor/VelnorParameterBool.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

using UiScale::px;

//==============================================================================
PresetLibraryPage::NavComponent::NavComponent (VelnorParameterFloat* scale, ManagedTimerSource& timerSource, VelnorParameterBool* active)
    : PageNavigationStrip ({}, scale, active, &timerSource),
      importButton ("IMPORT", scale),
      rescanButton ("RESCAN", scale),
      scanningLabel ("scanning", "scanning", scale)
{
    importButton.backgroundAlpha = 0.0f;
    rescanButton.backgroundAlpha = 0.0f;
    scanningLabel.setJustificationType (juce::Justification::centredRight);

    addAndMakeVisible (importButton);
    addAndMakeVisible (rescanButton);
    addAndMakeVisible (scanningLabel);
}

void PresetLibraryPage::NavComponent::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto row = centredRow();
    const auto top = row.top, h = row.height;

    auto right = placeRightEnd (rightEdge(), row) - px (8, s);
    scanningLabel.setBounds (0, top, juce::jmax (0, right), h);
    right -= px (50, s);
    rescanButton.setBounds (right, top, px (50, s), h);
    right -= px (8, s) + px (50, s);
    importButton.setBounds (right, top, px (50, s), h);
}

//==============================================================================
void PresetLibraryPage::SearchSection::Connector::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::accentColourId));
}

PresetLibraryPage::SearchSection::SearchSection (VelnorParameterFloat* scale)
    : uiScale (scale), banksButton ("BANKS", scale), searchBar (scale), filtersButton ("FILTERS", scale)
{
    for (auto* c : std::initializer_list<juce::Component*> { &banksButton, &bankConnector, &searchBar, &filterConnector, &filtersButton })
        addAndMakeVisible (c);

    bankConnector.setInterceptsMouseClicks (false, false);
    filterConnector.setInterceptsMouseClicks (false, false);
}

void PresetLibraryPage::SearchSection::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetLibraryPage::SearchSection::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth(), H = getHeight();
    const auto M = px (16, s);
    const auto I = juce::jmax (W - 2 * M, 0);
    const auto above = px (32, s);
    const auto h = px (28, s);
    const auto R = H - above;
    const auto rowTop = above + (R - h) / 2;

    const auto B = juce::jmax (0, juce::jmin (I - (4 * px (24, s) + 2 * px (50, s)), px (500, s)));
    const auto side = (I - B) / 2;
    const auto middleX = M + side;
    const auto middleW = I - 2 * side;
    const auto bw = px (50, s);

    banksButton.setBounds (M + (side - bw) / 2, rowTop, bw, h);
    searchBar.setBounds (middleX + (middleW - B) / 2, rowTop, B, h);
    filtersButton.setBounds (middleX + middleW + (side - bw) / 2, rowTop, bw, h);

    const auto lineY = above + R / 2;
    bankConnector.setBounds (banksButton.getRight(), lineY, juce::jmax (0, middleX - banksButton.getRight()), 1);
    const auto middleRight = middleX + middleW;
    filterConnector.setBounds (middleRight, lineY, juce::jmax (0, filtersButton.getX() - middleRight), 1);
}

//==============================================================================
bool PresetLibraryPage::parseColumnWidths (const juce::String& text, std::vector<int>& widths)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", "\"");
    if (tokens.size() != numColumns)
        return false;

    std::vector<int> parsed;
    for (auto token : tokens)
    {
        token = token.trim();
        if (token.isEmpty() || ! token.containsOnly ("+-0123456789.") || token.length() > 12)
            return false;

        const auto value = token.getDoubleValue();
        if (! std::isfinite (value))
            return false;

        // Narrower than an icon or wider than any screen is no width a user made.
        parsed.push_back (juce::jlimit (16, 4000, static_cast<int> (std::lround (value))));
    }

    widths = std::move (parsed);
    return true;
}

PresetLibraryPage::PresetLibraryPage (VelnorAudioProcessor& p, std::unique_ptr<VelnorPage> preview, VelnorParameterBool* active,
                                      VelnorParameterFloat* scale, ManagedTimerSource& timerSource)
    : processor (p), manager (p.getPresetManager()), uiScale (scale),
      scanOverlay ("Preset scan in progress", "Preset scan in progress", scale)
{
    setName ("Library page");
    navComponent = std::make_unique<NavComponent> (uiScale, timerSource, active);
    searchSection = std::make_unique<SearchSection> (uiScale);
    previewSection = std::make_unique<PreviewSection> (std::move (preview), uiScale);

    auto widths = ResultsSection::defaultWidths();
    bool customised = false;
    if (processor.stateProperties.containsKey (columnWidthsKey))
        customised = parseColumnWidths (processor.stateProperties.getValue (columnWidthsKey), widths);
    if (! customised)
        widths = ResultsSection::defaultWidths();

    resultsSection = std::make_unique<ResultsSection> (uiScale, widths, customised);
    filtersSection = std::make_unique<FiltersSection> (uiScale);
    banksSection = std::make_unique<BanksSection> (this, uiScale);

    viewMode = 2;
    scanOverlay.setJustificationType (juce::Justification::centred);
    scanOverlay.setColour (juce::Label::backgroundColourId, juce::Colour (0xcc000000));
    importFolder = manager.getRootFolder();

    addKeyListener (this);
    setWantsKeyboardFocus (true);
    manager.addListener (this);
    addAndMakeVisible (*searchSection);
    searchSection->searchBar.addListener (this);
    searchSection->banksButton.addListener (this);
    searchSection->filtersButton.addListener (this);
    addAndMakeVisible (*previewSection);
    addChildComponent (*filtersSection);
    filtersSection->categoryBag.addListener (this);
    filtersSection->authorBag.addListener (this);
    filtersSection->tagsBag.addListener (this);
    addChildComponent (*banksSection);
    addChildComponent (scanOverlay);
    addAndMakeVisible (*resultsSection);
    resultsSection->tableHeader.addListener (this);

    updateScanProgress();
    updatePreview();
    refreshSearchChips();
    rebuildResults();
    refreshFilters();
    banksSection->rebuild();
    applyViewMode();

    navComponent->importButton.addListener (this);
    navComponent->rescanButton.addListener (this);
    navComponent->exitButton.addListener (this);
}

PresetLibraryPage::~PresetLibraryPage()
{
    manager.removeListener (this);
    manager.saveFavourites();
    saveColumnWidths();
    removeKeyListener (this);
}

VelnorPage::NavigationComponent* PresetLibraryPage::getNavigationComponent()
{
    return navComponent.get();
}

void PresetLibraryPage::lookAndFeelChanged()
{
    updatePreview();
}

void PresetLibraryPage::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::backgroundColourId));
}

void PresetLibraryPage::resized()
{
    const auto W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return;

    const auto s = UiScale::factor (uiScale);
    const auto strip = 76.0f * s;
    const auto S = static_cast<int> (strip);
    const auto upper = H / 2 - S;

    searchSection->setBounds (0, 0, W, S);
    previewSection->setBounds (0, S, W, upper);
    previewSection->pageSize = { W, H };
    previewSection->resized();
    filtersSection->setBounds (0, S, W, upper);
    banksSection->setBounds (filtersSection->getBounds());

    const auto y = static_cast<int> (static_cast<float> (upper) + strip);
    resultsSection->setBounds (0, y, W, H - y);
    scanOverlay.setBounds (getLocalBounds());
}

void PresetLibraryPage::pageShown (ScalableMultiPageOpenGLEditor* shownBy)
{
    VelnorPage::pageShown (shownBy);
    if (viewMode != 2)
    {
        viewMode = 2;
        applyViewMode();
    }
}

void PresetLibraryPage::pageHidden (ScalableMultiPageOpenGLEditor* hiddenBy)
{
    VelnorPage::pageHidden (hiddenBy);
    manager.saveFavourites();
    saveColumnWidths();
}

bool PresetLibraryPage::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const juce::ScopedLock sl (processor.getStateLock());
        const auto& filtered = PresetManagerAccess::getLists (manager).filtered;
        if (code == juce::KeyPress::upKey)
            manager.selectPreviousPreset (filtered.begin(), filtered.end(), false);
        else
            manager.selectNextPreset (filtered.begin(), filtered.end(), false);
        return true;
    }

    return code == juce::KeyPress::returnKey;
}

//==============================================================================
void PresetLibraryPage::filteredPresetsChanged (VelnorPresetManager&)
{
    updatePreview();
    refreshSearchChips();
    rebuildResults();
    refreshFilters();
    banksSection->rebuild();
}

void PresetLibraryPage::favouritesChanged (VelnorPresetManager&)
{
    for (auto& row : resultsSection->rows)
    {
        const auto favourite = row->preset != nullptr && PresetManagerAccess::isFavourite (manager, row->preset->hash);
        if (row->favouriteButton.isSelected() != favourite)
        {
            row->favouriteButton.setSelected (favourite);
            row->favouriteButton.repaint();
        }
    }
}

void PresetLibraryPage::presetsChanged (VelnorPresetManager&)
{
    resultsSection->presetListChanged = true;
    updatePreview();
}

void PresetLibraryPage::currentPresetChanged (VelnorPresetManager&)
{
    resultsSection->selectCurrent (PresetManagerAccess::getCurrentPreset (manager));

    if (viewMode != 0)
    {
        viewMode = 0;
        applyViewMode();
    }

    updatePreview();
}

void PresetLibraryPage::modifiedStateChanged (VelnorPresetManager&)
{
    updatePreview();
}

void PresetLibraryPage::scanStateChanged (VelnorPresetManager&)
{
    updateScanProgress();
    scanOverlay.setVisible (manager.isScanning());
    scanOverlay.setText ("Preset scan in progress\n" + juce::String (PresetManagerAccess::getScanFoundCount (manager))
                             + " presets found so far",
                         juce::dontSendNotification);
}

//==============================================================================
void PresetLibraryPage::toggleViewMode (int mode)
{
    viewMode = viewMode == mode ? 0 : mode;
    applyViewMode();
}

void PresetLibraryPage::buttonClicked (juce::Button* button)
{
    if (button == &navComponent->exitButton)
        exitPage();
    else if (button == &navComponent->importButton)
        importPreset();
    else if (button == &navComponent->rescanButton)
        manager.rescan();
    else if (button == &searchSection->banksButton)
        toggleViewMode (1);
    else if (button == &searchSection->filtersButton)
        toggleViewMode (2);
}

void PresetLibraryPage::banksRequested (PresetSearchBar&)
{
    toggleViewMode (1);
}

void PresetLibraryPage::filtersRequested (PresetSearchBar&)
{
    toggleViewMode (2);
}

void PresetLibraryPage::searchTextChanged (PresetSearchBar& bar)
{
    auto filter = manager.getFilter();
    const auto text = bar.searchEditor.getText();
    if (filter.phrase == text)
        return;

    filter.phrase = text;
    manager.setFilter (filter);
    manager.saveFilterState();
}

void PresetLibraryPage::filtersCleared (PresetSearchBar&)
{
    manager.resetFilters();
}

void PresetLibraryPage::applyViewMode()
{
    auto& search = *searchSection;
    previewSection->setVisible (viewMode == 0);
    banksSection->setVisible (viewMode == 1);
    filtersSection->setVisible (viewMode == 2);

    const auto highlight = [] (FilledButton& b, bool on)
    {
        if (b.selected != on)
        {
            b.selected = on;
            b.repaint();
        }
    };
    highlight (search.banksButton, viewMode == 1);
    highlight (search.filtersButton, viewMode == 2);

    auto& bar = search.searchBar;
    if (bar.banksOpen != (viewMode == 1) || bar.filtersOpen != (viewMode == 2))
    {
        bar.banksOpen = viewMode == 1;
        bar.filtersOpen = viewMode == 2;
        bar.updateDimming();
        bar.repaint();
    }

    scanOverlay.toFront (false);
    updateConnectors();
}

void PresetLibraryPage::updateConnectors()
{
    const auto bank = manager.getSelectedBank();
    const auto filter = manager.getFilter();

    searchSection->bankConnector.setAlpha (bank == nullptr ? 0.0f : (viewMode == 2 ? 0.5f : 1.0f));
    const auto anyChip = filter.category.isNotEmpty() || filter.author.isNotEmpty() || ! filter.tags.isEmpty();
    searchSection->filterConnector.setAlpha (! anyChip ? 0.0f : (viewMode == 1 ? 0.5f : 1.0f));
}

void PresetLibraryPage::updateScanProgress()
{
    const auto scanning = manager.isScanning();
    navComponent->importButton.setVisible (! scanning);
    navComponent->rescanButton.setVisible (! scanning);
    navComponent->scanningLabel.setVisible (scanning);
    navComponent->scanningLabel.setText ("scanning " + juce::String (static_cast<int> (manager.getScanProgress() * 100.0f)) + "%",
                                         juce::dontSendNotification);
}

void PresetLibraryPage::saveColumnWidths()
{
    if (! resultsSection->widthsCustomised)
        return;

    juce::StringArray texts;
    for (auto w : resultsSection->getColumnWidths())
        texts.add (juce::String (w));
    processor.stateProperties.setValue (columnWidthsKey, texts.joinIntoString (","));
}

//==============================================================================
void PresetLibraryPage::presetClicked (VelnorPresetComponent& row)
{
    // A file removed or damaged since the last scan still has its row.
    if (const auto loaded = manager.loadPreset (row.preset, true, true); loaded.failed() && row.preset != nullptr)
        showLoadFailure (*row.preset, loaded.getErrorMessage());

    const juce::ScopedLock sl (processor.getStateLock());
    manager.setCurrentList (&PresetManagerAccess::getLists (manager).filtered);
}

void PresetLibraryPage::favouriteClicked (VelnorPresetComponent& row)
{
    if (row.preset == nullptr)
        return;

    manager.toggleFavourite (row.preset->hash);
    // Written at once: a host that unloads the plug-in without closing the page loses nothing.
    manager.saveFavourites();
}

void PresetLibraryPage::columnWidthsChanged (AdjustableTableHeader&)
{
    resultsSection->widthsCustomised = true;
    resultsSection->applyColumnWidthsToRows();
}

void PresetLibraryPage::columnClicked (AdjustableTableHeader&, int column)
{
    const auto order = manager.getSortOrder();
    auto sortColumn = order.column;
    auto descending = order.descending;
    auto favouritesFirst = order.favouritesFirst;

    if (column == 0)
        favouritesFirst = ! favouritesFirst;
    else
    {
        const auto clicked = column >= 1 && column <= 4 ? column - 1 : 0;
        descending = clicked == sortColumn && ! descending;
        sortColumn = clicked;
    }

    manager.setSortOrder (sortColumn, descending, favouritesFirst);
}

void PresetLibraryPage::columnIconClicked (AdjustableTableHeader&, int column)
{
    if (column == 2 || column == 3)
    {
        if (viewMode != 2)
        {
            viewMode = 2;
            applyViewMode();
        }
        filtersSection->scrollToTitle (column == 2 ? static_cast<juce::Component&> (filtersSection->categoryTitle)
                                                   : static_cast<juce::Component&> (filtersSection->authorTitle));
    }
    else if (column == 4 && viewMode != 1)
    {
        viewMode = 1;
        applyViewMode();
    }
}

//==============================================================================
void PresetLibraryPage::importPreset()
{
    const auto pattern = juce::String ("*.") + Preset::fileExtension + ";*." + Preset::legacyFileExtension;
    chooser = std::make_unique<juce::FileChooser> ("Select preset to import...", importFolder, pattern);

    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync (chooserFlags, [safe = juce::Component::SafePointer<PresetLibraryPage> (this)] (const juce::FileChooser& fc)
    {
        if (safe == nullptr)
            return;

        const auto chosen = fc.getResult();
        if (chosen != juce::File())
            safe->importFile (chosen);
    });
}

void PresetLibraryPage::importFile (const juce::File& chosen)
{
    importFolder = chosen.getParentDirectory();

    PresetImporter importer (processor);
    PresetPtr imported;
    if (const auto result = importer.importFile (chosen, imported); result.failed())
    {
        showImportFailure (result.getErrorMessage());
        return;
    }

    exitPage();
}

void PresetLibraryPage::showLoadFailure (const Preset& preset, const juce::String& reason)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle ("Preset not loaded")
                       .withMessage ("\"" + preset.getName() + "\" could not be loaded: " + reason)
                       .withButton ("OK")
                       .withAssociatedComponent (this);
    juce::AlertWindow::showAsync (options, nullptr);
}

void PresetLibraryPage::showImportFailure (const juce::String& reason)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle ("Import failed")
                       .withMessage (reason)
                       .withButton ("OK")
                       .withAssociatedComponent (this);
    juce::AlertWindow::showAsync (options, nullptr);
}
