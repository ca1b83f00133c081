#include "pages/presets/PresetSearchBar.h"

#include "pages/presets/DelayedLambdaCaller.h"
#include "pages/presets/PresetBrowserIcons.h"
#include "ui/LabelTextWidth.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

namespace
{
void outline (juce::Graphics& g, juce::Rectangle<int> r)
{
    g.drawRect (r, 1);
}
} // namespace

//==============================================================================
PresetSearchBar::Filter::Filter (PresetSearchBar* ownerBar, const juce::Path& iconPath, const juce::String& text,
                                 bool bank, VelnorParameterFloat* scale)
    : owner (ownerBar), isBank (bank), uiScale (scale), icon (iconPath, 2, scale), label (text, text, scale)
{
    setInterceptsMouseClicks (true, false);
    addAndMakeVisible (icon);
    icon.setInterceptsMouseClicks (false, false);
    icon.setWantsKeyboardFocus (false);
    addAndMakeVisible (label);
    label.setJustificationType (juce::Justification::left);
    label.setMinimumHorizontalScale (1.0f);
}

int PresetSearchBar::Filter::getPreferredWidth()
{
    return static_cast<int> (static_cast<float> (getLabelTextWidth (label))
                             + 18.0f * UiScale::factor (uiScale));
}

void PresetSearchBar::Filter::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = UiScale::factor (uiScale);
    const auto i = juce::jmin (w, UiScale::px (16.0f, s));
    const auto g = juce::jmin (w - i, UiScale::px (2.0f, s));
    icon.setBounds (0, 0, i, h);
    label.setBounds (i + g, 0, w - i - g, h);
}

void PresetSearchBar::Filter::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    // The owner may rebuild the chips (deleting this one) from inside the callback.
    auto* bar = owner;
    if (isBank)
        bar->listeners.call ([bar] (Listener& l) { l.banksRequested (*bar); });
    else
        bar->listeners.call ([bar] (Listener& l) { l.filtersRequested (*bar); });
}

//==============================================================================
PresetSearchBar::PresetSearchBar (VelnorParameterFloat* scale)
    : uiScale (scale),
      searchIcon (makeMagnifierPath(), 7, scale),
      clearTextButton (0, scale),
      clearFiltersButton (0, scale)
{
    addAndMakeVisible (searchEditor);
    searchEditor.addListener (this);
    searchEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour());
    applyHint();

    addAndMakeVisible (searchIcon);
    searchIcon.setAlpha (0.5f);
    searchIcon.setInterceptsMouseClicks (false, false);
    searchIcon.setWantsKeyboardFocus (false);

    addChildComponent (clearTextButton);
    clearTextButton.setWantsKeyboardFocus (false);
    clearTextButton.onClick = [this] { clearText(); };

    addChildComponent (clearFiltersButton);
    clearFiltersButton.setWantsKeyboardFocus (false);
    clearFiltersButton.onClick = [this] { listeners.call ([this] (Listener& l) { l.filtersCleared (*this); }); };

    updateFilters();
}

PresetSearchBar::~PresetSearchBar()
{
    // No notification may arrive after destruction.
    delete pendingCaller;
    pendingCaller = nullptr;
    searchEditor.removeListener (this);
}

juce::String PresetSearchBar::chipText (const juce::String& value)
{
    return value.substring (0, 10);
}

void PresetSearchBar::textEditorTextChanged (juce::TextEditor&)
{
    delete pendingCaller;
    pendingCaller = new DelayedLambdaCaller ([this]
    {
        // The caller has deleted itself; forget it before a listener can edit the text and
        // schedule (or cancel) another, which the bar must still be able to delete.
        pendingCaller = nullptr;
        listeners.call ([this] (Listener& l) { l.searchTextChanged (*this); });
    }, debounceMs);
}

void PresetSearchBar::clearText()
{
    searchEditor.setText ({}, true);
    listeners.call ([this] (Listener& l) { l.searchTextChanged (*this); });
    clearTextButton.setVisible (false);
}

void PresetSearchBar::updateFilters()
{
    bankChip.reset();
    filterChips.clear();

    if (bankName.isNotEmpty())
    {
        bankChip = std::make_unique<Filter> (this, makeStackPath(), chipText (bankName), true, uiScale);
        addAndMakeVisible (*bankChip);
    }

    const auto addChip = [this] (const juce::Path& icon, const juce::String& text)
    {
        filterChips.push_back (std::make_unique<Filter> (this, icon, chipText (text), false, uiScale));
        addAndMakeVisible (*filterChips.back());
    };

    if (! tags.isEmpty())
        addChip (makeTagsPath(), tags.size() == 1 ? tags[0] : juce::String (tags.size()));
    if (author.isNotEmpty())
        addChip (makeAuthorPath(), author);
    if (category.isNotEmpty())
        addChip (makeGridPath(), category);

    updateDimming();
    resized();
    repaint();
}

void PresetSearchBar::updateDimming()
{
    const auto dim = [] (bool dimmed) { return dimmed ? 0.5f : 1.0f; };
    if (bankChip != nullptr)
        bankChip->setAlpha (dim (filtersOpen));
    for (auto& chip : filterChips)
        chip->setAlpha (dim (banksOpen));
    clearFiltersButton.setAlpha (dim (banksOpen));
    clearTextButton.setAlpha (dim (banksOpen || filtersOpen));
    searchEditor.setAlpha (dim ((banksOpen || filtersOpen) && searchEditor.isEmpty()));
}

void PresetSearchBar::applyEditorFont()
{
    const auto top = static_cast<float> (searchEditor.getTopIndent());
    auto font = getLookAndFeel().getAlertWindowFont();
    font.setHeight ((static_cast<float> (getHeight()) - 2.0f * top) * 0.7f);
    font.setBold (false);
    searchEditor.setFont (font);
    searchEditor.applyFontToAllText (font);
}

void PresetSearchBar::applyHint()
{
    // The scheme's text colour, not white: white vanishes on the light scheme's field.
    searchEditor.setTextToShowWhenEmpty ("search presets",
                                         findColour (VelnorColourIds::textColourId).withAlpha (static_cast<juce::uint8> (0x80)));
    searchEditor.repaint();
}

void PresetSearchBar::lookAndFeelChanged()
{
    applyHint();
    applyEditorFont();
}

void PresetSearchBar::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth();
    const auto H = getHeight();
    const auto m = UiScale::px (6.0f, s);
    const auto G = UiScale::px (16.0f, s);
    const auto B = UiScale::px (12.0f, s);

    auto avail = juce::jmax (0, W - 2 * m);
    auto x = m;

    // The chips' labels take the bar's height first: their font, and so their preferred
    // width, depends on it.
    if (bankChip != nullptr)
        bankChip->setSize (bankChip->getWidth(), H);
    for (auto& chip : filterChips)
        chip->setSize (chip->getWidth(), H);

    if (bankChip != nullptr)
    {
        const auto c = juce::jmin (avail, bankChip->getPreferredWidth());
        bankChip->setBounds (m, 0, c, H);
        const auto gap = juce::jmin (avail - c, G);
        avail = avail - c - gap;
        x = m + c + gap;
    }

    if (! filterChips.empty())
    {
        const auto b = juce::jmin (avail, B);
        clearFiltersButton.setBounds (x + avail - b, 0, b, H);
        avail -= b;
        for (auto& chip : filterChips)
        {
            avail -= juce::jmin (avail, m);
            const auto c = juce::jmin (avail, chip->getPreferredWidth());
            chip->setBounds (x + avail - c, 0, c, H);
            avail -= c;
        }
        avail -= juce::jmin (avail, G);
    }

    const auto t = juce::jmin (avail, B);
    clearTextButton.setBounds (x + avail - t, 0, t, H);
    avail = avail - t - juce::jmin (avail - t, m);

    const auto i = juce::jmin (avail, H);
    searchIcon.setBounds (x, 0, i, H);
    searchEditor.setBounds (x + i, 0, avail - i, H);

    const auto top = UiScale::px (3.0f, s);
    if (searchEditor.getLeftIndent() != 0 || searchEditor.getTopIndent() != top)
    {
        searchEditor.setIndents (0, top);
        searchEditor.resized();
        searchEditor.repaint();
    }

    applyEditorFont();
}

void PresetSearchBar::paint (juce::Graphics& g)
{
    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth();
    const auto H = getHeight();
    const auto r = UiScale::px (5.0f, s);
    const auto accent = findColour (VelnorColourIds::accentColourId);
    const bool anyOpen = banksOpen || filtersOpen;
    const auto lineAlpha = static_cast<juce::uint8> (anyOpen ? 0x80 : 0xff);
    const auto fill = accent.withAlpha (static_cast<juce::uint8> (0x0d));

    g.fillAll (findColour (VelnorColourIds::backgroundColourId));

    const auto d = bankChip != nullptr ? searchIcon.getX() - UiScale::px (8.0f, s) : 0;
    const auto e = ! filterChips.empty() ? UiScale::px (8.0f, s) + clearTextButton.getRight() : W;
    const auto mid = H / 2;

    auto left = 0;
    if (d >= 1)
    {
        g.setColour (accent.withAlpha (lineAlpha));
        g.fillRect (d - r, mid, 2 * r, 1);
        g.setColour (fill);
        g.fillRect (0, 0, d - r, H);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (filtersOpen ? 0x80 : 0xff)));
        outline (g, { 0, 0, d - r, H });
        left = d + r;
    }

    auto right = W;
    if (e < W)
    {
        g.setColour (accent.withAlpha (lineAlpha));
        g.fillRect (e - r, mid, 2 * r, 1);
        g.setColour (fill);
        g.fillRect (e + r, 0, W - e - r, H);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (banksOpen ? 0x80 : 0xff)));
        outline (g, { e + r, 0, W - e - r, H });
        right = e - r;
    }

    g.setColour (fill);
    g.fillRect (left, 0, right - left, H);
    g.setColour (accent.withAlpha (lineAlpha));
    outline (g, { left, 0, right - left, H });
}
