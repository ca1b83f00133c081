#pragma once

#include "pages/presets/AdjustableTableHeader.h"
#include "pages/presets/VelnorPresetComponent.h"
#include "presets/PresetIndex.h"
#include "ui/VelnorLabel.h"

#include <memory>
#include <unordered_map>
#include <vector>

// The lower half of the library page: the result count, the adjustable table header and
// one row per result in a vertically scrolling list.
class PresetLibraryResultsSection : public juce::Component
{
public:
    // Hands every key on, so the arrows reach the page instead of scrolling the list.
    class Viewport : public juce::Viewport
    {
    public:
        bool keyPressed (const juce::KeyPress&) override { return false; }
    };

    static std::vector<AdjustableTableHeader::ColumnSpec> makeColumns (const std::vector<int>& widths);
    static std::vector<int> defaultWidths() { return { 30, 130, 130, 130, 130 }; }

    PresetLibraryResultsSection (VelnorParameterFloat* uiScale, const std::vector<int>& widths, bool customised);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    std::vector<int> getColumnWidths() const;
    void applyColumnWidthsToRows();

    // Selects the rows of the current preset and scrolls the first of them into view.
    void selectCurrent (const PresetPtr& current);

    VelnorParameterFloat* const uiScale;
    VelnorLabel headerLabel;
    AdjustableTableHeader tableHeader;
    VelnorLabel noResultsLabel;
    Viewport viewport;
    juce::Component rowsContainer;
    std::vector<std::unique_ptr<VelnorPresetComponent>> rows;

    // Rows of presets that left the results, kept for when they come back: a sort, a search
    // or a filter then moves rows instead of building them. After a new preset list only the
    // rows of presets still in it are kept, so it never holds more than one row per preset
    // of the library.
    std::unordered_map<const Preset*, std::unique_ptr<VelnorPresetComponent>> spareRows;
    bool presetListChanged = false;
    bool widthsCustomised = false;
};
