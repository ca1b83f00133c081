#include "pages/presets/PresetLibraryFiltersSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/TagsSummary.h"
#include "pages/presets/PresetManagerAccess.h"
#include "processor/VelnorAudioProcessor.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

PresetLibraryPage::FiltersSection::FiltersSection (VelnorParameterFloat* scale)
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

void PresetLibraryPage::FiltersSection::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetLibraryPage::FiltersSection::resized()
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

void PresetLibraryPage::FiltersSection::scrollToTitle (const juce::Component& title)
{
    viewport.setViewPosition (0, juce::jmax (0, title.getY() - 10));
}

//==============================================================================
void PresetLibraryPage::refreshFilters()
{
    const auto filter = manager.getFilter();
    auto& section = *filtersSection;

    const auto fill = [] (TagBag& bag, const std::vector<FilterOption>& options, const std::function<bool (const juce::String&)>& isSelected)
    {
        bag.clearTags();
        for (const auto& option : options)
        {
            TagBag::Tag tag;
            tag.name = option.name;
            const auto selected = isSelected (option.name);
            tag.flags = (selected ? TagBag::Tag::selected : 0) | (option.matchCount > 0 || selected ? TagBag::Tag::enabled : 0);
            tag.order = option.count;
            tag.count = option.matchCount;
            bag.addTag (tag, false);
        }
        bag.sortAndLayout();
    };

    const auto authors = manager.getAuthors();

    fill (section.categoryBag, manager.getCategories (false),
          [&filter] (const juce::String& name) { return name.equalsIgnoreCase (filter.category); });
    fill (section.authorBag, authors, [&filter] (const juce::String& name) { return name.equalsIgnoreCase (filter.author); });
    fill (section.tagsBag, manager.getTags(), [&filter] (const juce::String& name) { return filter.tags.contains (name); });

    section.resized();
}

void PresetLibraryPage::tagClicked (TagBag& bag, const juce::String& text)
{
    auto& section = *filtersSection;
    if (&bag != &section.categoryBag && &bag != &section.authorBag && &bag != &section.tagsBag)
        return;

    auto filter = manager.getFilter();

    if (&bag == &section.tagsBag)
    {
        // Exact comparison both ways: a click on a selected chip removes its tag, a click on
        // any other chip adds it.
        if (filter.tags.contains (text))
            filter.tags.removeString (text);
        else
            filter.tags.add (text);
    }
    else
    {
        auto& value = &bag == &section.categoryBag ? filter.category : filter.author;
        const auto newValue = text.equalsIgnoreCase (value) ? juce::String() : text;
        if (newValue.equalsIgnoreCase (value))
            return;
        value = newValue;
    }

    manager.setFilter (filter);
    manager.saveFilterState();
}

void PresetLibraryPage::refreshSearchChips()
{
    const auto bank = manager.getSelectedBank();
    const auto filter = manager.getFilter();
    auto& bar = searchSection->searchBar;

    const auto bankName = bank != nullptr ? bank->name : juce::String();
    if (bankName != bar.bankName)
    {
        bar.bankName = bankName;
        bar.updateFilters();
    }

    bar.category = filter.category;
    bar.author = filter.author;
    bar.tags = filter.tags;
    bar.clearFiltersButton.setVisible (filter.category.isNotEmpty() || filter.author.isNotEmpty() || ! filter.tags.isEmpty());
    bar.updateFilters();

    bar.searchEditor.setText (filter.phrase, false);
    bar.clearTextButton.setVisible (filter.phrase.isNotEmpty());
    updateConnectors();
}
