#include "pages/presets/TagBag.h"

#include "ui/ControlDrawing.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace
{
constexpr int tagChipColourId = 0x2000000F;

// Nearest whole pixel, halves to even.
int roundHalfEven (float v)
{
    return static_cast<int> (std::nearbyint (v));
}

juce::String chipText (const juce::String& name, int count, bool withSpace)
{
    if (count == -1)
        return name;
    return name + (withSpace ? " " : "") + juce::String (count);
}
} // namespace

//==============================================================================
TagBag::TagComponent::TagComponent (TagBag* ownerBag, const Tag& tag, VelnorParameterFloat* scale)
    : owner (ownerBag), name (tag.name), flags (tag.flags), order (tag.order), count (tag.count), uiScale (scale)
{
    setBufferedToImage (true);
    setWantsKeyboardFocus (false);
}

juce::Point<int> TagBag::TagComponent::getIdealSize()
{
    const auto font = getLookAndFeel().getAlertWindowFont().withHeight (14.0f);
    auto width = static_cast<int> (std::ceil (font.getStringWidthFloat (chipText (name, count, false)))) + 10;
    if ((flags & Tag::removable) != 0)
        width += 13;
    return { width, 18 };
}

bool TagBag::TagComponent::isInRemoveZone (juce::Point<int> p) const
{
    const auto w = getWidth();
    const auto h = getHeight();
    return (flags & Tag::removable) != 0 && p.x >= w - juce::jmin (w, h) && p.x < w && p.y < h;
}

void TagBag::TagComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto over = isInRemoveZone (e.getPosition());
    if (over != hoverRemove)
    {
        hoverRemove = over;
        repaint();
    }
}

void TagBag::TagComponent::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void TagBag::TagComponent::mouseExit (const juce::MouseEvent&)
{
    if (hoverRemove)
    {
        hoverRemove = false;
        repaint();
    }
}

void TagBag::TagComponent::mouseUp (const juce::MouseEvent& e)
{
    if ((flags & Tag::enabled) == 0 || e.mouseWasDraggedSinceMouseDown())
        return;

    // The owner may rebuild the bag (deleting this chip) from inside a callback.
    auto* bag = owner;
    if ((flags & Tag::addButton) != 0)
    {
        bag->listeners.call ([bag] (Listener& l) { l.addTagRequested (*bag); });
        return;
    }

    const auto chipName = name;
    if (isInRemoveZone (e.getPosition()))
        bag->listeners.call ([bag, &chipName] (Listener& l) { l.tagRemoved (*bag, chipName); });
    else
        bag->listeners.call ([bag, &chipName] (Listener& l) { l.tagClicked (*bag, chipName); });
}

void TagBag::TagComponent::paint (juce::Graphics& g)
{
    const auto s = UiScale::factor (uiScale);
    const auto w = getWidth();
    const auto h = getHeight();
    const bool enabled = (flags & Tag::enabled) != 0;
    const bool selected = (flags & Tag::selected) != 0;
    const bool removable = (flags & Tag::removable) != 0;

    juce::Colour c;
    if (hoverRemove && enabled)
        c = findColour (tagChipColourId);
    else if (selected)
        c = findColour (VelnorColourIds::accentColourId);
    else
        c = findColour (VelnorColourIds::textColourId).withAlpha (static_cast<juce::uint8> (enabled ? 0xff : 0x80));

    const juce::Rectangle<float> rect (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h));
    if (selected)
    {
        g.setColour (c);
        g.fillRect (rect);
        g.setColour (findColour (VelnorColourIds::backgroundColourId));
    }
    else
    {
        g.setColour (c);
        juce::Path outline;
        outline.addRectangle (rect);
        g.strokePath (outline, ControlDrawing::stroke (1.0f));
    }

    g.setFont (getLookAndFeel().getAlertWindowFont().withHeight (14.0f * s));
    const int dx = removable ? static_cast<int> (5.0f * s - static_cast<float> (h / 2)) : 0;
    g.drawText (chipText (name, count, true), juce::Rectangle<int> (dx, 0, w, h), juce::Justification::centred, true);

    if (removable)
    {
        const auto m = juce::jmin (w, h);
        const auto i = UiScale::px (6.0f, s);
        const auto a = static_cast<float> (juce::jmax (0, m - 2 * i));
        const auto b = static_cast<float> (juce::jmax (0, h - 2 * i));
        const auto x0 = static_cast<float> (w + i - m);
        const auto y0 = static_cast<float> (i);
        g.setColour (findColour (VelnorColourIds::textColourId));
        g.drawLine (x0, y0, x0 + a, y0 + b, 1.0f);
        g.drawLine (x0 + a, y0, x0, y0 + b, 1.0f);
    }
}

//==============================================================================
TagBag::TagBag (VelnorParameterFloat* scale, bool withAddChip)
    : uiScale (scale)
{
    addAndMakeVisible (viewport);
    viewport.setScrollBarThickness (4);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setViewedComponent (&content, false);

    if (withAddChip)
    {
        addChip = std::make_unique<TagComponent> (this, Tag { "+", Tag::enabled | Tag::addButton, std::numeric_limits<int>::max(), -1 },
                                                  uiScale);
        content.addAndMakeVisible (*addChip);
    }
}

TagBag::~TagBag()
{
    viewport.setViewedComponent (nullptr, false);
}

void TagBag::addTag (const Tag& tag, bool sortAndLayoutNow)
{
    const bool present = std::any_of (tags.begin(), tags.end(), [&tag] (const auto& t) { return t->name == tag.name; });
    if (! present)
    {
        auto chip = std::make_unique<TagComponent> (this, tag, uiScale);
        chip->setEnabled ((tag.flags & Tag::enabled) != 0);
        content.addAndMakeVisible (*chip);
        tags.push_back (std::move (chip));
        if (sortAndLayoutNow)
            sortAndLayout();
    }

    resized();
}

void TagBag::clearTags()
{
    tags.clear();
}

void TagBag::sortAndLayout()
{
    std::stable_sort (tags.begin(), tags.end(), [] (const auto& a, const auto& b)
    {
        if (a->order != b->order)
            return a->order > b->order;
        return a->name.compare (b->name) < 0;
    });
    resized();
}

TagBag::Layout TagBag::computeLayout (const std::vector<float>& preferredWidths, float W, float s)
{
    const float gap = 5.0f * s;
    const float rowHeight = 18.0f * s;

    std::vector<std::vector<float>> rows (1);
    float x = 0.0f;
    for (auto preferred : preferredWidths)
    {
        const float cap = (x > 0.0f && x < W / 2.0f) ? W - x : W / 2.0f - gap;
        const float width = juce::jmin (preferred * s, cap);
        if (x > 0.0f && x + width > W)
        {
            auto& row = rows.back();
            float sum = 0.0f;
            for (auto v : row)
                sum += v;
            if (sum > 0.0f)
            {
                const float factor = (W - static_cast<float> (row.size() - 1) * gap) / sum;
                for (auto& v : row)
                    v *= factor;
            }
            rows.emplace_back();
            x = 0.0f;
        }
        rows.back().push_back (width);
        x += width + gap;
    }

    Layout layout;
    if (preferredWidths.empty())
        return layout;

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        float rx = 0.0f;
        if (k + 1 == rows.size())
        {
            float sum = 0.0f;
            for (auto v : row)
                sum += v;
            rx = (W - (static_cast<float> (row.size() - 1) * gap + sum)) / 2.0f;
        }

        const float y = static_cast<float> (k) * (rowHeight + gap);
        for (auto width : row)
        {
            const int x1 = roundHalfEven (rx);
            const int y1 = roundHalfEven (y);
            layout.bounds.emplace_back (x1, y1, roundHalfEven (rx + width) - x1, roundHalfEven (y + rowHeight) - y1);
            rx += width + gap;
        }
    }

    layout.contentHeight = static_cast<int> (static_cast<float> (rows.size()) * (rowHeight + gap));
    return layout;
}

void TagBag::resized()
{
    std::vector<TagComponent*> items;
    for (auto& t : tags)
        items.push_back (t.get());
    if (addChip != nullptr)
        items.push_back (addChip.get());

    std::vector<float> widths;
    for (auto* item : items)
        widths.push_back (static_cast<float> (item->getIdealSize().x));

    const auto layout = computeLayout (widths, static_cast<float> (getWidth()), UiScale::factor (uiScale));
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBounds (layout.bounds[i]);

    viewport.setBounds (getLocalBounds());
    content.setBounds (0, 0, getWidth(), layout.contentHeight);
}
