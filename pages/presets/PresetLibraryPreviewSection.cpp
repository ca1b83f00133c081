#include "pages/presets/PresetLibraryPreviewSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetManagerAccess.h"
#include "pages/presets/PresetSaver.h"
#include "pages/presets/TagsSummary.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

namespace
{
// The placeholder style: "empty" in italics at half opacity, else the value upright.
void showValue (VelnorLabel& label, const juce::String& value)
{
    const auto empty = value.isEmpty();
    label.setText (empty ? juce::String ("empty") : value, juce::dontSendNotification);
    auto font = label.getFont();
    font.setItalic (empty);
    label.setFont (font);
    label.setAlpha (empty ? 0.5f : 1.0f);
}
} // namespace

PresetLibraryPage::PreviewSection::PreviewSection (std::unique_ptr<VelnorPage> page, VelnorParameterFloat* scale)
    : previewPage (std::move (page)), uiScale (scale),
      presetIcon (makeSlidersPath(), 4, scale), presetLabel ("PRESET", "PRESET", scale),
      descriptionEditor (scale),
      categoryIcon (makeGridPath(), 4, scale), categoryLabel ("CATEGORY", "CATEGORY", scale),
      authorIcon (makeAuthorPath(), 4, scale), authorLabel ("AUTHOR", "AUTHOR", scale),
      authorLink (scale),
      tagsIcon (makeTagsPath(), 3, scale), tagsLabel ({}, {}, scale),
      bankIcon (makeStackPath(), 4, scale), bankLabel ("BANK", "BANK", scale)
{
    if (previewPage != nullptr)
    {
        addAndMakeVisible (*previewPage);
        previewPage->setInterceptsMouseClicks (false, false);
    }

    viewport.setScrollBarThickness (4);
    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    presetLabel.setFontHeight (18.0f);
    descriptionEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    descriptionEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    descriptionEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    descriptionEditor.setIndents (0, 0);
    descriptionEditor.setJustification (juce::Justification::centredTop);
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReadOnly (true);
    descriptionEditor.setScrollbarsShown (false);

    for (auto* label : { &categoryLabel, &authorLabel, &tagsLabel, &bankLabel })
    {
        label->setFontHeight (16.0f);
        label->setAlpha (0.75f);
        label->setJustificationType (juce::Justification::centredLeft);
    }
    authorLink.setFontHeight (16.0f);
    authorLink.setAlpha (0.8f);

    for (auto* icon : { &presetIcon, &categoryIcon, &authorIcon, &tagsIcon, &bankIcon })
    {
        icon->setInterceptsMouseClicks (false, false);
        if (icon != &presetIcon)
            icon->setAlpha (0.75f);
    }

    for (auto* c : std::initializer_list<juce::Component*> { &presetIcon, &presetLabel, &descriptionEditor, &categoryIcon, &categoryLabel,
                                                             &authorIcon, &authorLabel, &tagsIcon, &tagsLabel, &bankIcon, &bankLabel,
                                                             &authorLink })
        content.addAndMakeVisible (c);
}

PresetLibraryPage::PreviewSection::~PreviewSection() = default;

void PresetLibraryPage::PreviewSection::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetLibraryPage::PreviewSection::showTagsSummary()
{
    const auto none = tags.isEmpty();
    auto font = tagsLabel.getFont();
    font.setItalic (none);
    tagsLabel.setFont (font);
    tagsLabel.setAlpha (none ? 0.5f : 1.0f);

    if (none)
    {
        tagsLabel.setText ("empty", juce::dontSendNotification);
        tagsLabel.setTooltip ({});
        return;
    }

    tagsLabel.setText (summariseTags (tags, tagsLabel.getWidth(), tagsLabel.getLookAndFeel().getLabelFont (tagsLabel)),
                       juce::dontSendNotification);
    tagsLabel.setTooltip (tags.joinIntoString (", "));
}

void PresetLibraryPage::PreviewSection::placeRow (juce::Component& icon, VelnorLabel& label, int y, int I, float s)
{
    const auto rowH = px (24, s), gap = px (4, s);
    const auto tw = measureScaledLabel (label, s);
    const auto x = static_cast<int> (static_cast<float> ((I - (tw + rowH + gap)) / 2) - 4.0f * s);
    icon.setBounds (x, y, rowH, rowH);
    label.setBounds (x + rowH + gap, y, tw, rowH);
}

void PresetLibraryPage::PreviewSection::resized()
{
    if (pageSize.x <= 0 || pageSize.y <= 0)
        return;

    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth(), H = getHeight();
    const auto rowH = px (24, s), gap = px (4, s), m = px (32, s), sp = px (20, s);
    const auto t = juce::jmin (H, px (16, s));

    const auto halfW = juce::jmax (W - 2 * m, 0) / 2;
    const auto availH = H - t - juce::jmin (H - t, m);

    const auto pw = static_cast<float> (pageSize.x), ph = static_cast<float> (pageSize.y);
    const auto k = juce::jmin (static_cast<float> (availH) / ph, static_cast<float> (halfW) / pw);
    const auto xOff = (static_cast<float> (halfW) - pw * k) * 0.5f + 32.0f * s;
    const auto yOff = (static_cast<float> (availH) - ph * k) * 0.5f + 16.0f * s;

    if (previewPage != nullptr && k > 0.0f)
    {
        previewPage->setBounds (static_cast<int> (xOff / k), static_cast<int> (yOff / k), pageSize.x, pageSize.y);
        previewPage->setTransform (juce::AffineTransform::scale (k));
    }

    const auto L = static_cast<int> (pw * k + xOff) + m;
    const auto I = juce::jmax (W - static_cast<int> (pw * k + xOff) - 2 * m, 0);

    placeRow (presetIcon, presetLabel, 0, I, s);
    auto y = rowH;

    if (descriptionEditor.getText().isNotEmpty())
    {
        descriptionEditor.setBounds (L, t, I, availH);
        descriptionEditor.setBounds (0, rowH + 2 * gap, I, descriptionEditor.getTextHeight() + 4);
        y = descriptionEditor.getBottom();
    }

    y += sp;
    if (categoryLabel.getText().isNotEmpty())
    {
        placeRow (categoryIcon, categoryLabel, y, I, s);
        y += rowH + sp;
    }

    const auto hasUrl = ! authorLink.url.isEmpty();
    if (authorLabel.getText().isNotEmpty() || hasUrl)
    {
        placeRow (authorIcon, authorLabel, y, I, s);
        auto bottom = authorLabel.getBottom();
        if (hasUrl)
        {
            authorLink.setBounds (0, y + rowH + 2 * gap, I, rowH);
            bottom = authorLink.getBottom();
        }
        y = bottom + sp;
    }

    tagsLabel.setSize (I - juce::jmin (I, rowH + gap), rowH);
    showTagsSummary();
    placeRow (tagsIcon, tagsLabel, y, I, s);
    y += rowH + sp;

    auto contentHeight = y;
    if (bankLabel.getText().isNotEmpty())
    {
        placeRow (bankIcon, bankLabel, y, I, s);
        contentHeight = bankLabel.getBottom();
    }

    content.setSize (I, contentHeight);
    const auto v = juce::jmin (contentHeight, availH);
    viewport.setBounds (L, t + (availH - v) / 2, I, v);
}

//==============================================================================
void PresetLibraryPage::updatePreview()
{
    auto& pane = *previewSection;
    const auto current = PresetManagerAccess::getCurrentPreset (manager);
    const auto shown = current != nullptr && current != PresetManagerAccess::getDefaultPreset (manager);

    for (auto* c : std::initializer_list<juce::Component*> { &pane.descriptionEditor, &pane.categoryIcon, &pane.categoryLabel,
                                                             &pane.authorIcon, &pane.authorLabel, &pane.tagsIcon, &pane.tagsLabel,
                                                             &pane.bankIcon, &pane.bankLabel, &pane.authorLink })
        c->setVisible (shown);

    if (current == nullptr)
    {
        pane.presetLabel.setText (manager.getCurrentPresetName(), juce::dontSendNotification);
        auto font = pane.presetLabel.getFont();
        font.setItalic (true);
        pane.presetLabel.setFont (font);
        pane.presetLabel.setAlpha (0.5f);
    }
    else
    {
        const auto modified = PresetManagerAccess::isModified (manager);
        const auto name = current->getName();
        const auto text = name.isEmpty() ? juce::String ("empty") : name + (modified ? "*" : "");
        pane.presetLabel.setText (text, juce::dontSendNotification);
        auto font = pane.presetLabel.getFont();
        font.setItalic (modified || name.isEmpty());
        pane.presetLabel.setFont (font);
        pane.presetLabel.setAlpha (name.isEmpty() ? 0.5f : 1.0f);

        pane.descriptionEditor.setText (current->description, false);
        showValue (pane.categoryLabel, current->category);
        showValue (pane.authorLabel, current->author);
        pane.authorLink.setAddress (juce::URL (PresetSaver::getWebsiteText (*current)));
        pane.tags = current->tags;
        pane.showTagsSummary();
        showValue (pane.bankLabel, manager.getBankName (current->file));
    }

    pane.resized();
}

void PresetLibraryPage::showTagsSummary()
{
    previewSection->showTagsSummary();
}
