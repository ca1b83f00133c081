#pragma once

#include "pages/presets/PresetSavePage.h"
#include "pages/presets/TagBag.h"
#include "presets/PresetIndex.h"

#include <vector>

// The lower band of the save page: category and tag chips (the manager's and the user's
// own), author, website and description, in one scrolling column.
class PresetSavePage::DetailsSection : public juce::Component,
                                       public TagBag::Listener,
                                       public juce::TextEditor::Listener,
                                       public juce::Button::Listener
{
public:
    DetailsSection (PresetSavePage& owner, VelnorParameterFloat* uiScale);
    ~DetailsSection() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    void tagClicked (TagBag& bag, const juce::String& name) override;
    void tagRemoved (TagBag& bag, const juce::String& name) override;
    void addTagRequested (TagBag& bag) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;

    void rebuildCategoryChips();
    void rebuildTagChips();
    void updateCategoryAddMode();
    void updateTagAddMode();
    void addUserCategory (const juce::String& text);
    void addUserTag (const juce::String& text);

    PresetSavePage* const owner;
    VelnorParameterFloat* const uiScale;
    juce::Viewport viewport;
    juce::Component content;

    VelnorOpenPathButton categoryIcon;
    VelnorLabel categoryTitle;
    TagBag categoryBag;
    VelnorTextEditor categoryEditor;
    FilledButton categoryAddButton;
    FilledButton categoryCancelButton;
    std::vector<FilterOption> categoryOptions;
    juce::String category;
    bool categoryAddMode = false;
    juce::StringArray userCategories;

    VelnorOpenPathButton authorIcon;
    VelnorLabel authorTitle;
    VelnorTextEditor authorEditor;
    VelnorTextEditor websiteEditor;

    VelnorOpenPathButton tagsIcon;
    VelnorLabel tagsTitle;
    FilledButton clearTagsButton;
    TagBag tagBag;
    VelnorTextEditor tagEditor;
    FilledButton tagAddButton;
    FilledButton tagCancelButton;
    std::vector<FilterOption> tagOptions;
    juce::StringArray userTags;
    juce::StringArray tags;
    bool tagAddMode = false;

    VelnorLabel descriptionTitle;
    VelnorTextEditor descriptionEditor;

private:
    void placeTitle (VelnorLabel& title, juce::Component& icon, int y, int width);
    void selectTagsChanged();
};
