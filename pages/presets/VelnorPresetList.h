#pragma once

#include "presets/VelnorPresetManager.h"
#include "ui/VelnorClosedPathButton.h"
#include "ui/VelnorOpenPathButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VelnorParameterFloat;

// The preset name in the middle of the preset bar, with a favourite heart or a modified
// mark at its left end. A press elsewhere opens the menu of the manager's navigation lists;
// choosing a preset loads it and makes the list it was chosen from the current list.
class VelnorPresetList : public juce::Label,
                         public VelnorPresetManager::Listener
{
public:
    // Which navigation list a menu entry was taken from, by section and group names, so that
    // it can be found again after the manager rebuilt its groups while the menu was open.
    struct MenuEntry
    {
        enum class Section { all, favourite, filtered, user, category, bank, author };

        Section section = Section::all;
        juce::String group;         // category, bank or author name
        juce::String subgroup;      // category inside a bank or an author
        PresetPtr preset;
    };

    struct Menu
    {
        juce::PopupMenu menu;
        std::shared_ptr<std::vector<MenuEntry>> entries;
    };

    class Item : public juce::PopupMenu::CustomComponent
    {
    public:
        Item (const juce::String& name, bool isCurrent, bool isFavourite, VelnorParameterFloat* uiScale);
        void paint (juce::Graphics& g) override;
        void resized() override;
        void getIdealSize (int& idealWidth, int& idealHeight) override;

        const juce::String name;
        const bool isCurrent;
        const bool isFavourite;
        VelnorParameterFloat* const uiScale;
        VelnorClosedPathButton heartButton;
    };

    class SubmenuItem : public juce::PopupMenu::CustomComponent
    {
    public:
        SubmenuItem (const juce::String& name, int count, bool isCurrentList, bool italic, const juce::Path& icon,
                     VelnorParameterFloat* uiScale);
        void paint (juce::Graphics& g) override;
        void resized() override;
        void getIdealSize (int& idealWidth, int& idealHeight) override;

        const juce::String name;
        const int count;
        const bool isCurrentList;
        const bool italic;
        VelnorParameterFloat* const uiScale;
        VelnorOpenPathButton icon;
    };

    class SeparatorItem : public juce::PopupMenu::CustomComponent
    {
    public:
        explicit SeparatorItem (VelnorParameterFloat* uiScale);
        void paint (juce::Graphics& g) override;
        void getIdealSize (int& idealWidth, int& idealHeight) override;

        VelnorParameterFloat* const uiScale;
    };

    VelnorPresetList (VelnorPresetManager& manager, VelnorParameterFloat* uiScale);
    ~VelnorPresetList() override;

    void updatePresetName();
    void updateButtons();

    // Builds the menu and shows it asynchronously, attached to this label.
    void showPresetMenu();

    // The menu as showPresetMenu builds it, under the state lock.
    Menu buildPresetMenu();

    // Loads the chosen entry (item id r, 0 for none) and makes its list current; an entry
    // that cannot be loaded shows why and changes nothing.
    void handleMenuResult (const std::vector<MenuEntry>& entries, int result);

    // Tells the user why a chosen preset was not loaded (an alert; tests record it).
    virtual void showLoadFailure (const Preset& preset, const juce::String& reason);

    void mouseDown (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void favouritesChanged (VelnorPresetManager&) override;
    void currentPresetChanged (VelnorPresetManager&) override;
    void modifiedStateChanged (VelnorPresetManager&) override;

    VelnorPresetManager& manager;
    VelnorParameterFloat* const uiScale;
    VelnorClosedPathButton favouriteButton;
    VelnorClosedPathButton modifiedMark;

private:
    void toggleCurrentFavourite();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorPresetList)
};
