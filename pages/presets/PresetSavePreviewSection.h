#pragma once

#include "pages/presets/PresetPreviewPane.h"

// The middle band of the save page: a live, scaled copy of the main page on the left and a
// summary of the preset as it will be written on the right. Display only.
class PresetSavePreviewSection : public PresetPreviewPane
{
public:
    // Geometry of the band for its size, the page size and the UI scale.
    static Layout computeLayout (int width, int height, int pageWidth, int pageHeight, float s);

    PresetSavePreviewSection (std::unique_ptr<VelnorPage> preview, VelnorParameterFloat* uiScale);

    void resized() override;
};
