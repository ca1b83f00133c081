#pragma once

#include "pages/presets/PresetPreviewPane.h"

// The preview view: a scaled live copy of the main page and the current preset's name,
// description, category, author with link, tags and bank.
class PresetLibraryPreviewSection : public PresetPreviewPane
{
public:
    PresetLibraryPreviewSection (std::unique_ptr<VelnorPage> previewPage, VelnorParameterFloat* uiScale);

    void resized() override;

    // The library's names for the shared rows.
    std::unique_ptr<VelnorPage>& previewPage = preview;
    VelnorOpenPathButton& presetIcon = nameIcon;
    VelnorLabel& presetLabel = nameLabel;
    VelnorTextEditor& descriptionEditor = descriptionView;
    PresetAuthorLink& authorLink = websiteLink;

    VelnorOpenPathButton bankIcon;
    VelnorLabel bankLabel;
};
