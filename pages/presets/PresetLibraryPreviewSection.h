#pragma once

#include "pages/presets/PresetAuthorLink.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorPage.h"
#include "ui/VelnorPathButton.h"
#include "ui/VelnorTextEditor.h"

#include <memory>

// The preview view: a scaled live copy of the main page and the current preset's name,
// description, category, author with link, tags and bank.
class PresetLibraryPreviewSection : public juce::Component
{
public:
    PresetLibraryPreviewSection (std::unique_ptr<VelnorPage> previewPage, VelnorParameterFloat* uiScale);
    ~PresetLibraryPreviewSection() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void showTagsSummary();

    std::unique_ptr<VelnorPage> previewPage;
    VelnorParameterFloat* const uiScale;
    juce::Viewport viewport;
    juce::Component content;
    VelnorOpenPathButton presetIcon;
    VelnorLabel presetLabel;
    VelnorTextEditor descriptionEditor;
    VelnorOpenPathButton categoryIcon;
    VelnorLabel categoryLabel;
    VelnorOpenPathButton authorIcon;
    VelnorLabel authorLabel;
    PresetAuthorLink authorLink;
    VelnorOpenPathButton tagsIcon;
    VelnorLabel tagsLabel;
    VelnorOpenPathButton bankIcon;
    VelnorLabel bankLabel;
    juce::StringArray tags;
    juce::Point<int> pageSize;

private:
    void placeRow (juce::Component& icon, VelnorLabel& label, int y, int width, float s);
};
