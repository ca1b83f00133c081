#pragma once

#include "pages/presets/TagBag.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorOpenPathButton.h"

// The filters view: CATEGORY, AUTHOR and TAGS chips with their counts, one bag each.
class PresetLibraryFiltersSection : public juce::Component
{
public:
    explicit PresetLibraryFiltersSection (VelnorParameterFloat* uiScale);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Scrolls so that the title is 10 pixels below the top of the view.
    void scrollToTitle (const juce::Component& title);

    VelnorParameterFloat* const uiScale;
    juce::Viewport viewport;
    juce::Component content;
    VelnorOpenPathButton categoryIcon;
    VelnorLabel categoryTitle;
    TagBag categoryBag;
    VelnorOpenPathButton authorIcon;
    VelnorLabel authorTitle;
    TagBag authorBag;
    VelnorOpenPathButton tagsIcon;
    VelnorLabel tagsTitle;
    TagBag tagsBag;
};
