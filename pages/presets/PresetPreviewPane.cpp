#include "pages/presets/PresetPreviewPane.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "ui/UiScale.h"
#include "pages/presets/TagsSummary.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

PresetPreviewPane::Layout PresetPreviewPane::computeLayout (int W, int H, int pw, int ph, float s, float topMargin, float bottomMargin)
{
    Layout l;
    const auto m = px (32, s);
    const auto innerW = juce::jmax (0, W - 2 * m);
    l.top = juce::jmin (H, px (topMargin, s));
    l.avail = juce::jmax (0, H - l.top - juce::jmin (H - l.top, px (bottomMargin, s)));
    l.half = innerW / 2;

    l.scale = juce::jmin (static_cast<float> (l.half) / static_cast<float> (pw), static_cast<float> (l.avail) / static_cast<float> (ph));
    l.x = (static_cast<float> (l.half) - static_cast<float> (pw) * l.scale) * 0.5f + 32.0f * s;
    l.y = (static_cast<float> (l.avail) - static_cast<float> (ph) * l.scale) * 0.5f + topMargin * s;

    if (l.scale > 0.0f)
        l.pageBounds = { static_cast<int> (l.x / l.scale), static_cast<int> (l.y / l.scale), pw, ph };

    const auto r = static_cast<int> (static_cast<float> (pw) * l.scale + l.x);
    l.infoX = r + m;
    l.infoW = juce::jmax (0, W - (r + 2 * m));
    return l;
}

PresetPreviewPane::PresetPreviewPane (std::unique_ptr<VelnorPage> previewPage, VelnorParameterFloat* scale)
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
    viewport.setScrollBarsShown (true, false);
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
        setUpRowLabel (*label);
    websiteLink.setFontHeight (16.0f);
    websiteLink.setAlpha (0.8f);

    nameIcon.setInterceptsMouseClicks (false, false);
    for (auto* icon : { &categoryIcon, &authorIcon, &tagsIcon })
        setUpRowIcon (*icon);

    for (auto* c : std::initializer_list<juce::Component*> { &nameIcon, &nameLabel, &descriptionView, &categoryIcon, &categoryLabel,
                                                             &authorIcon, &authorLabel, &websiteLink, &tagsIcon, &tagsLabel })
        content.addAndMakeVisible (c);
}

PresetPreviewPane::~PresetPreviewPane() = default;

void PresetPreviewPane::setUpRowIcon (juce::Component& icon)
{
    icon.setInterceptsMouseClicks (false, false);
    icon.setAlpha (0.75f);
}

void PresetPreviewPane::setUpRowLabel (VelnorLabel& label)
{
    label.setFontHeight (16.0f);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setAlpha (0.75f);
}

void PresetPreviewPane::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetPreviewPane::updateTagsSummary()
{
    const auto none = tags.isEmpty();
    auto font = tagsLabel.getFont();
    font.setItalic (none);
    tagsLabel.setFont (font);
    tagsLabel.setAlpha (none ? 0.5f : 1.0f);

    if (none)
    {
        // A tooltip left from an earlier preset would list tags this one has not.
        tagsLabel.setText ("empty", juce::dontSendNotification);
        tagsLabel.setTooltip ({});
        return;
    }

    tagsLabel.setText (summariseTags (tags, tagsLabel.getWidth(), tagsLabel.getLookAndFeel().getLabelFont (tagsLabel)),
                       juce::dontSendNotification);
    tagsLabel.setTooltip (tags.joinIntoString (", "));
}

void PresetPreviewPane::placeRow (juce::Component& icon, VelnorLabel& label, int y, const Layout& l, float s)
{
    const auto a = px (24, s), b = px (4, s);
    // Measured at the row's height: the label's font follows its height.
    label.setBounds (l.infoX, l.top, l.infoW, a);
    const auto tw = measureScaledLabel (label, s);
    const auto x0 = static_cast<int> (static_cast<float> ((l.infoW - (tw + a + b)) / 2) - 4.0f * s);
    icon.setBounds (x0, y, a, a);
    label.setBounds (x0 + a + b, y, tw, a);
}

int PresetPreviewPane::layOutCommonRows (const Layout& l, float s)
{
    const auto a = px (24, s), b = px (4, s), gap = px (20, s);

    if (preview != nullptr && l.scale > 0.0f)
    {
        preview->setBounds (l.pageBounds);
        preview->setTransform (juce::AffineTransform::scale (l.scale));
    }

    placeRow (nameIcon, nameLabel, 0, l, s);
    auto y = a;

    if (descriptionView.getText().isNotEmpty())
    {
        // Given the column first, so that its text wraps at the column's width.
        descriptionView.setBounds (l.infoX, l.top, l.infoW, l.avail);
        descriptionView.setBounds (0, a + 2 * b, l.infoW, descriptionView.getTextHeight() + 4);
        y = descriptionView.getBottom();
    }

    y += gap;

    if (categoryLabel.getText().isNotEmpty())
    {
        placeRow (categoryIcon, categoryLabel, y, l, s);
        y += a + gap;
    }

    const auto hasUrl = ! websiteLink.url.isEmpty();
    if (authorLabel.getText().isNotEmpty() || hasUrl)
    {
        placeRow (authorIcon, authorLabel, y, l, s);
        auto bottom = y + a;
        if (hasUrl)
        {
            websiteLink.setBounds (0, y + a + 2 * b, l.infoW, a);
            bottom = websiteLink.getBottom();
        }
        y = bottom + gap;
    }

    // The summary is fitted into the width that the row will give the label.
    tagsLabel.setSize (l.infoW - juce::jmin (l.infoW, a + b), a);
    updateTagsSummary();
    placeRow (tagsIcon, tagsLabel, y, l, s);
    return y;
}

void PresetPreviewPane::fitColumn (const Layout& l, int contentHeight)
{
    content.setSize (l.infoW, contentHeight);
    const auto h = juce::jmin (contentHeight, l.avail);
    viewport.setBounds (l.infoX, l.top + (l.avail - h) / 2, l.infoW, h);
}

void PresetPreviewPane::showValue (VelnorLabel& label, const juce::String& value)
{
    const auto empty = value.isEmpty();
    label.setText (empty ? juce::String ("empty") : value, juce::dontSendNotification);
    auto font = label.getFont();
    font.setItalic (empty);
    label.setFont (font);
    label.setAlpha (empty ? 0.5f : 1.0f);
}
