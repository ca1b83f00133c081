#include "pages/presets/PresetLibraryPreviewSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "ui/UiScale.h"

using UiScale::px;

PresetLibraryPreviewSection::PresetLibraryPreviewSection (std::unique_ptr<VelnorPage> page, VelnorParameterFloat* scale)
    : PresetPreviewPane (std::move (page), scale),
      bankIcon (makeStackPath(), 4, scale), bankLabel ("BANK", "BANK", scale)
{
    setUpRowLabel (bankLabel);
    setUpRowIcon (bankIcon);
    content.addAndMakeVisible (bankIcon);
    content.addAndMakeVisible (bankLabel);
}

void PresetLibraryPreviewSection::resized()
{
    if (pageSize.x <= 0 || pageSize.y <= 0)
        return;

    const auto s = UiScale::factor (uiScale);
    const auto l = computeLayout (getWidth(), getHeight(), pageSize.x, pageSize.y, s, 16.0f, 32.0f);
    auto y = layOutCommonRows (l, s) + px (24, s) + px (20, s);

    if (bankLabel.getText().isNotEmpty())
    {
        placeRow (bankIcon, bankLabel, y, l, s);
        y = bankLabel.getBottom();
    }

    fitColumn (l, y);
}
