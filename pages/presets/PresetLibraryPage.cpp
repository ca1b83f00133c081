#include "pages/presets/PresetLibraryPage.h"

#include "pages/presets/PresetImporter.h"
#include "pages/presets/PresetLibraryBanksSection.h"
#include "pages/presets/PresetLibraryFiltersSection.h"
#include "pages/presets/PresetLibraryPreviewSection.h"
#include "pages/presets/PresetLibraryResultsSection.h"
#include "pages/presets/PresetLibrarySearchSection.h"
#include "pages/presets/PresetLoadFailure.h"
#include "pages/presets/PresetManagerAccess.h"
#include "pages/presets/PresetSaver.h"
#include "processor/VelnorAudioProcessor.h"
#include "processor/VelnorParameterBool.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

#include <cmath>
#include <unordered_set>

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

    viewMode = ViewMode::filters;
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
    showView (ViewMode::filters);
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

    showView (ViewMode::preview);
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
void PresetLibraryPage::toggleViewMode (ViewMode mode)
{
    viewMode = viewMode == mode ? ViewMode::preview : mode;
    applyViewMode();
}

void PresetLibraryPage::showView (ViewMode mode)
{
    if (viewMode == mode)
        return;

    viewMode = mode;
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
        toggleViewMode (ViewMode::banks);
    else if (button == &searchSection->filtersButton)
        toggleViewMode (ViewMode::filters);
}

void PresetLibraryPage::banksRequested (PresetSearchBar&)
{
    toggleViewMode (ViewMode::banks);
}

void PresetLibraryPage::filtersRequested (PresetSearchBar&)
{
    toggleViewMode (ViewMode::filters);
}

void PresetLibraryPage::searchTextChanged (PresetSearchBar& bar)
{
    auto filter = manager.getFilter();
    const auto text = bar.searchEditor.getText();
    if (filter.phrase == text)
        return;

    filter.phrase = text;
    PresetManagerAccess::changeFilter (manager, filter);
}

void PresetLibraryPage::filtersCleared (PresetSearchBar&)
{
    manager.resetFilters();
}

void PresetLibraryPage::applyViewMode()
{
    auto& search = *searchSection;
    const auto banks = viewMode == ViewMode::banks;
    const auto filters = viewMode == ViewMode::filters;
    previewSection->setVisible (viewMode == ViewMode::preview);
    banksSection->setVisible (banks);
    filtersSection->setVisible (filters);

    const auto highlight = [] (FilledButton& b, bool on)
    {
        if (b.selected != on)
        {
            b.selected = on;
            b.repaint();
        }
    };
    highlight (search.banksButton, banks);
    highlight (search.filtersButton, filters);

    auto& bar = search.searchBar;
    if (bar.banksOpen != banks || bar.filtersOpen != filters)
    {
        bar.banksOpen = banks;
        bar.filtersOpen = filters;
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

    searchSection->bankConnector.setAlpha (bank == nullptr ? 0.0f : (viewMode == ViewMode::filters ? 0.5f : 1.0f));
    const auto anyChip = filter.category.isNotEmpty() || filter.author.isNotEmpty() || ! filter.tags.isEmpty();
    searchSection->filterConnector.setAlpha (! anyChip ? 0.0f : (viewMode == ViewMode::banks ? 0.5f : 1.0f));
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
        showView (ViewMode::filters);
        filtersSection->scrollToTitle (column == 2 ? static_cast<juce::Component&> (filtersSection->categoryTitle)
                                                   : static_cast<juce::Component&> (filtersSection->authorTitle));
    }
    else if (column == 4)
        showView (ViewMode::banks);
}

//==============================================================================
void PresetLibraryPage::rebuildResults()
{
    auto& section = *resultsSection;
    section.rowsContainer.removeAllChildren();
    for (auto& row : section.rows)
        if (row->preset != nullptr)
            section.spareRows[row->preset.get()] = std::move (row);
    section.rows.clear();

    if (std::exchange (section.presetListChanged, false))
    {
        std::unordered_set<const Preset*> library;
        for (const auto& p : manager.getPresets())
            library.insert (p.get());

        for (auto it = section.spareRows.begin(); it != section.spareRows.end();)
            it = library.count (it->first) != 0 ? std::next (it) : section.spareRows.erase (it);
    }

    const auto results = manager.getResults();
    const auto filter = manager.getFilter();
    const auto current = PresetManagerAccess::getCurrentPreset (manager);

    const auto criteria = filter.prefix.isNotEmpty() || ! filter.includeSubfolders || filter.phrase.isNotEmpty()
                       || filter.category.isNotEmpty() || filter.author.isNotEmpty() || ! filter.tags.isEmpty()
                       || filter.favouritesOnly;
    const auto count = static_cast<int> (results.size());
    const auto text = criteria ? (count == 1 ? juce::String ("1 PRESET MATCHING CRITERIA")
                                             : juce::String (count) + " PRESETS MATCHING CRITERIA")
                               : juce::String (count) + " PRESETS";
    section.headerLabel.setText (text, juce::dontSendNotification);
    section.noResultsLabel.setVisible (results.empty());


    section.rows.reserve (results.size());
    for (const auto& preset : results)
    {
        std::unique_ptr<VelnorPresetComponent> row;
        if (const auto spare = section.spareRows.find (preset.get()); preset != nullptr && spare != section.spareRows.end())
        {
            row = std::move (spare->second);
            section.spareRows.erase (spare);
        }
        else
        {
            const auto bank = preset != nullptr ? manager.getBankName (preset->file) : juce::String();
            row = std::make_unique<VelnorPresetComponent> (preset, bank, uiScale);
            row->addListener (this);
        }

        row->setSelected (preset != nullptr && preset == current);
        row->favouriteButton.setSelected (preset != nullptr && manager.isFavourite (preset->hash));
        section.rowsContainer.addAndMakeVisible (*row);
        // Its own colours only: the labels read theirs when they paint.
        row->lookAndFeelChanged();
        section.rows.push_back (std::move (row));
    }

    const auto order = manager.getSortOrder();
    const auto d = order.descending ? 2 : 1;
    for (size_t i = 0; i < section.tableHeader.labels.size(); ++i)
    {
        auto& label = *section.tableHeader.labels[i];
        const auto state = i == 0 ? (order.favouritesFirst ? 1 : 0)
                                  : (static_cast<int> (i) - 1 == order.column ? d : 0);
        if (label.sortState != state)
        {
            label.sortState = state;
            label.repaint();
        }
    }

    section.resized();
}

//==============================================================================
void PresetLibraryPage::refreshFilters()
{
    const auto filter = manager.getFilter();
    auto& section = *filtersSection;

    const auto fill = [] (TagBag& bag, const std::vector<FilterOption>& options, const std::function<bool (const juce::String&)>& isSelected)
    {
        bag.clearTags();
        for (const auto& option : options)
        {
            TagBag::Tag tag;
            tag.name = option.name;
            const auto selected = isSelected (option.name);
            tag.flags = (selected ? TagBag::Tag::selected : 0) | (option.matchCount > 0 || selected ? TagBag::Tag::enabled : 0);
            tag.order = option.count;
            tag.count = option.matchCount;
            bag.addTag (tag, false);
        }
        bag.sortAndLayout();
    };

    const auto authors = manager.getAuthors();

    fill (section.categoryBag, manager.getCategories (false),
          [&filter] (const juce::String& name) { return name.equalsIgnoreCase (filter.category); });
    fill (section.authorBag, authors, [&filter] (const juce::String& name) { return name.equalsIgnoreCase (filter.author); });
    fill (section.tagsBag, manager.getTags(), [&filter] (const juce::String& name) { return filter.tags.contains (name); });

    section.resized();
}

void PresetLibraryPage::tagClicked (TagBag& bag, const juce::String& text)
{
    auto& section = *filtersSection;
    if (&bag != &section.categoryBag && &bag != &section.authorBag && &bag != &section.tagsBag)
        return;

    auto filter = manager.getFilter();

    if (&bag == &section.tagsBag)
    {
        // Exact comparison both ways: a click on a selected chip removes its tag, a click on
        // any other chip adds it.
        if (filter.tags.contains (text))
            filter.tags.removeString (text);
        else
            filter.tags.add (text);
    }
    else
    {
        auto& value = &bag == &section.categoryBag ? filter.category : filter.author;
        const auto newValue = text.equalsIgnoreCase (value) ? juce::String() : text;
        if (newValue.equalsIgnoreCase (value))
            return;
        value = newValue;
    }

    PresetManagerAccess::changeFilter (manager, filter);
}

void PresetLibraryPage::refreshSearchChips()
{
    const auto bank = manager.getSelectedBank();
    const auto filter = manager.getFilter();
    auto& bar = searchSection->searchBar;

    const auto bankName = bank != nullptr ? bank->name : juce::String();
    if (bankName != bar.bankName)
    {
        bar.bankName = bankName;
        bar.updateFilters();
    }

    bar.category = filter.category;
    bar.author = filter.author;
    bar.tags = filter.tags;
    bar.clearFiltersButton.setVisible (filter.category.isNotEmpty() || filter.author.isNotEmpty() || ! filter.tags.isEmpty());
    bar.updateFilters();

    bar.searchEditor.setText (filter.phrase, false);
    bar.clearTextButton.setVisible (filter.phrase.isNotEmpty());
    updateConnectors();
}

//==============================================================================
void PresetLibraryPage::updatePreview()
{
    auto& pane = *previewSection;
    const auto current = PresetManagerAccess::getCurrentPreset (manager);
    const auto shown = current != nullptr && current != PresetManagerAccess::getDefaultPreset (manager);

    for (auto* c : std::initializer_list<juce::Component*> { &pane.descriptionEditor, &pane.categoryIcon, &pane.categoryLabel,
                                                             &pane.authorIcon, &pane.authorLabel, &pane.tagsIcon, &pane.tagsLabel,
                                                             &pane.bankIcon, &pane.bankLabel, &pane.authorLink })
        c->setVisible (shown);

    if (current == nullptr)
    {
        pane.presetLabel.setText (manager.getCurrentPresetName(), juce::dontSendNotification);
        auto font = pane.presetLabel.getFont();
        font.setItalic (true);
        pane.presetLabel.setFont (font);
        pane.presetLabel.setAlpha (0.5f);
    }
    else
    {
        const auto modified = PresetManagerAccess::isModified (manager);
        const auto name = current->getName();
        const auto text = name.isEmpty() ? juce::String ("empty") : name + (modified ? "*" : "");
        pane.presetLabel.setText (text, juce::dontSendNotification);
        auto font = pane.presetLabel.getFont();
        font.setItalic (modified || name.isEmpty());
        pane.presetLabel.setFont (font);
        pane.presetLabel.setAlpha (name.isEmpty() ? 0.5f : 1.0f);

        pane.descriptionEditor.setText (current->description, false);
        PresetPreviewPane::showValue (pane.categoryLabel, current->category);
        PresetPreviewPane::showValue (pane.authorLabel, current->author);
        pane.authorLink.setAddress (juce::URL (PresetSaver::getWebsiteText (*current)));
        pane.tags = current->tags;
        pane.updateTagsSummary();
        PresetPreviewPane::showValue (pane.bankLabel, manager.getBankName (current->file));
    }

    pane.resized();
}

void PresetLibraryPage::showTagsSummary()
{
    previewSection->updateTagsSummary();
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
    showPresetLoadFailure (preset, reason, this);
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
