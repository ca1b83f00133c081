#pragma once

#include "ui/VelnorLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VelnorParameterFloat;

// A column title with an icon and a sort triangle. Inside the header it only draws.
class VelnorSortLabel : public VelnorLabel
{
public:
    VelnorSortLabel (const juce::String& title, const juce::Path& icon, VelnorParameterFloat* uiScale);

    // Title width in the label font plus three label heights, in pixels at the current scale.
    int getMinimumWidth();

    // The sort triangle of a label w by h whose title is textWidth wide, at scale s: its left
    // edge 4 s right of the centred title, q wide, between the rows top and bottom.
    struct SortTriangle
    {
        float x = 0.0f;
        int width = 0, top = 0, bottom = 0;
    };
    static SortTriangle computeSortTriangle (int width, int height, int textWidth, float s);

    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::Path icon;
    juce::Path fittedIcon;
    int sortState = 0;      // 0 none, 1 ascending, 2 descending; icon-only: non-zero is active
};

// The results table's column header: sort labels whose dividers can be dragged. Widths are
// kept at UI scale 1 so they survive scale changes and can be stored as plain numbers.
class AdjustableTableHeader : public juce::Component
{
public:
    struct Column
    {
        int width = 0;      // pixels at UI scale 1
        bool fixed = false;
    };

    // A column as the owner describes it: the title may be empty for an icon-only column.
    struct ColumnSpec
    {
        juce::Path icon;
        juce::String title;
        int width = 0;
        bool fixed = false;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void columnWidthsChanged (AdjustableTableHeader& header) = 0;
        virtual void columnClicked (AdjustableTableHeader& header, int column) = 0;
        virtual void columnIconClicked (AdjustableTableHeader& header, int column) = 0;
    };

    AdjustableTableHeader (const std::vector<ColumnSpec>& headings, VelnorParameterFloat* uiScale);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void updateCursor (int x);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    // The divider (right edge of column i) within 5 pixels at scale 1 of x, or -1.
    int findDivider (int x) const;

    // Widens the last resizable column so the widths add up to the width at scale 1.
    static void fitColumns (std::vector<Column>& columns, int width, float scale);

    // Label bounds for fitted columns.
    static std::vector<juce::Rectangle<int>> computeLabelBounds (const std::vector<Column>& columns, int width, int height,
                                                                 float scale);

    std::vector<std::unique_ptr<VelnorSortLabel>> labels;
    std::vector<Column> columns;

private:
    float getScale() const;

    VelnorParameterFloat* const uiScale;
    std::vector<Column> widthsAtMouseDown;
    int pressedColumn = -1;
    int draggedDivider = -1;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdjustableTableHeader)
};
