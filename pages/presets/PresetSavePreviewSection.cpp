#include "pages/presets/PresetSavePreviewSection.h"

#include "ui/UiScale.h"

PresetSavePreviewSection::Layout PresetSavePreviewSection::computeLayout (int W, int H, int pw, int ph, float s)
{
    return PresetPreviewPane::computeLayout (W, H, pw, ph, s, 24.0f, 24.0f);
}

PresetSavePreviewSection::PresetSavePreviewSection (std::unique_ptr<VelnorPage> previewPage, VelnorParameterFloat* scale)
    : PresetPreviewPane (std::move (previewPage), scale)
{
}

void PresetSavePreviewSection::resized()
{
    if (pageSize.x <= 0 || pageSize.y <= 0)
        return;

    const auto s = UiScale::factor (uiScale);
    const auto l = computeLayout (getWidth(), getHeight(), pageSize.x, pageSize.y, s);
    const auto tagsY = layOutCommonRows (l, s);

    // Lines without content leave no gap: the summary only shows what will be written.
    descriptionView.setVisible (descriptionView.getText().isNotEmpty());
    websiteLink.setVisible (! websiteLink.url.isEmpty());

    fitColumn (l, tagsY + UiScale::px (24, s));
}
