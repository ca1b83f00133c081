#pragma once

#include "pages/presets/PresetAuthorLink.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorPage.h"
#include "ui/VelnorPathButton.h"
#include "ui/VelnorTextEditor.h"

#include <memory>

// The middle band of the save page: a live, scaled copy of the main page on the left and a
// summary of the preset as it will be written on the right. Display only.
class PresetSavePreviewSection : public juce::Component
{
public:
    // Geometry of the band for its size, the page size and the UI scale.
    struct Layout
    {
        int top = 0, avail = 0, half = 0;
        float scale = 0.0f;             // the preview page's drawing scale
        float x = 0.0f, y = 0.0f;       // where the scaled preview is drawn
        juce::Rectangle<int> pageBounds;    // the preview page's own bounds before the transform
        int infoX = 0, infoW = 0;
    };
    static Layout computeLayout (int width, int height, int pageWidth, int pageHeight, float s);

    PresetSavePreviewSection (std::unique_ptr<VelnorPage> preview, VelnorParameterFloat* uiScale);
    ~PresetSavePreviewSection() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void updateTagsSummary();

    std::unique_ptr<VelnorPage> preview;
    VelnorParameterFloat* const uiScale;
    juce::Viewport viewport;
    juce::Component content;
    VelnorOpenPathButton nameIcon;
    VelnorLabel nameLabel;
    VelnorTextEditor descriptionView;
    VelnorOpenPathButton categoryIcon;
    VelnorLabel categoryLabel;
    VelnorOpenPathButton authorIcon;
    VelnorLabel authorLabel;
    PresetAuthorLink websiteLink;
    VelnorOpenPathButton tagsIcon;
    VelnorLabel tagsLabel;
    juce::StringArray tags;
    juce::Point<int> pageSize;

private:
    void placeLine (juce::Component& icon, VelnorLabel& label, int y, const Layout& layout, float s);
};
