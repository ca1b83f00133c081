#include "presets/PresetBrowserModel.h"

#include <gtest/gtest.h>

// The model on its own, over data an owner keeps: what the manager never does by itself,
// such as a change of the featured authors while the master list stays the same.
class PresetBrowserModelTest : public ::testing::Test
{
protected:
    // Paths only: the model opens no file.
    const juce::File root { "/orbisk-test-root/Presets" };
    PresetVector presets;
    std::unordered_set<juce::String> favourites, featured;
    PresetBrowserModel model { root, presets, favourites, featured };

    PresetPtr make (const juce::String& relativePath, const juce::String& category, const juce::String& author)
    {
        return std::make_shared<Preset> (root.getChildFile (relativePath), "obk4", author, juce::URL(), category,
                                         juce::String(), juce::StringArray(), juce::String(), relativePath, false);
    }

    void apply()
    {
        model.applyFilter();
        model.sortResults();
        model.rebuildLists();
    }

    PresetVector* authorGroup (const juce::String& author, const juce::String& category)
    {
        for (auto& o : model.getLists().authors)
            if (o.name == author)
                for (auto& g : o.groups)
                    if (g.name == category)
                        return &g.presets;
        return nullptr;
    }

    juce::String authorOrder() const
    {
        juce::StringArray names;
        for (const auto& o : model.getLists().authors)
            names.add (o.name);
        return names.joinIntoString (", ");
    }
};

TEST_F (PresetBrowserModelTest, FeaturedAuthorsAloneRegroupAndTheCurrentListIsFoundAgain)
{
    presets = { make ("User/a.vlx", "Pad", "Amy"), make ("User/b.vlx", "Pad", "Bob"), make ("Drums/c.vlx", "Kick", "Zed") };
    apply();
    EXPECT_EQ (authorOrder(), "Amy, Bob, Zed");

    model.setCurrentList (authorGroup ("Zed", "Kick"));
    ASSERT_NE (model.getCurrentList(), nullptr);

    // The master list and the favourites are unchanged; only the featured authors differ.
    featured = { "zed" };
    EXPECT_FALSE (model.rebuildLists()) << "the group is still there, so the list in use did not change";
    EXPECT_EQ (authorOrder(), "Zed, Amy, Bob");
    EXPECT_EQ (model.getCurrentList(), authorGroup ("Zed", "Kick"));

    // Zed's presets leave the library: the full list takes the group's place, and says so.
    presets.pop_back();
    EXPECT_TRUE (model.rebuildLists());
    EXPECT_EQ (model.getCurrentList(), &model.getLists().all);
}

TEST_F (PresetBrowserModelTest, AFilterChangeKeepsTheGroupsAndTheListInUse)
{
    presets = { make ("User/a.vlx", "Pad", "Amy"), make ("User/b.vlx", "Lead", "Amy"), make ("Drums/c.vlx", "Kick", "Bob") };
    apply();

    auto* current = authorGroup ("Amy", "Lead");
    model.setCurrentList (current);
    const auto* groups = model.getLists().authors.data();

    PresetFilter drums;
    drums.prefix = "Drums";
    model.setFilter (drums);
    model.applyFilter();
    EXPECT_FALSE (model.rebuildLists());

    EXPECT_EQ (model.getLists().authors.data(), groups);
    EXPECT_EQ (model.getCurrentList(), current);
    ASSERT_EQ (model.getLists().filtered.size(), 1u);
    EXPECT_EQ (model.getLists().filtered.front()->getName(), "c");
}
