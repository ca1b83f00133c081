#include "ManagerTestSupport.h"

class PresetLists_ : public ManagerFixture
{
protected:
    // A record without a file on disk: lists and orders only read its fields.
    PresetPtr make (const juce::String& relativePath, const juce::String& category = {}, const juce::String& author = {})
    {
        return std::make_shared<Preset> (root().getChildFile (relativePath), "obk4", author, juce::URL(), category,
                                         juce::String(), juce::StringArray(), juce::String(),
                                         Preset::XxHasher::hashBytes (relativePath.toRawUTF8(), relativePath.getNumBytesAsUTF8()),
                                         false);
    }

    static juce::String names (const PresetVector& list)
    {
        juce::StringArray result;
        for (const auto& p : list)
            result.add (p->getName());
        return result.joinIntoString (", ");
    }

    template <typename Group>
    static juce::String groupNames (const std::vector<Group>& groups)
    {
        juce::StringArray result;
        for (const auto& g : groups)
            result.add (g.name);
        return result.joinIntoString (", ");
    }
};

using PresetListsTest = PresetLists_;

TEST_F (PresetListsTest, EmptyMasterListHasNoGroups)
{
    manager.setPresets ({ make ("User/x.vlx") });
    manager.setPresets ({});

    EXPECT_TRUE (manager.getLists().all.empty());
    EXPECT_TRUE (manager.getLists().favourite.empty());
    EXPECT_TRUE (manager.getLists().filtered.empty());
    EXPECT_TRUE (manager.getLists().user.empty());
    EXPECT_TRUE (manager.getLists().categories.empty());
    EXPECT_TRUE (manager.getLists().banks.empty());
    EXPECT_TRUE (manager.getLists().authors.empty());
}

TEST_F (PresetListsTest, PresetOrderIsNaturalWithFavouritesFirst)
{
    const auto zed = make ("User/Zed.vlx");
    manager.setPresets ({ make ("User/Pad 10.vlx"), zed, make ("User/pad 2.vlx"), make ("User/  Bass.vlx"),
                          make ("User/Pad 1.vlx"), make ("User/_Init.vlx") });
    EXPECT_EQ (names (manager.getLists().all), "_Init,   Bass, Pad 1, pad 2, Pad 10, Zed");

    const auto* all = &manager.getLists().all;
    RecordingListener listener (manager);
    manager.toggleFavourite (zed->hash);
    EXPECT_EQ (listener.joined(), "favourites");
    EXPECT_EQ (names (manager.getLists().all), "Zed, _Init,   Bass, Pad 1, pad 2, Pad 10");
    EXPECT_EQ (names (manager.getLists().favourite), "Zed");
    EXPECT_EQ (&manager.getLists().all, all);

    manager.toggleFavourite (zed->hash);
    EXPECT_TRUE (manager.getLists().favourite.empty());
}

TEST_F (PresetListsTest, GroupsByCategoryBankAndAuthorWithPlaceholdersLast)
{
    root().getChildFile (".featured").replaceWithText ("zed\nAmy\n");
    manager.setPresets ({
        make ("Loose.vlx"),
        make ("Factory/Pads/P10.vlx", "Pad 10", "Bob"),
        make ("Factory/P2.vlx", "pad 2", "Zed"),
        make ("user/U1.vlx", "No Category", "amy"),
        make ("USER/U2.vlx", "", "UNKNOWN"),
        make ("User/U3.vlx", "pad 2", "Amy"),
        make ("factory/F.vlx", "Pad 10", "Bob"),
        make ("Drums/D.vlx", "Kick", "Bob"),
    });

    EXPECT_EQ (groupNames (manager.getLists().categories), "Kick, Pad 2, Pad 10, no category");
    EXPECT_EQ (names (manager.getLists().categories.back().presets), "Loose, U1, U2");

    EXPECT_EQ (groupNames (manager.getLists().banks), "Drums, Factory, user, no bank")
        << "groups are found ignoring case and named by their first preset";

    const auto& authors = manager.getLists().authors;
    EXPECT_EQ (groupNames (authors), "amy, Zed, Bob, unknown");
    EXPECT_EQ (names (authors.back().groups.back().presets), "Loose, U2");
    EXPECT_EQ (groupNames (authors.back().groups), "no category");
    EXPECT_EQ (groupNames (authors.front().groups), "Pad 2, No Category");

    const auto& noBank = manager.getLists().banks.back();
    EXPECT_EQ (groupNames (noBank.groups), "no category");
    EXPECT_EQ (names (manager.getLists().user), "U1, U2, U3");
}

TEST_F (PresetListsTest, ResultsSortByColumnWithFavouritesOnTop)
{
    const auto fav = make ("Drums/Mid.vlx", "Bass", "Cy");
    manager.setPresets ({ make ("Keys/a 10.vlx", "Lead", "Bo"), make ("b 2.vlx", "", ""), fav,
                          make ("Keys/C.vlx", "Bass", "al") });
    manager.toggleFavourite (fav->hash);

    // Each row shows its sort key ("-" when empty), with "*" for a favourite. Rows with
    // equal keys may come in any order, so no case has two equal keys of different marks.
    struct Case { int column; bool descending; bool favouritesFirst; const char* expected; };
    const Case cases[] = {
        { 0, false, true,  "*Mid, a 10, b 2, C" },
        { 0, true,  true,  "*Mid, C, b 2, a 10" },
        { 0, false, false, "a 10, b 2, C, *Mid" },
        { 1, false, true,  "*Bass, Bass, Lead, -" },
        { 1, true,  true,  "*Bass, -, Lead, Bass" },
        { 2, false, false, "al, Bo, *Cy, -" },
        { 2, true,  false, "-, *Cy, Bo, al" },
        { 3, false, true,  "*Drums, Keys, Keys, -" },
        { 3, true,  false, "-, Keys, Keys, *Drums" },
    };

    for (const auto& c : cases)
    {
        manager.setSortOrder (c.column, c.descending, c.favouritesFirst);

        RecordingListener listener (manager);
        manager.sortResults();
        EXPECT_EQ (listener.joined(), "filtered");

        juce::StringArray rows;
        for (const auto& p : manager.getResults())
        {
            const juce::String keys[] = { p->getName(), p->category, p->author, manager.getBankName (p->file) };
            const auto& key = keys[c.column];
            rows.add ((manager.isFavourite (*p) ? "*" : "") + (key.isEmpty() ? juce::String ("-") : key));
        }

        EXPECT_EQ (rows.joinIntoString (", "), c.expected)
            << "column " << c.column << (c.descending ? " descending" : " ascending")
            << (c.favouritesFirst ? ", favourites first" : "");
    }

    // The navigation list of the results keeps the preset order.
    EXPECT_EQ (names (manager.getLists().filtered), "Mid, a 10, b 2, C");
}

TEST_F (PresetListsTest, LockedAccessorsCopy)
{
    // A chosen category leads the options as it was typed, here in lower case.
    manager.setPresets ({ make ("User/b.vlx", "Bass") });
    PresetFilter chosen;
    chosen.category = "generic";
    manager.setFilter (chosen);
    EXPECT_EQ (manager.getCategories (true).size(), 2u);

    manager.setFilter ({});
    const auto withGeneric = manager.getCategories (true);
    ASSERT_EQ (withGeneric.size(), 2u);
    EXPECT_EQ (withGeneric.back().name, "Generic");
    EXPECT_EQ (withGeneric.back().count, 0);
    EXPECT_EQ (manager.getCategories (false).size(), 1u) << "the manager's own options stay as they were";

    // The banks are the two standard ones: "Factory" and "User".
    manager.setPresets ({ make ("Factory/f.vlx"), make ("User/u.vlx") });

    const std::pair<const char*, const char*> cases[] = {
        { "user/Sub/Deeper", "User" }, { "Factory", "Factory" }, { "", nullptr }, { "Nothing", nullptr }, { "/User", nullptr },
    };
    for (const auto& [prefix, expected] : cases)
    {
        auto filter = manager.getFilter();
        filter.prefix = prefix;
        manager.setFilter (filter);
        const auto bank = manager.getSelectedBank();
        EXPECT_EQ (bank != nullptr ? bank->name : juce::String ("(none)"), expected != nullptr ? expected : "(none)")
            << "prefix: " << prefix;
    }
}

TEST_F (PresetListsTest, BankIsTheFirstFolderBelowTheRoot)
{
    EXPECT_EQ (manager.getBankName (root().getChildFile ("Drums/Kits/a.vlx")), "Drums");
    EXPECT_EQ (manager.getBankName (root().getChildFile ("a.vlx")), "");
    EXPECT_EQ (manager.getBankName (root().getChildFile (".default/default.vlx")), ".default");
    EXPECT_EQ (manager.getBankName (root().getParentDirectory().getChildFile ("Elsewhere/a.vlx")), "");
}
