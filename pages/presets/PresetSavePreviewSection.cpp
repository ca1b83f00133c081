#include "pages/presets/PresetSavePreviewSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/TagsSummary.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

namespace
{
void makeDecorative (juce::Component& c)
{
    c.setInterceptsMouseClicks (false, false);
}
} // namespace

PresetSavePage::PreviewSection::Layout PresetSavePage::PreviewSection::computeLayout (int W, int H, int pw, int ph, float s)
{
    Layout l;
    const auto a = px (24, s), m = px (32, s);
    const auto innerW = juce::jmax (0, W - 2 * m);
    l.top = juce::jmin (H, a);
    l.avail = juce::jmax (0, H - l.top - juce::jmin (H - l.top, a));
    l.half = innerW / 2;

    l.scale = juce::jmin (static_cast<float> (l.half) / static_cast<float> (pw), static_cast<float> (l.avail) / static_cast<float> (ph));
    l.x = (static_cast<float> (l.half) - static_cast<float> (pw) * l.scale) * 0.5f + 32.0f * s;
    l.y = (static_cast<float> (l.avail) - static_cast<float> (ph) * l.scale) * 0.5f + 24.0f * s;

    if (l.scale > 0.0f)
        l.pageBounds = { static_cast<int> (l.x / l.scale), static_cast<int> (l.y / l.scale), pw, ph };

    const auto r = static_cast<int> (static_cast<float> (pw) * l.scale + l.x);
    l.infoX = r + m;
    l.infoW = juce::jmax (0, W - (r + 2 * m));
    return l;
}

PresetSavePage::PreviewSection::PreviewSection (std::unique_ptr<VelnorPage> previewPage, VelnorParameterFloat* scale)
    : preview (std::move (previewPage)), uiScale (scale),
      nameIcon (makeSlidersPath(), 4, scale),
      nameLabel ("PRESET", "PRESET", scale),
      descriptionView (scale),
      categoryIcon (makeGridPath(), 4, scale),
      categoryLabel ("CATEGORY", "CATEGORY", scale),
      authorIcon (makeAuthorPath(), 4, scale),
      authorLabel ("AUTHOR", "AUTHOR", scale),
      websiteLink (scale),
      tagsIcon (makeTagsPath(), 3, scale),
      tagsLabel ({}, {}, scale)
{
    if (preview != nullptr)
    {
        addAndMakeVisible (*preview);
        preview->setInterceptsMouseClicks (false, false);
    }

    viewport.setScrollBarThickness (4);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    nameLabel.setFontHeight (18.0f);
    descriptionView.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    descriptionView.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    descriptionView.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    descriptionView.setIndents (0, 0);
    descriptionView.setJustification (juce::Justification::centredTop);
    descriptionView.setMultiLine (true, true);
    descriptionView.setReadOnly (true);
    descriptionView.setScrollbarsShown (false);

    for (auto* label : { &categoryLabel, &authorLabel, &tagsLabel })
    {
        label->setFontHeight (16.0f);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setAlpha (0.75f);
    }
    websiteLink.setFontHeight (16.0f);
    websiteLink.setAlpha (0.8f);

    for (auto* icon : { &categoryIcon, &authorIcon, &tagsIcon })
        icon->setAlpha (0.75f);

    for (auto* c : std::initializer_list<juce::Component*> { &nameIcon, &nameLabel, &descriptionView, &categoryIcon, &categoryLabel,
                                                             &authorIcon, &authorLabel, &websiteLink, &tagsIcon, &tagsLabel })
        content.addAndMakeVisible (c);

    for (auto* c : std::initializer_list<juce::Component*> { &nameIcon, &categoryIcon, &authorIcon, &tagsIcon })
        makeDecorative (*c);
}

PresetSavePage::PreviewSection::~PreviewSection() = default;

void PresetSavePage::PreviewSection::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetSavePage::PreviewSection::updateTagsSummary()
{
    const auto none = tags.isEmpty();
    auto font = tagsLabel.getFont();
    font.setItalic (none);
    tagsLabel.setFont (font);
    tagsLabel.setAlpha (none ? 0.5f : 1.0f);

    if (none)
    {
        tagsLabel.setText ("empty", juce::dontSendNotification);
        return;
    }

    tagsLabel.setText (summariseTags (tags, tagsLabel.getWidth(), tagsLabel.getLookAndFeel().getLabelFont (tagsLabel)),
                       juce::dontSendNotification);
    tagsLabel.setTooltip (tags.joinIntoString (", "));
}

void PresetSavePage::PreviewSection::placeLine (juce::Component& icon, VelnorLabel& label, int y, const Layout& l, float s)
{
    const auto a = px (24, s), b = px (4, s);
    label.setBounds (l.infoX, l.top, l.infoW, a);
    const auto tw = measureScaledLabel (label, s);
    const auto total = tw + a + b;
    const auto x0 = static_cast<int> (static_cast<float> ((l.infoW - total) / 2) - 4.0f * s);
    icon.setBounds (x0, y, a, a);
    label.setBounds (x0 + a + b, y, tw, a);
}

void PresetSavePage::PreviewSection::resized()
{
    if (pageSize.x <= 0 || pageSize.y <= 0)
        return;

    const auto s = UiScale::factor (uiScale);
    const auto l = computeLayout (getWidth(), getHeight(), pageSize.x, pageSize.y, s);
    const auto a = px (24, s), b = px (4, s), gap = px (20, s);

    if (preview != nullptr && l.scale > 0.0f)
    {
        preview->setBounds (l.pageBounds);
        preview->setTransform (juce::AffineTransform::scale (l.scale));
    }

    placeLine (nameIcon, nameLabel, 0, l, s);
    auto y = a;

    if (descriptionView.getText().isNotEmpty())
    {
        descriptionView.setBounds (l.infoX, l.top, l.infoW, l.avail);
        const auto th = descriptionView.getTextHeight();
        descriptionView.setBounds (0, a + 2 * b, l.infoW, th + 4);
        y = a + 2 * b + th + 4;
    }
    descriptionView.setVisible (descriptionView.getText().isNotEmpty());

    y += gap;

    if (categoryLabel.getText().isNotEmpty())
    {
        placeLine (categoryIcon, categoryLabel, y, l, s);
        y += a + gap;
    }

    const auto hasUrl = ! websiteLink.url.isEmpty();
    if (authorLabel.getText().isNotEmpty() || hasUrl)
    {
        placeLine (authorIcon, authorLabel, y, l, s);
        auto y2 = y + a;
        if (hasUrl)
        {
            websiteLink.setBounds (0, y + a + 2 * b, l.infoW, a);
            y2 = y + a + 2 * b + a;
        }
        y = y2 + gap;
    }
    websiteLink.setVisible (hasUrl);

    const auto c = juce::jmin (l.infoW, a + b);
    tagsLabel.setBounds (l.infoX + c, l.top, l.infoW - c, a);
    updateTagsSummary();
    placeLine (tagsIcon, tagsLabel, y, l, s);

    content.setSize (l.infoW, y + a);
    const auto h = juce::jmin (content.getHeight(), l.avail);
    viewport.setBounds (l.infoX, l.top + (l.avail - h) / 2, l.infoW, h);
}
