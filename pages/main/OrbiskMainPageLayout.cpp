#include "pages/main/OrbiskMainPageLayout.h"

#include <algorithm>

namespace
{
using Rect = OrbiskMainPageLayout::Rect;

// Cuts never take a negative amount, so a page narrower than the design only empties the
// later slices.
Rect left (Rect& r, int n)   { return r.removeFromLeft (std::max (0, n)); }
Rect right (Rect& r, int n)  { return r.removeFromRight (std::max (0, n)); }
Rect top (Rect& r, int n)    { return r.removeFromTop (std::max (0, n)); }
Rect bottom (Rect& r, int n) { return r.removeFromBottom (std::max (0, n)); }

Rect centred (Rect r, int w, int h) { return r.withSizeKeepingCentre (std::max (0, w), std::max (0, h)); }

// S (b) is the scaled length whose base is b; the few lengths taken from s directly use it.
template <typename SizeOf>
OrbiskMainPageLayout layOut (int width, int height, float s, SizeOf S)
{
    using LowerBlock = OrbiskMainPageLayout::LowerBlock;
    OrbiskMainPageLayout L;
    const auto byScale = [s] (float length) { return static_cast<int> (length * s); };

    const int W = std::max (0, width);
    const int H = std::max (0, height);

    // Frame.
    Rect area (0, 0, W, H);
    left (area, S (4));
    right (area, S (4));
    top (area, std::min (H, S (16)));

    // Input and output columns; the divider lines run from 40 to 5 above the bottom.
    const int lineBottom = static_cast<int> (static_cast<float> (H) - 5.0f * s);
    const int lineY = std::min (byScale (40.0f), lineBottom);
    const int lineHeight = std::max (0, lineBottom - byScale (40.0f));

    const auto meterColumn = [&] (Rect column, Rect& label, Rect& knob, Rect& meter)
    {
        label = top (column, S (14));
        top (column, byScale (4.0f));
        knob = top (column, S (23));
        top (column, byScale (6.0f));
        meter = column;
    };

    meterColumn (left (area, S (60)), L.inputLabel, L.inputKnob, L.inputMeter);
    const auto inputLineColumn = left (area, S (32));
    L.inputLine = { inputLineColumn.getX(), lineY, inputLineColumn.getWidth(), lineHeight };

    meterColumn (right (area, S (60)), L.outputLabel, L.outputKnob, L.outputMeter);
    const auto outputLineColumn = right (area, S (32));
    L.outputLine = { outputLineColumn.getX(), lineY, outputLineColumn.getWidth(), lineHeight };

    // Central column and header.
    bottom (area, S (16));
    auto header = top (area, S (35));

    // Header: the wide logo spills p beyond its slice on every side.
    const int p = byScale (12.0f);
    left (header, byScale (4.0f));
    L.leftLogo = left (header, static_cast<int> (static_cast<float> (S (208)) + 12.0f * s)).expanded (p, p);
    left (header, S (16));
    L.rightLogo = right (header, S (208));
    right (header, S (16));
    auto group = centred (left (header, S (4) + 2 * S (80)), S (4) + 2 * S (80), S (24));
    L.activeToggle = left (group, S (80)).reduced (0, 1);
    left (group, S (4));
    L.clearButton = left (group, S (80) / 2).reduced (0, 1);

    // Everything below the header.
    L.bypassOverlay = area;

    // Controls row: four columns of colW, caption above, controls below.
    top (area, S (22));
    auto row = top (area, 2 * S (23));
    const int colW = row.getWidth() / 4;
    const int k = std::max (0, (colW - 2 * (S (4) + S (16))) / 3);

    {
        auto column = left (row, colW);
        L.gridLabel = top (column, S (23));
        auto controls = bottom (column, S (23));
        left (controls, 3 * S (16));
        L.stepsBox = right (controls, 3 * S (16));
        right (controls, S (4));
        L.gridBox = controls;
    }
    {
        auto column = left (row, colW);
        L.tempoLabel = top (column, S (23));
        auto controls = bottom (column, S (23));
        left (controls, 2 * S (16));
        right (controls, 2 * S (16));
        L.syncToggle = left (controls, k).reduced (0, 1);
        left (controls, S (4));
        L.tempoKnob = controls;
    }
    {
        auto column = left (row, colW);
        L.snapLabel = top (column, S (23));
        auto controls = bottom (column, S (23));
        left (controls, S (16));
        right (controls, S (16));
        L.snapTripletButton = right (controls, k).reduced (0, 1);
        right (controls, S (4));
        L.snapDottedButton = right (controls, k).reduced (0, 1);
        right (controls, S (4));
        L.snapNoteButton = right (controls, k).reduced (0, 1);
        L.snapStepButton = L.snapDottedButton.reduced (0, 1);
    }
    {
        auto column = left (row, colW);
        L.behaviorLabel = top (column, S (23));
        auto controls = bottom (column, S (23));
        left (controls, 3 * S (16));
        right (controls, 3 * S (16));
        L.behaviorBox = controls;
    }

    // Stem displays: the lower one ends a pixel above the band and overlaps the upper by one row.
    top (area, S (22));
    const auto band = top (area, S (300)).expanded (p, 0);
    const int half = (band.getHeight() - S (0)) / 2;
    const int upperHeight = std::min (band.getHeight(), half);
    L.upperDisplay = { band.getX(), band.getY(), band.getWidth(), upperHeight };
    const int lowerHeight = std::min (band.getHeight() - upperHeight, half);
    L.lowerDisplay = { band.getX(), band.getBottom() - lowerHeight - 1, band.getWidth(), lowerHeight };

    // Middle row: delay block centred, mixer at the left, filter at the right.
    top (area, S (22));
    const int blockWidth = 3 * S (70) + 2 * S (4);
    const int middleHeight = S (18) + S (8) + S (85) + S (8) + S (23);
    auto middle = top (area, std::min (area.getHeight(), middleHeight));
    const int rowY = middle.getY();
    const int rowH = middle.getHeight();

    const auto knobSlots = [&] (Rect& column, Rect& upper, Rect& lower)
    {
        upper = top (column, S (23) + 2).expanded (2, 2);
        lower = bottom (column, S (23) + 2).expanded (2, 2);
    };

    {
        auto block = centred (middle, blockWidth, middleHeight);
        L.delayTitle = top (block, S (18));
        top (block, S (8));

        auto first = left (block, S (70));
        L.firstEchoLabel = bottom (first, S (23));
        bottom (first, S (8));
        knobSlots (first, L.firstEchoTopKnob, L.firstEchoBottomKnob);

        auto links = left (block, S (70) + 2 * S (4));
        const int linksWidth = links.getWidth();
        L.echoLinkToggle = centred (bottom (links, S (23)), S (64), S (23) - 2);
        bottom (links, S (8));
        L.leftLabel = centred (top (links, S (23) + 2), linksWidth, S (23));
        L.rightLabel = centred (bottom (links, S (23) + 2), linksWidth, S (23));
        L.channelLinkToggle = centred (links, S (64), S (23)).reduced (0, 1);

        auto repeat = block;
        L.repeatEchoLabel = bottom (repeat, S (23));
        bottom (repeat, S (8));
        knobSlots (repeat, L.repeatEchoTopKnob, L.repeatEchoBottomKnob);
    }
    {
        auto block = left (middle, std::min (middle.getWidth(), blockWidth)).reduced (1, 0);
        L.mixerTitle = top (block, S (18));
        top (block, S (8));
        const int mcw = (3 * S (70) - S (4)) / 4;

        const auto sliderColumn = [&] (Rect& slider, Rect& knob)
        {
            auto column = left (block, mcw);
            knob = bottom (column, S (23));
            bottom (column, S (8) - 2);
            slider = column;
        };
        sliderColumn (L.drySlider, L.dryFxKnob);
        left (block, S (4));
        sliderColumn (L.wetSlider, L.widthKnob);

        auto feedback = right (block, S (4) + 2 * mcw);
        L.feedbackLinkToggle = centred (bottom (feedback, S (23)), S (64), S (23)).reduced (0, 1);
        bottom (feedback, S (8) - 2);
        L.feedbackLeftSlider = left (feedback, mcw);
        L.feedbackRightSlider = right (feedback, mcw);
    }
    {
        const int fw = std::min (middle.getWidth(), blockWidth);
        const int fx = middle.getRight() - fw;
        L.filterOverlay = { fx - 4, rowY + S (18), fw + 8, std::max (0, rowH - S (18)) };
        L.filterTitle = { fx + 1, rowY, std::max (0, fw - 2), S (18) };
        L.filterButton = { fx + 1, rowY, S (18), S (18) };

        const int innerY = rowY + S (18) + S (8);
        Rect inner (fx + 1, innerY, std::max (0, fw - 2), std::max (0, rowH - S (18) - S (8)));
        auto boxes = bottom (inner, S (23));
        L.highpassModeBox = left (boxes, S (70)).reduced (0, 1);
        L.lowpassModeBox = right (boxes, S (70)).reduced (0, 1);
        bottom (inner, S (8));
        L.filterEditor = inner.expanded (byScale (6.0f), byScale (4.0f));
    }

    // Lower row, never clipped: it may run past the page bottom.
    top (area, std::min (area.getHeight(), S (22)));
    const int y2 = area.getY();
    const int h2 = S (18) + S (8) + S (70) + S (8) + S (23);
    Rect lower (area.getX(), y2, area.getWidth(), h2);

    const auto frame = [&] (LowerBlock& b, Rect blockArea)
    {
        const int bx = blockArea.getX();
        const int bw = blockArea.getWidth();
        b.overlay = { bx, y2 + S (18), bw, h2 - S (18) };
        b.title = { bx + 1, y2, std::max (0, bw - 2), S (18) };
        b.button = { bx + 1, y2, S (18), S (18) };
        return Rect (bx, y2 + S (18) + S (8), bw, h2 - S (18) - S (8));
    };
    const auto column = [&] (LowerBlock& b, int slot, Rect columnArea)
    {
        b.knobs[static_cast<size_t> (slot)] = top (columnArea, S (70));
        top (columnArea, S (8));
        b.controls[static_cast<size_t> (slot)] = columnArea;
    };

    {
        auto columns = frame (L.character, centred (lower, 2 * S (70) + S (4), h2));
        column (L.character, 0, left (columns, S (70)));
        left (columns, S (4));
        column (L.character, 2, right (columns, S (70)));
    }
    {
        auto columns = frame (L.dynamics, left (lower, std::min (lower.getWidth(), blockWidth)));
        column (L.dynamics, 0, left (columns, S (70)));
        left (columns, S (4));
        column (L.dynamics, 1, left (columns, S (70)));
        column (L.dynamics, 2, right (columns, S (70)));
    }
    {
        auto columns = frame (L.soundstage, right (lower, std::min (lower.getWidth(), blockWidth)));
        column (L.soundstage, 0, left (columns, S (70)));
        left (columns, S (4));
        column (L.soundstage, 1, left (columns, S (70)));
        column (L.soundstage, 2, right (columns, S (70)));
    }

    return L;
}
} // namespace

OrbiskMainPageLayout::Sizes OrbiskMainPageLayout::makeSizes (VelnorParameterFloat* uiScale)
{
    Sizes sizes;
    for (size_t i = 0; i < sizes.size(); ++i)
        sizes[i] = ScaledSize { baseSizes[i], uiScale };
    return sizes;
}

OrbiskMainPageLayout OrbiskMainPageLayout::compute (int width, int height, const Sizes& sizes, float s)
{
    // The entry with base b gives S (b): entries of equal base are equal, so the first serves.
    return layOut (width, height, s, [&sizes, s] (int base)
    {
        for (size_t i = 0; i < baseSizes.size(); ++i)
            if (baseSizes[i] == base)
                return sizes[i].get();

        jassertfalse;   // a length the table does not hold
        return scaled (base, s);
    });
}

OrbiskMainPageLayout OrbiskMainPageLayout::compute (int width, int height, float s)
{
    return layOut (width, height, s, [s] (int base) { return scaled (base, s); });
}
