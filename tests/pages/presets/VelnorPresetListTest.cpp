#include "PresetBrowserTestSupport.h"

#include "pages/presets/VelnorPresetBar.h"
#include "pages/presets/VelnorPresetList.h"

namespace
{
using Item = VelnorPresetList::Item;
using SubmenuItem = VelnorPresetList::SubmenuItem;

struct Header
{
    juce::String name;
    int count;
    bool current;
    bool italic;
    const juce::PopupMenu* submenu;
};

std::vector<Header> headers (const juce::PopupMenu& menu)
{
    std::vector<Header> result;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* header = dynamic_cast<SubmenuItem*> (it.getItem().customComponent.get()))
            result.push_back ({ header->name, header->count, header->isCurrentList, header->italic, it.getItem().subMenu.get() });
    return result;
}

const Header* findHeader (const std::vector<Header>& list, const juce::String& name)
{
    for (const auto& h : list)
        if (h.name == name)
            return &h;
    return nullptr;
}

struct ItemInfo
{
    int id;
    Item* item;
};

std::vector<ItemInfo> items (const juce::PopupMenu& submenu)
{
    std::vector<ItemInfo> result;
    for (juce::PopupMenu::MenuItemIterator it (submenu); it.next();)
        if (auto* item = dynamic_cast<Item*> (it.getItem().customComponent.get()))
            result.push_back ({ it.getItem().itemID, item });
    return result;
}
} // namespace

class VelnorPresetListTest : public PresetBrowserFixture
{
protected:
    VelnorPresetListTest()
    {
        populate();
    }

    void load (const juce::String& name)
    {
        manager.loadPreset (findPreset (name), true, true);
    }

    PresetVector* currentList()
    {
        return manager.getCurrentList();
    }
};

TEST_F (VelnorPresetListTest, NameItalicsHeartAndModifiedMarkFollowTheManager)
{
    REQUIRE_DESKTOP();
    VelnorPresetList list (manager, processor->uiscale);
    list.setSize (240, 20);
    EXPECT_EQ (list.getText(), "no preset selected");
    EXPECT_FALSE (list.favouriteButton.isVisible());
    EXPECT_EQ (list.getBorderSize().getLeft(), 5);

    load ("Key 03");
    EXPECT_EQ (list.getText(), "Key 03");
    EXPECT_FALSE (list.getFont().isItalic());
    EXPECT_TRUE (list.favouriteButton.isVisible());
    EXPECT_FALSE (list.modifiedMark.isVisible());
    EXPECT_EQ (list.getBorderSize().getLeft(), 0);      // a short name is centred

    // A click on the heart toggles the favourite and the heart follows.
    Mouse::click (list.favouriteButton);
    EXPECT_TRUE (manager.isFavourite (*findPreset ("Key 03")));
    EXPECT_TRUE (list.favouriteButton.isSelected());

    // Editing a parameter modifies the preset: italics, no heart, the mark.
    set ("gain", 3.0f);
    pump (200);
    EXPECT_TRUE (list.getFont().isItalic());
    EXPECT_FALSE (list.favouriteButton.isVisible());
    EXPECT_TRUE (list.modifiedMark.isVisible());

    load ("Key 03");
    EXPECT_FALSE (list.getFont().isItalic());
    EXPECT_TRUE (list.favouriteButton.isVisible());
    EXPECT_FALSE (list.modifiedMark.isVisible());

    // A name as wide as the label is pushed right by H + 8 to clear the heart.
    list.setSize (30, 20);
    EXPECT_EQ (list.getBorderSize().getLeft(), 28);
    render (list);
}

TEST_F (VelnorPresetListTest, MenuSectionsCountsItalicsAndRunningIds)
{
    REQUIRE_DESKTOP();
    VelnorPresetList list (manager, processor->uiscale);
    manager.toggleFavourite (findPreset ("Fac 02")->hash);

    auto built = list.buildPresetMenu();
    const auto main = headers (built.menu);
    ASSERT_GE (main.size(), 4u);
    EXPECT_EQ (main[0].name, "All");
    EXPECT_EQ (main[0].count, 36);
    EXPECT_EQ (main[1].name, "Favorite");
    EXPECT_EQ (main[1].count, 1);
    EXPECT_EQ (main[2].name, "Filtered");
    EXPECT_EQ (main[3].name, "User");
    EXPECT_EQ (main[3].count, 9);

    // Item ids run on across sections: the favourite follows the 36 of "All".
    const auto favourites = items (*main[1].submenu);
    ASSERT_EQ (favourites.size(), 1u);
    EXPECT_EQ (favourites[0].id, 37);
    EXPECT_EQ (favourites[0].item->name, "Fac 02");
    EXPECT_TRUE (favourites[0].item->isFavourite);
    EXPECT_EQ (static_cast<int> (built.entries->size()), 36 + 1 + 36 + 9 + 36 + 36 + 36);

    // Placeholders are italic; banks and authors sum their categories.
    const auto* noCategory = findHeader (main, "no category");
    ASSERT_NE (noCategory, nullptr);
    EXPECT_TRUE (noCategory->italic);
    EXPECT_FALSE (findHeader (main, "Bass")->italic);
    const auto* keys = findHeader (main, "Keys");
    ASSERT_NE (keys, nullptr);
    EXPECT_EQ (keys->count, 9);
    EXPECT_FALSE (keys->italic);
    int sum = 0;
    for (const auto& h : headers (*keys->submenu))
        sum += h.count;
    EXPECT_EQ (sum, 9);
    ASSERT_NE (findHeader (main, "unknown"), nullptr);
    EXPECT_TRUE (findHeader (main, "unknown")->italic);
    EXPECT_EQ (findHeader (main, "Ann")->count, 12);
}

// A preset chosen under "Favorite" makes the favourites the current list: the menu marks it
// there only, and previous and next step through favourites.
TEST_F (VelnorPresetListTest, ChoosingFromAListMakesItCurrent)
{
    REQUIRE_DESKTOP();
    VelnorPresetList list (manager, processor->uiscale);
    for (auto* name : { "Fac 02", "Key 05", "Use 07" })
        manager.toggleFavourite (findPreset (name)->hash);

    auto built = list.buildPresetMenu();
    const auto favourite = items (*headers (built.menu)[1].submenu);
    ASSERT_EQ (favourite.size(), 3u);
    list.handleMenuResult (*built.entries, favourite[1].id);
    EXPECT_EQ (currentName(), favourite[1].item->name);
    EXPECT_EQ (currentList(), &manager.getLists().favourite);

    auto again = list.buildPresetMenu();
    const auto main = headers (again.menu);
    EXPECT_FALSE (main[0].current);
    EXPECT_TRUE (main[1].current);
    int marked = 0;
    for (const auto& h : main)
        if (h.submenu != nullptr)
            for (const auto& i : items (*h.submenu))
                marked += i.item->isCurrent ? 1 : 0;
    EXPECT_EQ (marked, 1);

    const auto start = currentName();
    juce::StringArray visited;
    for (int i = 0; i < 3; ++i)
    {
        stepThroughPresets (manager, false);
        visited.add (currentName());
    }
    EXPECT_EQ (visited[2], start);          // wrapped round the three favourites
    for (const auto& name : visited)
        EXPECT_TRUE (manager.isFavourite (*findPreset (name))) << name;

    // Dismissed, or a header: nothing changes.
    list.handleMenuResult (*again.entries, 0);
    list.handleMenuResult (*again.entries, -1);
    EXPECT_EQ (currentName(), start);
}

// The manager rebuilds its groups while the menu is open: the choice is found again by
// section and group name, never through the replaced group.
TEST_F (VelnorPresetListTest, ChoiceAfterAScanRebuiltTheGroups)
{
    REQUIRE_DESKTOP();
    VelnorPresetList list (manager, processor->uiscale);
    auto built = list.buildPresetMenu();
    const auto* lead = findHeader (headers (built.menu), "Lead");
    ASSERT_NE (lead, nullptr);
    const auto leadItems = items (*lead->submenu);
    ASSERT_FALSE (leadItems.empty());
    const auto chosen = leadItems.back();
    const auto chosenName = chosen.item->name;

    const auto oldRecord = findPreset (chosenName);

    writeBrowserPreset (root(), "Keys/Key 00.vlx", 1.0f, "Aaa", "Ann");     // a new first category
    rescanAndWait();

    list.handleMenuResult (*built.entries, chosen.id);
    EXPECT_EQ (currentName(), chosenName);
    EXPECT_NE (current(), oldRecord);                   // the record of the new scan
    EXPECT_EQ (current(), findPreset (chosenName));

    const PresetVector* newLead = nullptr;
    for (const auto& g : manager.getLists().categories)
        if (g.name == "Lead")
            newLead = &g.presets;
    ASSERT_NE (newLead, nullptr);
    EXPECT_EQ (currentList(), newLead);

    // A group that no longer exists falls back to all presets.
    auto stale = list.buildPresetMenu();
    const auto* aaa = findHeader (headers (stale.menu), "Aaa");
    ASSERT_NE (aaa, nullptr);
    const auto aaaItem = items (*aaa->submenu).front();
    writeBrowserPreset (root(), "Keys/Key 00.vlx", 1.0f, "Lead", "Ann");
    rescanAndWait();
    list.handleMenuResult (*stale.entries, aaaItem.id);
    EXPECT_EQ (currentName(), "Key 00");
    EXPECT_EQ (currentList(), &manager.getLists().all);
}

// Files removed or damaged after the menu was built: the choice loads nothing, the current
// preset and list stay, and the user is told which preset and why.
TEST_F (VelnorPresetListTest, ChoiceThatCannotBeLoadedSaysWhyAndChangesNothing)
{
    REQUIRE_DESKTOP();
    struct RecordingList : VelnorPresetList
    {
        using VelnorPresetList::VelnorPresetList;
        void showLoadFailure (const Preset& preset, const juce::String& reason) override
        {
            failures.add (preset.getName() + ": " + reason);
        }
        juce::StringArray failures;
    };
    RecordingList list (manager, processor->uiscale);
    load ("Key 01");
    const auto before = current();
    const auto* listBefore = currentList();
    const auto gain = plain ("gain");

    auto built = list.buildPresetMenu();
    const auto* lead = findHeader (headers (built.menu), "Lead");
    ASSERT_NE (lead, nullptr);
    const auto leadItems = items (*lead->submenu);
    ASSERT_GE (leadItems.size(), 2u);
    const auto missing = leadItems[0], damaged = leadItems[1];
    ASSERT_TRUE (findPreset (missing.item->name)->file.deleteFile());
    ASSERT_TRUE (findPreset (damaged.item->name)->file.replaceWithText ("{\"preset_version\": "));

    for (const auto& chosen : { missing, damaged })
    {
        list.handleMenuResult (*built.entries, chosen.id);
        EXPECT_EQ (current(), before) << chosen.item->name;
        EXPECT_EQ (currentList(), listBefore) << chosen.item->name;
        EXPECT_NEAR (plain ("gain"), gain, 1.0e-4f) << chosen.item->name;
    }
    ASSERT_EQ (list.failures.size(), 2) << list.failures.joinIntoString ("\n");
    EXPECT_TRUE (list.failures[0].startsWith (missing.item->name + ": "));
    EXPECT_TRUE (list.failures[1].startsWith (damaged.item->name + ": "));
}

TEST_F (VelnorPresetListTest, MenuOpensAsynchronouslyAndADismissLoadsNothing)
{
    REQUIRE_DESKTOP();
    VelnorPresetList list (manager, processor->uiscale);
    list.setBounds (100, 100, 240, 20);
    list.addToDesktop (0);
    list.setVisible (true);
    load ("Key 01");
    const auto before = currentName();

    const auto windows = juce::Desktop::getInstance().getNumComponents();
    list.mouseDown (Mouse::event (list, { 120, 10 }, { 120, 10 }, false));
    EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), windows);
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), true);
    pump (100);
    EXPECT_EQ (currentName(), before);

    // The label takes no keys, so host shortcuts pass.
    EXPECT_FALSE (list.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (list.getWantsKeyboardFocus());
}
