#include "pages/presets/PresetSaveDetailsSection.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetSavePage.h"
#include "pages/presets/TagsSummary.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

namespace
{
TagBag::Tag makeChip (const juce::String& name, bool userAdded, bool selected)
{
    TagBag::Tag tag;
    tag.name = name;
    tag.flags = TagBag::Tag::enabled | (userAdded ? TagBag::Tag::removable : 0) | (selected ? TagBag::Tag::selected : 0);
    tag.order = 0;
    tag.count = -1;
    return tag;
}

void removeAll (juce::StringArray& list, const juce::String& name)
{
    for (int i = list.size(); --i >= 0;)
        if (list[i] == name)
            list.remove (i);
}
} // namespace

PresetSaveDetailsSection::PresetSaveDetailsSection (PresetSavePage* page, VelnorParameterFloat* scale)
    : owner (page),
      uiScale (scale),
      categoryIcon (makeGridPath(), 2, scale),
      categoryTitle ("CATEGORY", "CATEGORY", scale),
      categoryBag (scale, true),
      categoryEditor (scale),
      categoryAddButton ("ADD", scale),
      categoryCancelButton ("CANCEL", scale),
      authorIcon (makeAuthorPath(), 2, scale),
      authorTitle ("AUTHOR", "AUTHOR", scale),
      authorEditor (scale),
      websiteEditor (scale),
      tagsIcon (makeTagsPath(), 2, scale),
      tagsTitle ("TAGS", "TAGS", scale),
      clearTagsButton ("CLEAR TAGS", scale),
      tagBag (scale, true),
      tagEditor (scale),
      tagAddButton ("ADD", scale),
      tagCancelButton ("CANCEL", scale),
      descriptionTitle ("DESCRIPTION", "DESCRIPTION", scale),
      descriptionEditor (scale)
{
    viewport.setScrollBarThickness (4);
    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    for (auto* c : std::initializer_list<juce::Component*> { &categoryIcon, &categoryTitle, &categoryBag, &authorIcon, &authorTitle,
                                                             &authorEditor, &websiteEditor, &tagsIcon, &tagsTitle, &tagBag,
                                                             &descriptionTitle, &descriptionEditor })
        content.addAndMakeVisible (c);

    for (auto* c : std::initializer_list<juce::Component*> { &categoryEditor, &categoryAddButton, &categoryCancelButton,
                                                             &clearTagsButton, &tagEditor, &tagAddButton, &tagCancelButton })
        content.addChildComponent (c);

    for (auto* icon : { &categoryIcon, &authorIcon, &tagsIcon })
        icon->setInterceptsMouseClicks (false, false);

    for (auto* editor : { &authorEditor, &websiteEditor })
    {
        editor->setJustification (juce::Justification::centred);
        editor->setIndents (0, 0);
    }

    categoryBag.addListener (this);
    tagBag.addListener (this);

    for (auto* editor : { &categoryEditor, &authorEditor, &websiteEditor, &tagEditor, &descriptionEditor })
        editor->addListener (this);

    for (auto* button : { &categoryAddButton, &categoryCancelButton, &clearTagsButton, &tagAddButton, &tagCancelButton })
        button->addListener (this);

    updateCategoryAddMode();
    updateTagAddMode();
}

PresetSaveDetailsSection::~PresetSaveDetailsSection()
{
    categoryBag.removeListener (this);
    tagBag.removeListener (this);
}

void PresetSaveDetailsSection::lookAndFeelChanged()
{
    const auto hint = findColour (VelnorColourIds::textColourId).withAlpha (static_cast<juce::uint8> (0x66));
    authorEditor.setTextToShowWhenEmpty ("name", hint);
    websiteEditor.setTextToShowWhenEmpty ("website", hint);
}

//==============================================================================
PresetSaveDetailsSection::ChipPicker::ChipPicker (TagBag& b, VelnorTextEditor& e, FilledButton& add, FilledButton& cancel,
                                                 std::vector<FilterOption>& o, juce::StringArray& user, bool& mode)
    : bag (b), editor (e), addButton (add), cancelButton (cancel), options (o), userEntries (user), addMode (mode)
{
}

void PresetSaveDetailsSection::ChipPicker::rebuild (const std::function<bool (const juce::String&)>& isSelected)
{
    bag.clearTags();

    for (const auto& option : options)
    {
        bag.addTag (makeChip (option.name, false, isSelected (option.name)), true);
        removeAll (userEntries, option.name);
    }

    for (const auto& name : userEntries)
        bag.addTag (makeChip (name, true, isSelected (name)), true);
}

void PresetSaveDetailsSection::ChipPicker::updateAddMode()
{
    bag.setVisible (! addMode);
    editor.setVisible (addMode);
    addButton.setVisible (addMode);
    updateAddButton();
    cancelButton.setVisible (addMode);
}

void PresetSaveDetailsSection::ChipPicker::updateAddButton()
{
    addButton.setEnabled (editor.getText().isNotEmpty());
}

void PresetSaveDetailsSection::ChipPicker::toggleAddMode()
{
    editor.setText ({}, false);
    addMode = ! addMode;
    updateAddMode();
    if (addMode)
        editor.grabKeyboardFocus();
}

void PresetSaveDetailsSection::ChipPicker::leaveAddMode()
{
    editor.setText ({}, false);
    addMode = false;
    updateAddMode();
}

juce::String PresetSaveDetailsSection::ChipPicker::takeEntry (const juce::String& text)
{
    const auto name = Preset::toTitleCase (text);
    if (name.trim().isEmpty())
        return {};

    if (! userEntries.contains (name))
        userEntries.add (name);
    return name;
}

//==============================================================================
void PresetSaveDetailsSection::rebuildCategoryChips()
{
    categoryPicker.rebuild ([this] (const juce::String& name) { return name == category; });
    resized();
}

void PresetSaveDetailsSection::rebuildTagChips()
{
    tagPicker.rebuild ([this] (const juce::String& name) { return tags.contains (name); });
    resized();
}

void PresetSaveDetailsSection::updateCategoryAddMode()
{
    categoryPicker.updateAddMode();
}

void PresetSaveDetailsSection::updateTagAddMode()
{
    tagPicker.updateAddMode();
}

void PresetSaveDetailsSection::addUserCategory (const juce::String& text)
{
    // An empty entry would only clear the category.
    const auto name = categoryPicker.takeEntry (text);
    if (name.isEmpty())
        return;

    if (name != category)
    {
        category = name;
        categoryChanged();
    }

    categoryAddMode = false;
    updateCategoryAddMode();
    rebuildCategoryChips();
}

void PresetSaveDetailsSection::addUserTag (const juce::String& text)
{
    const auto name = tagPicker.takeEntry (text);
    if (name.isEmpty())
        return;

    // Tags are a set: a tag typed again is not added twice.
    if (! tags.contains (name))
        tags.add (name);

    detailsChanged();
    rebuildTagChips();
    tagAddMode = false;
    updateTagAddMode();
    clearTagsButton.setVisible (! tags.isEmpty());
}

void PresetSaveDetailsSection::categoryChanged()
{
    owner->updateSaveButtons();
    owner->updatePreview();
}

void PresetSaveDetailsSection::detailsChanged()
{
    owner->updatePreview();
}

void PresetSaveDetailsSection::selectTagsChanged()
{
    detailsChanged();
    rebuildTagChips();
    clearTagsButton.setVisible (! tags.isEmpty());
}

void PresetSaveDetailsSection::tagClicked (TagBag& bag, const juce::String& name)
{
    if (&bag == &categoryBag)
    {
        if (name != category)
        {
            category = name;
            categoryChanged();
        }
        rebuildCategoryChips();
    }
    else if (&bag == &tagBag)
    {
        if (tags.contains (name))
            removeAll (tags, name);
        else
            tags.add (name);

        selectTagsChanged();
    }
}

void PresetSaveDetailsSection::tagRemoved (TagBag& bag, const juce::String& name)
{
    if (&bag == &categoryBag)
    {
        removeAll (userCategories, name);
        if (category.isNotEmpty() && name == category)
        {
            category = {};
            categoryChanged();
        }
        rebuildCategoryChips();
    }
    else if (&bag == &tagBag)
    {
        removeAll (userTags, name);
        removeAll (tags, name);
        rebuildTagChips();
        detailsChanged();
        clearTagsButton.setVisible (! tags.isEmpty());
    }
}

void PresetSaveDetailsSection::addTagRequested (TagBag& bag)
{
    if (&bag == &categoryBag)
        categoryPicker.toggleAddMode();
    else if (&bag == &tagBag)
        tagPicker.toggleAddMode();
}

void PresetSaveDetailsSection::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &categoryEditor)
        categoryPicker.updateAddButton();
    else if (&editor == &tagEditor)
        tagPicker.updateAddButton();
    else
        detailsChanged();
}

void PresetSaveDetailsSection::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &categoryEditor)
        addUserCategory (categoryEditor.getText());
    else if (&editor == &tagEditor)
        addUserTag (tagEditor.getText());
}

void PresetSaveDetailsSection::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &categoryEditor)
        categoryPicker.leaveAddMode();
    else if (&editor == &tagEditor)
        tagPicker.leaveAddMode();
}

void PresetSaveDetailsSection::buttonClicked (juce::Button* button)
{
    if (button == &categoryAddButton)
        addUserCategory (categoryEditor.getText());
    else if (button == &categoryCancelButton)
        categoryPicker.leaveAddMode();
    else if (button == &tagAddButton)
        addUserTag (tagEditor.getText());
    else if (button == &tagCancelButton)
        tagPicker.leaveAddMode();
    else if (button == &clearTagsButton)
    {
        tags.clear();
        detailsChanged();
        rebuildTagChips();
    }
}

void PresetSaveDetailsSection::placeTitle (VelnorLabel& title, juce::Component& icon, int y, int cw)
{
    const auto s = UiScale::factor (uiScale);
    const auto i20 = px (20, s);
    title.setBounds (0, y, cw, i20);
    const auto tw = measureScaledLabel (title, s);
    icon.setBounds ((cw - tw) / 2 - (px (8, s) + i20), y, i20, i20);
}

void PresetSaveDetailsSection::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto i8 = px (8, s), i10 = px (10, s), i16 = px (16, s), i20 = px (20, s), i28 = px (28, s), i32 = px (32, s),
               i40 = px (40, s), i60 = px (60, s), i300 = px (300, s);
    const auto W = getWidth(), H = getHeight();

    const auto cw = juce::jmax (0, W - 2 * i10);
    const auto vh = juce::jmax (0, H - 2 * i16);

    placeTitle (categoryTitle, categoryIcon, 0, cw);

    const auto ew = juce::jmax (0, juce::jmin (cw - 2 * (i60 + i40 + 2 * i8), i300));
    categoryEditor.setBounds (cw / 2 - ew / 2, i16 + i20, ew, i28);
    const auto placeButtons = [&] (juce::TextEditor& editor, FilledButton& add, FilledButton& cancel)
    {
        const auto centre = editor.getY() + editor.getHeight() / 2;
        add.setBounds (editor.getRight() + i8, centre - i20 / 2, i40, i20);
        cancel.setBounds (add.getRight() + i8, centre - i20 / 2, i60, i20);
    };
    placeButtons (categoryEditor, categoryAddButton, categoryCancelButton);

    categoryBag.setBounds (0, 0, cw, vh);
    const auto bh = categoryBag.getContent().getHeight();
    categoryBag.setBounds (0, i16 + i20, cw, bh);

    const auto authorY = i16 + i20 + i32 + bh;
    placeTitle (authorTitle, authorIcon, authorY, cw);

    const auto aw = juce::jmin (cw, i300);
    authorEditor.setBounds ((cw - aw) / 2, authorY + i16 + i20, aw, i28);
    websiteEditor.setBounds ((cw - aw) / 2, authorEditor.getY() + i16 + i28, aw, i28);

    const auto tagsY = websiteEditor.getY() + i32 + i28;
    placeTitle (tagsTitle, tagsIcon, tagsY, cw);
    const auto clearW = juce::jmin (px (90, s), juce::jmax (0, cw - i8));
    clearTagsButton.setBounds (cw - i8 - clearW, tagsY, clearW, i20);

    tagEditor.setBounds (static_cast<int> (static_cast<float> (cw) / 2.0f - static_cast<float> (ew) * 0.5f), tagsY + i16 + i20, ew, i28);
    placeButtons (tagEditor, tagAddButton, tagCancelButton);

    const auto tw6 = juce::jmax (W - 2 * i10, 12) - 12;
    tagBag.setBounds (6, 0, tw6, vh);
    const auto bh2 = tagBag.getContent().getHeight();
    tagBag.setBounds (6, tagsY + i16 + i20, tw6, bh2);

    const auto descriptionY = tagBag.getY() + i32 + bh2;
    descriptionTitle.setBounds (0, descriptionY, cw, i20);

    const auto editorY = descriptionY + i16 + i20;
    const auto dh = juce::jmax (vh - editorY, px (80, s));
    descriptionEditor.setBounds (6, editorY, juce::jmax (0, cw - 12), dh);

    content.setSize (cw, editorY + dh);
    viewport.setBounds (i10, i16, cw, vh);
}
