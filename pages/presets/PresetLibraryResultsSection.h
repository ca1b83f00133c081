#pragma once

#include "pages/presets/PresetLibraryPage.h"

// The lower half of the library page: the result count, the adjustable table header and
// one row per result in a vertically scrolling list.
class PresetLibraryPage::ResultsSection : public juce::Component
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

    ResultsSection (VelnorParameterFloat* uiScale, const std::vector<int>& widths, bool customised);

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
    bool widthsCustomised = false;
};
