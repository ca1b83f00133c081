#include "pages/presets/PresetLibraryResultsSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetManagerAccess.h"
#include "processor/VelnorAudioProcessor.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

std::vector<AdjustableTableHeader::ColumnSpec> PresetLibraryPage::ResultsSection::makeColumns (const std::vector<int>& widths)
{
    return { { makeHeartPath(), {}, widths[0], true },
             { makeSlidersPath(), "NAME", widths[1], false },
             { makeGridPath(), "CATEGORY", widths[2], false },
             { makeAuthorPath(), "AUTHOR", widths[3], false },
             { makeStackPath(), "BANK", widths[4], false } };
}

PresetLibraryPage::ResultsSection::ResultsSection (VelnorParameterFloat* scale, const std::vector<int>& widths, bool customised)
    : uiScale (scale),
      headerLabel ("RESULTS", "RESULTS", scale),
      tableHeader (makeColumns (widths), scale),
      noResultsLabel ({}, "No presets matching criteria", scale),
      widthsCustomised (customised)
{
    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (&rowsContainer, false);
    addAndMakeVisible (headerLabel);
    addAndMakeVisible (tableHeader);
    addAndMakeVisible (viewport);
    addChildComponent (noResultsLabel);
}

void PresetLibraryPage::ResultsSection::lookAndFeelChanged()
{
    headerLabel.setColour (juce::Label::backgroundColourId, findColour (VelnorColourIds::rowHighlightColourId));
}

std::vector<int> PresetLibraryPage::ResultsSection::getColumnWidths() const
{
    std::vector<int> widths;
    for (const auto& c : tableHeader.columns)
        widths.push_back (c.width);
    return widths;
}

void PresetLibraryPage::ResultsSection::applyColumnWidthsToRows()
{
    const auto widths = getColumnWidths();
    for (auto& row : rows)
        row->setColumnWidths (widths);
}

void PresetLibraryPage::ResultsSection::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth(), H = getHeight();

    viewport.setScrollBarThickness (px (10, s));

    const auto headerH = juce::jmin (H, px (22, s));
    headerLabel.setBounds (0, 0, W, headerH);
    auto y = headerH;
    y += juce::jmin (H - y, px (2, s)) + 1;
    const auto tableH = juce::jmax (0, juce::jmin (H - y, px (22, s)));
    tableHeader.setBounds (0, y, W, tableH);
    y += tableH + 2;
    viewport.setBounds (0, y, W, juce::jmax (0, H - y));

    noResultsLabel.setBounds (viewport.getBounds());

    if (! widthsCustomised)
    {
        const auto rest = static_cast<int> (static_cast<float> (W) / s) - 30;
        const auto part = [rest] (double f) { return static_cast<int> (rest * f); };
        const std::vector<int> widths { 30, part (0.4), part (0.2), part (0.2), part (0.2) };
        for (size_t i = 0; i < widths.size() && i < tableHeader.columns.size(); ++i)
            tableHeader.columns[i].width = widths[i];
        tableHeader.resized();
    }

    // One pass over the rows: each is laid out once, with its final widths.
    const auto widths = getColumnWidths();
    const auto rowW = viewport.getWidth();
    const auto rowH = px (24, s);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        const auto widthsChanged = row.columnWidths != widths;
        if (widthsChanged)
            row.columnWidths = widths;

        const juce::Rectangle<int> bounds (0, static_cast<int> (static_cast<float> (i) * 28.0f * s), rowW, rowH);
        if (row.getBounds() != bounds)
            row.setBounds (bounds);
        else if (widthsChanged)
            row.resized();
    }

    rowsContainer.setSize (rowW, rows.empty() ? 0 : rows.back()->getBottom());
    viewport.setViewPosition (0, 0);
}

void PresetLibraryPage::ResultsSection::selectCurrent (const PresetPtr& current)
{
    VelnorPresetComponent* first = nullptr;
    for (auto& row : rows)
    {
        const auto on = current != nullptr && row->preset == current;
        row->setSelected (on);
        if (on && first == nullptr)
            first = row.get();
    }

    if (first == nullptr)
        return;

    const auto top = viewport.getViewPositionY();
    const auto height = viewport.getViewHeight();
    if (first->getY() < top)
        viewport.setViewPosition (0, first->getY());
    else if (first->getBottom() > top + height)
        viewport.setViewPosition (0, first->getBottom() - height);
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
