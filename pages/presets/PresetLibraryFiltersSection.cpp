#include "pages/presets/PresetLibraryFiltersSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/TagsSummary.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

PresetLibraryFiltersSection::PresetLibraryFiltersSection (VelnorParameterFloat* scale)
    : uiScale (scale),
      categoryIcon (makeGridPath(), 3, scale), categoryTitle ("CATEGORY", "CATEGORY", scale), categoryBag (scale, false),
      authorIcon (makeAuthorPath(), 3, scale), authorTitle ("AUTHOR", "AUTHOR", scale), authorBag (scale, false),
      tagsIcon (makeTagsPath(), 3, scale), tagsTitle ("TAGS", "TAGS", scale), tagsBag (scale, false)
{
    viewport.setScrollBarThickness (4);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    for (auto* c : std::initializer_list<juce::Component*> { &categoryIcon, &categoryTitle, &categoryBag, &authorIcon, &authorTitle,
                                                             &authorBag, &tagsIcon, &tagsTitle, &tagsBag })
        content.addAndMakeVisible (c);

    for (auto* icon : { &categoryIcon, &authorIcon, &tagsIcon })
        icon->setInterceptsMouseClicks (false, false);
    for (auto* title : { &categoryTitle, &authorTitle, &tagsTitle })
        title->setJustificationType (juce::Justification::centredLeft);
}

void PresetLibraryFiltersSection::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetLibraryFiltersSection::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth(), H = getHeight();
    const auto rowH = px (22, s), M = px (16, s);

    viewport.setBounds (M, M, juce::jmax (W - 2 * M, 0), juce::jmax (H - 2 * M, 0));
    const auto I = juce::jmax (W - 2 * M, 0);
    const auto B = juce::jmax (I - 2 * M, 0);
    auto y = 0;

    const auto place = [&] (VelnorLabel& title, juce::Component& icon, TagBag& bag)
    {
        if (bag.getTags().empty())
        {
            bag.setBounds (0, y, 0, 0);
            return;
        }

        const auto tw = measureScaledLabel (title, s);
        title.setBounds ((I - tw) / 2, y, tw, rowH);
        icon.setBounds (title.getX() - (px (10, s) + rowH), y, rowH, rowH);
        bag.setBounds (M, y + rowH + M, B, rowH);
        bag.setBounds (M, y + rowH + M, B, bag.getContent().getHeight());
        y = bag.getBottom() + px (32, s);
    };

    place (categoryTitle, categoryIcon, categoryBag);
    place (authorTitle, authorIcon, authorBag);
    place (tagsTitle, tagsIcon, tagsBag);
    content.setSize (I, y);
}

void PresetLibraryFiltersSection::scrollToTitle (const juce::Component& title)
{
    viewport.setViewPosition (0, juce::jmax (0, title.getY() - 10));
}
