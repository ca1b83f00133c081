#include "pages/presets/AdjustableTableHeader.h"

#include "ui/ControlDrawing.h"
#include "ui/LabelTextWidth.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

#include <cmath>
#include <cstdlib>

//==============================================================================
VelnorSortLabel::VelnorSortLabel (const juce::String& title, const juce::Path& iconPath, VelnorParameterFloat* scale)
    : VelnorLabel ({}, title, scale), icon (iconPath), fittedIcon (iconPath)
{
}

int VelnorSortLabel::getMinimumWidth()
{
    return getLabelTextWidth (*this) + 3 * getHeight();
}

VelnorSortLabel::SortTriangle VelnorSortLabel::computeSortTriangle (int w, int h, int textWidth, float s)
{
    // Halves and the s added to the rows stay fractional until the end, so the triangle keeps
    // its place at fractional scales.
    const auto seven = static_cast<float> (UiScale::px (7.0f, s));
    SortTriangle t;
    t.x = static_cast<float> (UiScale::px (4.0f, s)) + static_cast<float> (textWidth + w) / 2.0f;
    t.width = UiScale::px (14.0f, s);
    t.top = static_cast<int> ((static_cast<float> (h) - seven) / 2.0f + s);
    t.bottom = static_cast<int> ((static_cast<float> (h) + seven) / 2.0f + s);
    return t;
}

void VelnorSortLabel::resized()
{
    VelnorLabel::resized();

    const auto w = getWidth();
    const auto h = getHeight();
    const auto area = getText().isEmpty() ? juce::Rectangle<int> ((w - h) / 2, 0, h, h)
                                          : juce::Rectangle<int> (4, 4, juce::jmax (0, juce::jmin (w, h) - 8), juce::jmax (0, h - 8));
    fittedIcon = icon;
    const auto bounds = icon.getBounds();
    if (! area.isEmpty() && bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        fittedIcon.applyTransform (icon.getTransformToScaleToFit (area.toFloat(), true, juce::Justification::centred));
}

void VelnorSortLabel::paint (juce::Graphics& g)
{
    const auto s = getScaleFactor();
    g.fillAll (findColour (VelnorColourIds::foregroundColourId).withAlpha (static_cast<juce::uint8> (0x1a)));

    const bool iconOnly = getText().isEmpty();
    if (iconOnly && sortState != 0)
    {
        g.setColour (findColour (VelnorColourIds::accentColourId));
        g.fillPath (fittedIcon);
    }
    else
    {
        g.setColour (findColour (VelnorColourIds::textColourId));
        g.strokePath (fittedIcon, ControlDrawing::stroke (1.0f));
    }

    if (iconOnly)
        return;

    g.setFont (getLookAndFeel().getLabelFont (*this));
    g.setColour (findColour (VelnorColourIds::textColourId));
    g.drawText (getText(), getLocalBounds(), juce::Justification::centred, false);

    if (sortState == 1 || sortState == 2)
    {
        const auto t = computeSortTriangle (getWidth(), getHeight(), getLabelTextWidth (*this), s);
        const auto x = t.x;
        const auto q = static_cast<float> (t.width);
        const auto top = static_cast<float> (t.top);
        const auto bottom = static_cast<float> (t.bottom);

        juce::Path triangle;
        if (sortState == 2)
            triangle.addTriangle (x, top, x + q, top, x + q / 2.0f, bottom);
        else
            triangle.addTriangle (x, bottom, x + q, bottom, x + q / 2.0f, top);
        g.setColour (findColour (VelnorColourIds::foregroundColourId));
        g.fillPath (triangle);
    }
}

//==============================================================================
AdjustableTableHeader::AdjustableTableHeader (const std::vector<ColumnSpec>& headings, VelnorParameterFloat* scale)
    : uiScale (scale)
{
    for (const auto& heading : headings)
    {
        labels.push_back (std::make_unique<VelnorSortLabel> (heading.title, heading.icon, uiScale));
        columns.push_back ({ heading.width, heading.fixed });
        addAndMakeVisible (*labels.back());
    }

    setInterceptsMouseClicks (true, false);
}

float AdjustableTableHeader::getScale() const
{
    return UiScale::factor (uiScale);
}

int AdjustableTableHeader::findDivider (int x) const
{
    const auto u = static_cast<int> (static_cast<float> (x) / getScale());
    int edge = 0;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        edge += columns[i].width;
        if (std::abs (u - edge) < 6)
            return static_cast<int> (i);
    }
    return -1;
}

void AdjustableTableHeader::updateCursor (int x)
{
    const auto d = draggedDivider != -1 ? draggedDivider : findDivider (x);
    const auto n = static_cast<int> (columns.size());
    const bool resizable = d >= 0 && d + 1 < n && ! columns[static_cast<size_t> (d)].fixed
                           && ! columns[static_cast<size_t> (d + 1)].fixed;
    setMouseCursor (resizable ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void AdjustableTableHeader::mouseMove (const juce::MouseEvent& e)  { updateCursor (e.x); }
void AdjustableTableHeader::mouseEnter (const juce::MouseEvent& e) { updateCursor (e.x); }
void AdjustableTableHeader::mouseExit (const juce::MouseEvent& e)  { updateCursor (e.x); }

void AdjustableTableHeader::mouseDown (const juce::MouseEvent& e)
{
    widthsAtMouseDown = columns;
    draggedDivider = findDivider (e.x);
    if (draggedDivider != -1)
        return;

    const auto u = static_cast<int> (static_cast<float> (e.x) / getScale());
    pressedColumn = -1;
    int edge = 0;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        edge += columns[i].width;
        if (u < edge)
        {
            pressedColumn = static_cast<int> (i);
            break;
        }
    }
}

void AdjustableTableHeader::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedDivider == -1 || widthsAtMouseDown.size() != columns.size())
        return;

    const auto n = static_cast<int> (columns.size());
    int left = -1, right = -1;
    for (int i = draggedDivider; i >= 0; --i)
        if (! columns[static_cast<size_t> (i)].fixed) { left = i; break; }
    for (int i = draggedDivider + 1; i < n; ++i)
        if (! columns[static_cast<size_t> (i)].fixed) { right = i; break; }
    if (left == -1 || right == -1)
        return;

    const auto s = getScale();
    const auto delta = static_cast<int> (static_cast<float> (juce::roundToInt (static_cast<float> (e.x - e.getMouseDownX()))) / s);
    const auto l0 = widthsAtMouseDown[static_cast<size_t> (left)].width;
    const auto r0 = widthsAtMouseDown[static_cast<size_t> (right)].width;
    const auto minL = static_cast<int> (static_cast<float> (labels[static_cast<size_t> (left)]->getMinimumWidth()) / s);
    const auto minR = static_cast<int> (static_cast<float> (labels[static_cast<size_t> (right)]->getMinimumWidth()) / s);

    int change = 0;
    if (delta < 0)
    {
        change = juce::jmax (l0 + delta, minL) - l0;
    }
    else
    {
        const auto newRight = juce::jmax (r0 - delta, minR);
        change = juce::jmin (r0 - newRight, delta);
    }

    columns[static_cast<size_t> (left)].width = l0 + change;
    columns[static_cast<size_t> (right)].width = r0 - change;

    listeners.call ([this] (Listener& l) { l.columnWidthsChanged (*this); });
    resized();
}

void AdjustableTableHeader::mouseUp (const juce::MouseEvent& e)
{
    const auto column = pressedColumn;
    pressedColumn = -1;
    draggedDivider = -1;
    updateCursor (e.x);

    if (column == -1 || e.mouseWasDraggedSinceMouseDown())
        return;

    auto& label = *labels[static_cast<size_t> (column)];
    if (label.getText().isNotEmpty() && e.x < label.getX() + label.getHeight())
        listeners.call ([this, column] (Listener& l) { l.columnIconClicked (*this, column); });
    else
        listeners.call ([this, column] (Listener& l) { l.columnClicked (*this, column); });
}

void AdjustableTableHeader::fitColumns (std::vector<Column>& cols, int width, float s)
{
    for (auto i = static_cast<int> (cols.size()) - 1; i >= 0; --i)
    {
        if (cols[static_cast<size_t> (i)].fixed)
            continue;

        int others = 0;
        for (size_t j = 0; j < cols.size(); ++j)
            if (static_cast<int> (j) != i)
                others += cols[j].width;
        cols[static_cast<size_t> (i)].width = static_cast<int> (static_cast<float> (width) / s - static_cast<float> (others));
        return;
    }
}

std::vector<juce::Rectangle<int>> AdjustableTableHeader::computeLabelBounds (const std::vector<Column>& cols, int width,
                                                                             int height, float s)
{
    std::vector<juce::Rectangle<int>> bounds;
    int before = 0;
    for (size_t i = 0; i < cols.size(); ++i)
    {
        const auto a = i == 0 ? 0 : before + 1;
        const auto z = i + 1 == cols.size() ? static_cast<int> (static_cast<float> (width) / s) : before + cols[i].width - 1;
        bounds.emplace_back (static_cast<int> (static_cast<float> (a) * s), 0,
                             juce::jmax (0, static_cast<int> (static_cast<float> (z - a) * s)), height);
        before += cols[i].width;
    }
    return bounds;
}

void AdjustableTableHeader::resized()
{
    const auto s = getScale();
    fitColumns (columns, getWidth(), s);
    const auto bounds = computeLabelBounds (columns, getWidth(), getHeight(), s);
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i]->setBounds (bounds[i]);
}
