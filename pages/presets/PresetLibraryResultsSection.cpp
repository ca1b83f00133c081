#include "pages/presets/PresetLibraryResultsSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

std::vector<AdjustableTableHeader::ColumnSpec> PresetLibraryResultsSection::makeColumns (const std::vector<int>& widths)
{
    return { { makeHeartPath(), {}, widths[0], true },
             { makeSlidersPath(), "NAME", widths[1], false },
             { makeGridPath(), "CATEGORY", widths[2], false },
             { makeAuthorPath(), "AUTHOR", widths[3], false },
             { makeStackPath(), "BANK", widths[4], false } };
}

PresetLibraryResultsSection::PresetLibraryResultsSection (VelnorParameterFloat* scale, const std::vector<int>& widths, bool customised)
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

void PresetLibraryResultsSection::lookAndFeelChanged()
{
    headerLabel.setColour (juce::Label::backgroundColourId, findColour (VelnorColourIds::rowHighlightColourId));
}

std::vector<int> PresetLibraryResultsSection::getColumnWidths() const
{
    std::vector<int> widths;
    for (const auto& c : tableHeader.columns)
        widths.push_back (c.width);
    return widths;
}

void PresetLibraryResultsSection::applyColumnWidthsToRows()
{
    const auto widths = getColumnWidths();
    for (auto& row : rows)
        row->setColumnWidths (widths);
}

void PresetLibraryResultsSection::resized()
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

void PresetLibraryResultsSection::selectCurrent (const PresetPtr& current)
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
