#include "pages/presets/VelnorPresetComponent.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetBrowserText.h"
#include "presets/VelnorPresetManager.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

VelnorPresetComponent::PresetLabel::PresetLabel (VelnorParameterFloat* scale)
    : juce::Label ({}, {}), uiScale (scale)
{
}

void VelnorPresetComponent::PresetLabel::paint (juce::Graphics& g)
{
    auto cellFont = getFont().withHeight (15.0f * UiScale::factor (uiScale));
    cellFont.setItalic (placeholder);
    const auto colour = findColour (juce::Label::textColourId);
    g.setFont (cellFont);
    g.setColour (colour.withAlpha (placeholder ? 0.5f : 1.0f));
    PresetBrowserText::draw (g, getText(), getLocalBounds(), getJustificationType(), true, placeholder);
}

//==============================================================================
VelnorPresetComponent::VelnorPresetComponent (std::shared_ptr<Preset> presetToShow, const juce::String& bank,
                                              VelnorParameterFloat* scale)
    : preset (std::move (presetToShow)), bankName (bank), uiScale (scale),
      favouriteButton (makeHeartPath(), 5, scale),
      nameLabel (scale), categoryLabel (scale), authorLabel (scale), bankLabel (scale)
{
    setRepaintsOnMouseActivity (true);
    addAndMakeVisible (favouriteButton);
    favouriteButton.setWantsKeyboardFocus (false);
    favouriteButton.addListener (this);

    const auto setUp = [] (PresetLabel& label, const juce::String& value, const juce::String& fallback, bool mayBeEmpty)
    {
        label.setJustificationType (juce::Justification::left);
        label.setMinimumHorizontalScale (1.0f);
        label.setInterceptsMouseClicks (false, false);
        const bool empty = mayBeEmpty && value.isEmpty();
        label.setText (empty ? fallback : value, juce::dontSendNotification);
        label.placeholder = empty;
    };

    for (auto* label : { &nameLabel, &categoryLabel, &authorLabel, &bankLabel })
        addAndMakeVisible (*label);

    setUp (nameLabel, preset != nullptr ? preset->file.getFileNameWithoutExtension() : juce::String(), {}, false);
    setUp (categoryLabel, preset != nullptr ? preset->category : juce::String(), VelnorPresetManager::noCategoryName, true);
    setUp (authorLabel, preset != nullptr ? preset->author : juce::String(), VelnorPresetManager::unknownAuthorName, true);
    setUp (bankLabel, bankName, VelnorPresetManager::noBankName, true);

    applyColours();
}

VelnorPresetComponent::~VelnorPresetComponent()
{
    favouriteButton.removeListener (this);
}

void VelnorPresetComponent::setColumnWidths (const std::vector<int>& widths)
{
    if (&widths != &columnWidths)
        columnWidths = widths;
    resized();
}

void VelnorPresetComponent::applyColours()
{
    const auto c = findColour (selected ? VelnorColourIds::accentColourId : VelnorColourIds::textColourId);
    for (auto* label : { &nameLabel, &categoryLabel, &authorLabel, &bankLabel })
        label->setColour (juce::Label::textColourId, c);
    for (auto* label : { &categoryLabel, &authorLabel, &bankLabel })
        label->setAlpha (selected ? 1.0f : 0.75f);
}

void VelnorPresetComponent::setSelected (bool shouldBeSelected)
{
    if (shouldBeSelected == selected)
        return;

    selected = shouldBeSelected;
    applyColours();
}

void VelnorPresetComponent::lookAndFeelChanged()
{
    applyColours();
}

void VelnorPresetComponent::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto H = getHeight();
    const auto width = [this] (size_t i) { return i < columnWidths.size() ? columnWidths[i] : 0; };
    const auto px = [s] (int w) { return static_cast<int> (static_cast<float> (w) * s); };

    favouriteButton.setBounds (0, 0, juce::jmax (0, px (width (0)) - 4), H);
    int before = width (0);
    PresetLabel* cells[] = { &nameLabel, &categoryLabel, &authorLabel, &bankLabel };
    for (size_t i = 0; i < 4; ++i)
    {
        cells[i]->setBounds (px (before) + 2, 0, juce::jmax (0, px (width (i + 1)) - 4), H);
        before += width (i + 1);
    }
}

void VelnorPresetComponent::paint (juce::Graphics& g)
{
    if (isMouseOverOrDragging())
        g.fillAll (findColour (VelnorColourIds::rowHighlightColourId).withAlpha (static_cast<juce::uint8> (0x1a)));
}

void VelnorPresetComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    listeners.call ([this] (Listener& l) { l.presetClicked (*this); });
}

void VelnorPresetComponent::buttonClicked (juce::Button* button)
{
    if (button == &favouriteButton)
        listeners.call ([this] (Listener& l) { l.favouriteClicked (*this); });
}
