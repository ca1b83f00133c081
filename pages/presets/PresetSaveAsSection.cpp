#include "pages/presets/PresetSaveAsSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetSavePage.h"
#include "pages/presets/TagsSummary.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

PresetSaveAsSection::PresetSaveAsSection (PresetSavePage* page, VelnorParameterFloat* scale)
    : owner (page),
      uiScale (scale),
      icon (makeSlidersPath(), 2, scale),
      titleLabel ("SAVE AS", "SAVE AS", scale),
      setDefaultButton ("SET AS DEFAULT", scale),
      nameEditor (scale),
      favouriteButton (makeHeartPath(), 2, scale),
      saveToUserButton ("SAVE TO USER", scale),
      saveAsButton ("SAVE AS ...", scale)
{
    icon.setInterceptsMouseClicks (false, false);
    titleLabel.setJustificationType (juce::Justification::centred);
    favouriteButton.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    for (auto* c : std::initializer_list<juce::Component*> { &icon, &titleLabel, &setDefaultButton, &nameEditor,
                                                             &favouriteButton, &saveToUserButton, &saveAsButton })
        addAndMakeVisible (c);

    nameEditor.addListener (this);
    favouriteButton.addListener (this);
}

void PresetSaveAsSection::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetSaveAsSection::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth(), H = getHeight();
    const auto m = px (16, s);

    const auto t = juce::jmin (H, m);
    auto R = H - t;
    R -= juce::jmin (R, m);
    const auto th = juce::jmin (R, px (20, s));
    R -= th;
    const auto g = juce::jmin (R, m);
    R -= g;

    titleLabel.setBounds (m, t, juce::jmax (0, W - 2 * m), th);
    const auto tw = measureScaledLabel (titleLabel, s);
    icon.setBounds ((W - tw) / 2 - px (8, s) - px (20, s), t, px (20, s), th);

    const auto b = m + 2 * px (80, s);
    const auto ew = juce::jmin (W - b - px (8, s), px (300, s));
    const auto ex = juce::jmin (W - b - ew, (W - ew) / 2);
    const auto ey = t + th + g;
    const auto eh = juce::jmin (R, px (28, s));
    nameEditor.setBounds (ex, ey, ew, eh);

    const auto heart = px (24, s);
    favouriteButton.setBounds (ex - px (8, s) - heart, ey - heart / 2 + eh / 2, heart, heart);

    const auto bh = px (30, s);
    const auto by = ey - bh / 2 + eh / 2;
    const auto saveX = (W - b + ex + ew) / 2;
    saveToUserButton.setBounds (saveX, by, px (80, s), bh);
    saveAsButton.setBounds (saveX + px (80, s) + m, by, px (80, s), bh);

    const auto dw = px (100, s);
    setDefaultButton.setBounds ((ex - dw) / 2, by, dw, bh);
}

void PresetSaveAsSection::textEditorTextChanged (juce::TextEditor&)
{
    owner->updateSaveButtons();
    owner->updatePreview();
}

void PresetSaveAsSection::textEditorReturnKeyPressed (juce::TextEditor&)
{
    owner->saveToUserWhenValid();
}

void PresetSaveAsSection::buttonClicked (juce::Button* button)
{
    if (button == &favouriteButton)
    {
        favouriteButton.setSelected (! favouriteButton.isSelected());
        favouriteButton.repaint();
    }
}
