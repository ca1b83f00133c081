#pragma once

#include "pages/presets/TagBag.h"
#include "presets/PresetIndex.h"
#include "ui/FilledButton.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorOpenPathButton.h"
#include "ui/VelnorTextEditor.h"

#include <functional>
#include <vector>

class PresetSavePage;

// The lower band of the save page: category and tag chips (the manager's and the user's
// own), author, website and description, in one scrolling column.
class PresetSaveDetailsSection : public juce::Component,
                                       public TagBag::Listener,
                                       public juce::TextEditor::Listener,
                                       public juce::Button::Listener
{
public:
    // Built by the save page, which outlives the pane.
    PresetSaveDetailsSection (PresetSavePage* owner, VelnorParameterFloat* uiScale);
    ~PresetSaveDetailsSection() override;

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
    // The logic the category and the tag halves share: chips from the manager's options and
    // the user's own entries, and an add mode in which an editor with ADD and CANCEL takes the
    // chips' place. It works on the pane's members of its half.
    class ChipPicker
    {
    public:
        ChipPicker (TagBag& bag, VelnorTextEditor& editor, FilledButton& addButton, FilledButton& cancelButton,
                    std::vector<FilterOption>& options, juce::StringArray& userEntries, bool& addMode);

        // The options, then the user's entries that no option has (the others are dropped).
        void rebuild (const std::function<bool (const juce::String&)>& isSelected);
        void updateAddMode();
        void toggleAddMode();
        void leaveAddMode();
        void updateAddButton();

        // The typed text in title case, kept as a user entry; empty when it is blank.
        juce::String takeEntry (const juce::String& text);

        TagBag& bag;
        VelnorTextEditor& editor;
        FilledButton& addButton;
        FilledButton& cancelButton;

    private:
        std::vector<FilterOption>& options;
        juce::StringArray& userEntries;
        bool& addMode;
    };

    ChipPicker categoryPicker { categoryBag, categoryEditor, categoryAddButton, categoryCancelButton,
                                categoryOptions, userCategories, categoryAddMode };
    ChipPicker tagPicker { tagBag, tagEditor, tagAddButton, tagCancelButton, tagOptions, userTags, tagAddMode };

    void placeTitle (VelnorLabel& title, juce::Component& icon, int y, int width);
    void selectTagsChanged();

    // The category decides whether the preset may be saved; every detail shows in the preview.
    void categoryChanged();
    void detailsChanged();
};
