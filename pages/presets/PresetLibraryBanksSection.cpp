#include "pages/presets/PresetLibraryBanksSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetLibraryPage.h"
#include "pages/presets/PresetManagerAccess.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// One decimal as the C library rounds it; whether it reached 1000 decides the unit.
juce::String oneDecimal (float value, bool& reachedThousand)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%.1f", static_cast<double> (value));
    reachedThousand = std::atof (buffer) >= 1000.0;
    return buffer;
}
} // namespace

//==============================================================================
PresetLibraryBanksSection::BankComponent::RoundedImageComponent::RoundedImageComponent (const juce::Image& artwork)
    : original (artwork)
{
    setImagePlacement (juce::RectanglePlacement::centred);
}

void PresetLibraryBanksSection::BankComponent::RoundedImageComponent::resized()
{
    // Scaled to fit, aspect kept; redone only when the fitted size changes.
    const auto w = getWidth();
    const auto h = getHeight();
    if (! original.isValid() || w <= 0 || h <= 0)
    {
        scaled = {};
        return;
    }

    const auto fitted = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                            .appliedTo (original.getBounds().toFloat(), getLocalBounds().toFloat());
    const auto sw = juce::jmax (1, juce::roundToInt (fitted.getWidth()));
    const auto sh = juce::jmax (1, juce::roundToInt (fitted.getHeight()));
    if (scaled.isValid() && scaled.getWidth() == sw && scaled.getHeight() == sh)
        return;

    scaled = original.rescaled (sw, sh, juce::Graphics::highResamplingQuality);
}

void PresetLibraryBanksSection::BankComponent::RoundedImageComponent::paint (juce::Graphics& g)
{
    if (! scaled.isValid())
        return;

    juce::Path clip;
    clip.addRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
    g.reduceClipRegion (clip);
    g.setOpacity (1.0f);
    g.drawImageWithin (scaled, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
}

//==============================================================================
PresetLibraryBanksSection::BankComponent::BankComponent (PresetLibraryBanksSection* ownerSection,
                                                               std::shared_ptr<VelnorPresetManager::Bank> bankToShow,
                                                               bool isSelected, int presetCount, VelnorParameterFloat* scale)
    : owner (ownerSection), bank (std::move (bankToShow)), uiScale (scale), selected (isSelected), count (presetCount)
{
    if (bank == nullptr)
        image = makeBankIcon (BankIcon::all);
    else if (bank->name == "Factory")
        image = makeBankIcon (BankIcon::factory);
    else if (bank->name == "User")
        image = makeBankIcon (BankIcon::user);
    else if (bank->artwork.isValid())
        image = std::make_unique<RoundedImageComponent> (bank->artwork);
    else
        image = makeBankIcon (BankIcon::bank);

    addAndMakeVisible (*image);
    image->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    label.setInterceptsMouseClicks (false, false);
    label.setText (bank != nullptr ? bank->name : juce::String ("All Banks"), juce::dontSendNotification);
    setInterceptsMouseClicks (true, false);
}

juce::Rectangle<int> PresetLibraryBanksSection::BankComponent::getLabelStrip() const
{
    const auto h = getHeight();
    const auto l = juce::jmin (h, UiScale::px (16.0f, uiScale));
    return { 0, h - l, getWidth(), l };
}

void PresetLibraryBanksSection::BankComponent::resized()
{
    const auto strip = getLabelStrip();
    label.setBounds (strip);
    const juce::Rectangle<int> area (0, 0, getWidth(), getHeight() - strip.getHeight());

    if (auto* drawable = dynamic_cast<juce::Drawable*> (image.get()))
    {
        // As wide as the tile, centred in the image area's height.
        const auto bounds = drawable->getDrawableBounds();
        if (bounds.getWidth() > 0.0f)
        {
            const auto k = static_cast<float> (area.getWidth()) / bounds.getWidth();
            const auto dy = (static_cast<float> (area.getHeight()) - bounds.getHeight() * k) / 2.0f;
            drawable->setTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()).scaled (k).translated (0.0f, dy));
        }
    }
    else
    {
        image->setBounds (area);
    }
}

void PresetLibraryBanksSection::BankComponent::lookAndFeelChanged()
{
    const auto text = findColour (VelnorColourIds::textColourId);
    label.setColour (juce::Label::textColourId, selected ? findColour (VelnorColourIds::backgroundColourId) : text);
    if (auto* drawable = dynamic_cast<juce::Drawable*> (image.get()))
    {
        drawable->replaceColour (iconColour, text);
        iconColour = text;
    }
}

void PresetLibraryBanksSection::BankComponent::paint (juce::Graphics& g)
{
    if (! selected)
        return;

    const auto strip = getLabelStrip().toFloat();
    juce::Path path;
    path.addRoundedRectangle (strip.getX(), strip.getY(), strip.getWidth(), strip.getHeight(), 2.0f, 2.0f,
                              false, false, true, true);
    g.setColour (findColour (VelnorColourIds::accentColourId));
    g.fillPath (path);
}

void PresetLibraryBanksSection::BankComponent::paintOverChildren (juce::Graphics& g)
{
    const auto accent = findColour (VelnorColourIds::accentColourId);
    g.setColour (accent);
    if (selected)
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 2.0f, 1.0f);

    const auto font = label.getFont();
    const auto text = getBadgeText();
    const auto b = static_cast<int> (font.getAscent());
    const auto a = juce::jmax (static_cast<int> (std::ceil (font.getStringWidthFloat (text))), b);
    const juce::Rectangle<int> badge (getWidth() - a, 0, a, b);
    g.fillRoundedRectangle (badge.toFloat(), 2.0f);
    g.setColour (findColour (VelnorColourIds::backgroundColourId));
    g.setFont (font.withHeight (font.getHeight() * 0.8f));
    g.drawText (text, badge, juce::Justification::centred, true);
}

void PresetLibraryBanksSection::BankComponent::mouseUp (const juce::MouseEvent&)
{
    juce::String prefix;
    for (const auto& b : PresetManagerAccess::getBanks (owner->getManager()))
        if (b == bank && b != nullptr)
            prefix = b->name;

    // Re-applying the filter makes the library rebuild the tiles, this one included.
    PresetManagerAccess::selectBank (owner->getManager(), prefix);
}

//==============================================================================
juce::String PresetLibraryBanksSection::formatCount (int count)
{
    if (count <= 999)
        return juce::String (count);

    bool reached = false;
    if (count <= 999999)
    {
        const auto text = oneDecimal (static_cast<float> (count) * 0.001f, reached);
        if (! reached)
            return text + "K";
    }

    if (count <= 999999999)
    {
        const auto text = oneDecimal (static_cast<float> (count) * 0.000001f, reached);
        if (! reached)
            return text + "M";
    }

    return "A LOT";
}

PresetLibraryBanksSection::Layout PresetLibraryBanksSection::computeLayout (int W, int H, float s, int n)
{
    Layout layout;
    if (W <= 0 || H <= 0)
        return layout;

    const auto M = UiScale::px (16.0f, s);
    const auto w = juce::jmax (0, W - 2 * M);
    const auto h = juce::jmax (0, H - 2 * M);
    const auto T = static_cast<int> (juce::jmin (150.0f * s, static_cast<float> (h) * 0.46511626f));
    const auto t = static_cast<int> (static_cast<float> (T) - 16.0f * s);
    const auto g = static_cast<int> (static_cast<float> (T) * 0.25f);
    const auto v = static_cast<int> (static_cast<float> (T) * 0.15f);
    const auto p = t + g;
    const auto c = juce::jmax (1, p > 0 ? (w - g) / p : 1);

    layout.tileHeight = T;
    layout.tileWidth = t;
    layout.columnGap = g;
    layout.rowGap = v;
    layout.columns = c;
    layout.allBanks = { w / 2 - t / 2, 0, t, T };

    const auto k = juce::jmin (c, n);
    const auto x0 = ((1 - k) * g + w - k * t) / 2;
    for (int i = 0; i < n; ++i)
        layout.banks.emplace_back (x0 + (i % c) * p, (i / c + 1) * (T + v), t, T);

    layout.contentSize = { w, T * (n / c + 2) + v * (n / c + 1) };
    const auto visible = juce::jmin (h, layout.contentSize.y);
    layout.viewport = { M, M + (h - visible) / 2, w, visible };
    return layout;
}

PresetLibraryBanksSection::PresetLibraryBanksSection (PresetLibraryPage* page, VelnorParameterFloat* scale)
    : owner (page), manager (page->manager), uiScale (scale)
{
    addAndMakeVisible (viewport);
    viewport.setScrollBarThickness (4);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.setViewedComponent (&content, false);
    rebuild();
}

PresetLibraryBanksSection::~PresetLibraryBanksSection()
{
    viewport.setViewedComponent (nullptr, false);
}

void PresetLibraryBanksSection::rebuild()
{
    tiles.clear();

    const auto banks = PresetManagerAccess::getBanks (getManager());
    const auto selectedBank = getManager().getSelectedBank();
    const auto total = PresetManagerAccess::getPresetCount (getManager());

    tiles.push_back (std::make_unique<BankComponent> (this, nullptr, selectedBank == nullptr, total, uiScale));
    for (const auto& bank : banks)
        tiles.push_back (std::make_unique<BankComponent> (this, bank, bank == selectedBank,
                                                          PresetManagerAccess::getBankPresetCount (*bank), uiScale));

    for (auto& tile : tiles)
    {
        content.addAndMakeVisible (*tile);
        tile->sendLookAndFeelChange();
    }

    resized();
}

void PresetLibraryBanksSection::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetLibraryBanksSection::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto layout = computeLayout (getWidth(), getHeight(), UiScale::factor (uiScale),
                                       static_cast<int> (tiles.size()) - 1);
    if (! tiles.empty())
        tiles.front()->setBounds (layout.allBanks);
    for (size_t i = 1; i < tiles.size(); ++i)
        tiles[i]->setBounds (layout.banks[i - 1]);

    content.setSize (layout.contentSize.x, layout.contentSize.y);
    viewport.setBounds (layout.viewport);
}
