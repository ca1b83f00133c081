#include "ManagerTestSupport.h"

namespace
{
juce::String sortedNames (const PresetVector& list)
{
    juce::StringArray names;
    for (const auto& p : list)
        names.add (p->getName());
    names.sort (false);
    return names.joinIntoString (", ");
}

juce::String describe (const std::vector<FilterOption>& options)
{
    juce::StringArray rows;
    for (const auto& o : options)
        rows.add (o.name + " " + juce::String (o.count) + "/" + juce::String (o.matchCount));
    return rows.joinIntoString (", ");
}
} // namespace

class PresetFilterTest : public ManagerFixture
{
protected:
    void SetUp() override
    {
        lead = makeRecord (root(), "Factory Extra/Lead.vlx", "Lead", "Cy");
        manager.setPresets ({
            makeRecord (root(), "Loose.vlx", "Bass", "Amy", { "Warm" }),
            makeRecord (root(), "Factory/Pad One.vlx", "Pad", "Bob", { "Warm", "Wide" }, "lush evening"),
            makeRecord (root(), "Factory/Sub/Deep Pad.vlx", "pad", "amy", { "Dark" }, {}, "Evolving"),
            lead,
            makeRecord (root(), "User/My Bass.vlx", "Bass", {}, { "wide" }, "two words here"),
        });
    }

    void apply (const PresetFilter& f)
    {
        manager.setFilter (f);
    }

    PresetPtr lead;
};

TEST_F (PresetFilterTest, EachTestNarrowsTheResults)
{
    struct Case { const char* name; PresetFilter filter; const char* expected; };

    const auto phrase = [] (const char* text) { PresetFilter f; f.phrase = text; return f; };
    const auto folder = [] (const char* prefix, bool subfolders) { PresetFilter f; f.prefix = prefix; f.includeSubfolders = subfolders; return f; };

    PresetFilter category, author, oneTag, twoTags, unknownCategory;
    category.category = "PAD";
    author.author = "AMY";
    oneTag.tags = { "warm" };
    twoTags.tags = { "Warm", "wide" };
    unknownCategory.category = "Nothing";

    const Case cases[] = {
        { "no filter",                   {},                              "Deep Pad, Lead, Loose, My Bass, Pad One" },
        { "phrase in the extension",     phrase ("vlx"),                  "Loose" },
        { "phrase inside words",         phrase ("EP PA"),                "Deep Pad" },
        { "phrase is not trimmed",       phrase (" pad"),                 "Deep Pad" },
        { "two words as typed",          phrase ("words here"),           "My Bass" },
        { "two words reversed",          phrase ("here words"),           "" },
        { "phrase in the subcategory",   phrase ("evolv"),                "Deep Pad" },
        { "phrase in the bank",          phrase ("factory"),              "Deep Pad, Lead, Pad One" },
        { "phrase in a tag",             phrase ("wid"),                  "My Bass, Pad One" },
        { "bank with subfolders",        folder ("Factory", true),        "Deep Pad, Pad One" },
        { "trailing slash",              folder ("Factory//", true),      "Deep Pad, Pad One" },
        { "bank alone",                  folder ("Factory", false),       "Pad One" },
        { "subfolder",                   folder ("Factory/Sub", true),    "Deep Pad" },
        { "start of a folder name",      folder ("Fact", true),           "" },
        { "prefix is case-sensitive",    folder ("factory", true),        "" },
        { "root alone",                  folder ("", false),              "Loose" },
        { "category ignoring case",      category,                        "Deep Pad, Pad One" },
        { "author ignoring case",        author,                          "Deep Pad, Loose" },
        { "one tag",                     oneTag,                          "Loose, Pad One" },
        { "every chosen tag",            twoTags,                         "Pad One" },
        { "category nobody carries",     unknownCategory,                 "" },
    };

    for (const auto& c : cases)
    {
        apply (c.filter);
        EXPECT_EQ (sortedNames (manager.getResults()), c.expected) << c.name;
        EXPECT_EQ (sortedNames (manager.getLists().filtered), c.expected) << c.name << ": navigation list of the results";
    }
}

TEST_F (PresetFilterTest, OptionsCountTheLibraryAndWhatEachChoiceWouldLeave)
{
    PresetFilter f;
    f.category = "Pad";
    f.tags = { "Warm" };
    apply (f);

    EXPECT_EQ (sortedNames (manager.getResults()), "Pad One");
    EXPECT_EQ (describe (manager.getCategories (false)), "Pad 2/1, Bass 2/1, Lead 1/0");
    EXPECT_EQ (describe (manager.getAuthors()), "Amy 2/0, Bob 1/1, Cy 1/0");
    EXPECT_EQ (describe (manager.getTags()), "Warm 2/1, Wide 2/1, Dark 1/0");

    f = {};
    f.category = "Nothing";
    apply (f);
    EXPECT_EQ (describe (manager.getCategories (false)), "Nothing 0/0, Bass 2/2, Pad 2/2, Lead 1/1");
    EXPECT_EQ (describe (manager.getAuthors()), "Amy 2/0, Bob 1/0, Cy 1/0");

    f = {};
    f.favouritesOnly = true;
    apply (f);
    EXPECT_TRUE (manager.getResults().empty());
    EXPECT_EQ (describe (manager.getCategories (false)), "Bass 2/0, Pad 2/0, Lead 1/0");
    EXPECT_EQ (describe (manager.getTags()), "Warm 2/0, Wide 2/0, Dark 1/0");

    manager.toggleFavourite (lead->hash);
    apply (f);
    EXPECT_EQ (sortedNames (manager.getResults()), "Lead");
    EXPECT_EQ (describe (manager.getCategories (false)), "Bass 2/0, Pad 2/0, Lead 1/1");
}

TEST_F (PresetFilterTest, ResetKeepsBankAndPhraseAndStoresTheFilter)
{
    PresetFilter f;
    f.prefix = "Factory";
    f.includeSubfolders = false;
    f.phrase = "pad";
    f.category = "Pad";
    f.author = "Bob";
    f.tags = { "Warm" };
    f.favouritesOnly = true;
    apply (f);

    RecordingListener listener (manager);
    manager.resetFilters();

    const auto now = manager.getFilter();
    EXPECT_EQ (now.prefix, "Factory");
    EXPECT_EQ (now.phrase, "pad");
    EXPECT_TRUE (now.includeSubfolders);
    EXPECT_TRUE (now.category.isEmpty() && now.author.isEmpty() && now.tags.isEmpty() && ! now.favouritesOnly);
    EXPECT_EQ (sortedNames (manager.getResults()), "Deep Pad, Pad One");
    EXPECT_EQ (listener.joined(), "filtered filtered");

    EXPECT_EQ (processor->hostProperties.getValue ("preset_filters"),
               R"({"prefix": "Factory", "include_subfolders": true, "phrase": "pad", "category": "", "author": "", "tags": [], "favorites_only": false})");
}

TEST_F (PresetFilterTest, StoredFilterRestoresByItsRules)
{
    PresetFilter stored;
    stored.prefix = "user/Sub";
    stored.includeSubfolders = false;
    stored.phrase = "a \"quoted\" phrase";
    stored.category = "Bass";
    stored.author = "Amy";
    stored.tags = { "Warm", "Dark" };
    stored.favouritesOnly = true;
    manager.setFilter (stored);
    manager.saveFilterState();
    const auto storedText = processor->hostProperties.getValue ("preset_filters");

    struct Case { const char* name; juce::String text; PresetFilter expected; };

    PresetFilter unknownBank = stored;
    unknownBank.prefix = {};

    PresetFilter partial;
    partial.phrase = "x";
    partial.includeSubfolders = false;

    const Case cases[] = {
        { "round trip",                  storedText,                                             stored },
        { "bank that no longer exists",  storedText.replace ("user/Sub", "Gone/Sub"),            unknownBank },
        { "not JSON",                    "{\"prefix\": ",                                        PresetFilter() },
        { "missing members, wrong tags", R"({"phrase": "x", "include_subfolders": false, "tags": "Warm"})", partial },
        { "nested too deep",             juce::String::repeatedString ("[", 5000),                PresetFilter() },
    };

    for (const auto& c : cases)
    {
        manager.setFilter (stored);
        processor->hostProperties.setValue ("preset_filters", c.text);
        manager.restoreFilterState();

        const auto f = manager.getFilter();
        EXPECT_EQ (f.prefix, c.expected.prefix) << c.name;
        EXPECT_EQ (f.includeSubfolders, c.expected.includeSubfolders) << c.name;
        EXPECT_EQ (f.phrase, c.expected.phrase) << c.name;
        EXPECT_EQ (f.category, c.expected.category) << c.name;
        EXPECT_EQ (f.author, c.expected.author) << c.name;
        EXPECT_EQ (f.tags, c.expected.tags) << c.name;
        EXPECT_EQ (f.favouritesOnly, c.expected.favouritesOnly) << c.name;
    }

    // Without a stored filter nothing changes and nothing is applied.
    processor->hostProperties.removeValue ("preset_filters");
    manager.setFilter (stored);
    RecordingListener listener (manager);
    manager.restoreFilterState();
    EXPECT_EQ (manager.getFilter().prefix, stored.prefix);
    EXPECT_TRUE (listener.events.isEmpty()) << listener.joined();
}
