#include "ManagerTestSupport.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using PresetServicesTest = ManagerFixture;

namespace
{
juce::String names (const PresetVector* list)
{
    if (list == nullptr)
        return "null";

    juce::StringArray result;
    for (const auto& p : *list)
        result.add (p->getName());
    return result.joinIntoString (", ");
}

juce::String names (const PresetVector& list)
{
    return names (&list);
}

bool pointsIntoGroups (const PresetLists& lists, const PresetVector* list)
{
    for (const auto& g : lists.categories)
        if (&g.presets == list)
            return true;
    for (const auto* outer : { &lists.banks, &lists.authors })
        for (const auto& o : *outer)
            for (const auto& g : o.groups)
                if (&g.presets == list)
                    return true;
    return false;
}
} // namespace

// Each read the pages make waits for the state lock: while another thread holds it, the
// read does not finish.
TEST_F (PresetServicesTest, ReadsWaitForTheStateLock)
{
    manager.setPresets ({ makeRecord (root(), "User/a.vlx", "Pad", "Amy") });

    const std::pair<const char*, std::function<void()>> reads[] = {
        { "getCurrentPreset", [this] { (void) manager.getCurrentPreset(); } },
        { "getDefaultPreset", [this] { (void) manager.getDefaultPreset(); } },
        { "getCurrentList", [this] { (void) manager.getCurrentList(); } },
        { "getResults", [this] { (void) manager.getResults(); } },
        { "getPresets", [this] { (void) manager.getPresets(); } },
        { "getBanks", [this] { (void) manager.getBanks(); } },
        { "getAuthors", [this] { (void) manager.getAuthors(); } },
        { "getActiveSlot", [this] { (void) manager.getActiveSlot(); } },
        { "getCurrentPresetName", [this] { (void) manager.getCurrentPresetName(); } },
    };

    for (const auto& [name, read] : reads)
    {
        std::promise<void> locked, release;
        std::thread holder ([&]
        {
            const juce::ScopedLock sl (processor->stateLock);
            locked.set_value();
            release.get_future().wait();
        });
        locked.get_future().wait();

        auto done = std::async (std::launch::async, read);
        EXPECT_EQ (done.wait_for (std::chrono::milliseconds (100)), std::future_status::timeout) << name;

        release.set_value();
        holder.join();
        EXPECT_EQ (done.wait_for (std::chrono::seconds (5)), std::future_status::ready) << name;
    }
}

TEST_F (PresetServicesTest, GettersFollowTheManager)
{
    const auto a = writePreset ("User/a.vlx", 0.25f, 1, "Amy");
    const auto b = writePreset ("Drums/b.vlx", 0.5f, 2, "Bob");
    manager.setPresets ({ a, b });

    EXPECT_EQ (names (manager.getPresets()), "a, b");
    EXPECT_EQ (names (manager.getResults()), "a, b");

    juce::StringArray authors;
    for (const auto& option : manager.getAuthors())
        authors.add (option.name + "=" + juce::String (option.count));
    EXPECT_EQ (authors.joinIntoString (" "), "Amy=1 Bob=1");

    juce::StringArray banks;
    for (const auto& bank : manager.getBanks())
        banks.add (bank->name + "=" + juce::String (bank->presetCount));
    banks.sort (false);
    EXPECT_EQ (banks.joinIntoString (" "), "Drums=1 Factory=0 User=1");

    EXPECT_TRUE (manager.loadPreset (b, false, false).wasOk());
    EXPECT_EQ (manager.getCurrentPreset(), b);
    EXPECT_FALSE (manager.isModified());
    EXPECT_FALSE (manager.isRandomised());

    set ("gain", 0.75f);
    EXPECT_TRUE (manager.isModified());
    EXPECT_FALSE (manager.areSlotsIdentical());

    EXPECT_EQ (manager.getActiveSlot(), 0);
    manager.setActiveSlot (1);
    EXPECT_EQ (manager.getActiveSlot(), 1);

    EXPECT_FALSE (manager.isFavourite (a->hash));
    manager.toggleFavourite (a->hash);
    EXPECT_TRUE (manager.isFavourite (a->hash));
    EXPECT_FALSE (manager.isFavourite (b->hash));

    PresetVector* list = &manager.getLists().user;
    manager.setCurrentList (list);
    EXPECT_EQ (manager.getCurrentList(), list);
}

TEST_F (PresetServicesTest, DefaultPresetIsMarkedAsSuch)
{
    const auto state = processor->getProcessorState();
    ASSERT_TRUE (manager.saveDefaultPreset (state, {}).wasOk());
    ASSERT_NE (manager.getDefaultPreset(), nullptr);
    EXPECT_TRUE (manager.getDefaultPreset()->isDefault);

    const auto file = manager.getDefaultPreset()->file;
    const auto reread = std::unique_ptr<Preset> (Preset::fromFile (file, manager.getHasher(), nullptr, true));
    EXPECT_TRUE (reread->isDefault);
    EXPECT_FALSE (std::unique_ptr<Preset> (Preset::fromFile (file, manager.getHasher(), nullptr))->isDefault);
}

// A current list inside a group survives rebuilds: the group of the same names is found
// again, and when it is gone the full list takes its place.
TEST_F (PresetServicesTest, CurrentListIsReResolvedAfterRebuilds)
{
    const auto pad = makeRecord (root(), "User/pad.vlx", "Pad", "Amy");
    const auto lead = makeRecord (root(), "User/lead.vlx", "Lead", "Amy");
    const auto kick = makeRecord (root(), "Drums/kick.vlx", "Kick", "Bob");
    manager.setPresets ({ pad, lead, kick });

    const auto groupOf = [this] (const juce::String& kind, const juce::String& outer, const juce::String& inner) -> PresetVector*
    {
        if (kind == "category")
        {
            for (auto& g : manager.getLists().categories)
                if (g.name == outer)
                    return &g.presets;
            return nullptr;
        }

        for (auto& o : kind == "bank" ? manager.getLists().banks : manager.getLists().authors)
            if (o.name == outer)
                for (auto& g : o.groups)
                    if (g.name == inner)
                        return &g.presets;
        return nullptr;
    };

    struct Row
    {
        const char* kind;
        const char* outer;
        const char* inner;
    };

    for (const auto& row : { Row { "category", "Lead", "" }, Row { "bank", "User", "Lead" }, Row { "author", "Amy", "Lead" } })
    {
        manager.setPresets ({ pad, lead, kick });
        manager.setCurrentList (groupOf (row.kind, row.outer, row.inner));
        ASSERT_NE (manager.getCurrentList(), nullptr) << row.kind;

        // A new master list that keeps the group, with one more preset in it.
        const auto lead2 = makeRecord (root(), "User/lead 2.vlx", "Lead", "Amy");
        manager.setPresets ({ pad, lead, kick, lead2 });
        EXPECT_EQ (manager.getCurrentList(), groupOf (row.kind, row.outer, row.inner)) << row.kind;
        EXPECT_EQ (names (manager.getCurrentList()), "lead, lead 2") << row.kind;

        // A favourite changes the order of every group and rebuilds them.
        manager.toggleFavourite (lead2->hash);
        EXPECT_EQ (names (manager.getCurrentList()), "lead 2, lead") << row.kind;
        manager.toggleFavourite (lead2->hash);

        // The group is gone: the full list, announced to the listeners.
        RecordingListener listener (manager);
        manager.setPresets ({ pad, kick });
        EXPECT_EQ (manager.getCurrentList(), &manager.getLists().all) << row.kind;
        EXPECT_FALSE (pointsIntoGroups (manager.getLists(), manager.getCurrentList())) << row.kind;
        EXPECT_TRUE (listener.events.contains ("list")) << row.kind;
    }

    // The flat lists keep their identity and stay current.
    manager.setCurrentList (&manager.getLists().user);
    manager.setPresets ({ kick });
    EXPECT_EQ (manager.getCurrentList(), &manager.getLists().user);
}
