#include "ManagerTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
// Records whether every notification arrived on the message thread.
class ThreadCheckingListener : public VelnorPresetManager::Listener
{
public:
    explicit ThreadCheckingListener (VelnorPresetManager& m) : manager (m) { manager.addListener (this); }
    ~ThreadCheckingListener() override { manager.removeListener (this); }

    void filteredPresetsChanged (VelnorPresetManager&) override { check(); }
    void favouritesChanged (VelnorPresetManager&) override      { check(); }
    void presetsChanged (VelnorPresetManager&) override         { check(); }
    void currentPresetChanged (VelnorPresetManager&) override   { check(); }
    void currentListChanged (VelnorPresetManager&) override     { check(); }
    void modifiedStateChanged (VelnorPresetManager&) override   { check(); }
    void comparisonSlotsChanged (VelnorPresetManager&) override { check(); }
    void banksChanged (VelnorPresetManager&) override           { check(); }
    void scanStateChanged (VelnorPresetManager&) override       { check(); }

    std::atomic<int> calls { 0 }, offThread { 0 };

private:
    void check()
    {
        ++calls;
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offThread;
    }

    VelnorPresetManager& manager;
};
} // namespace

using PresetRestoreThreadTest = ManagerFixture;

// A host restores a project on its own thread while the user filters on the message thread.
// The restored filter is taken under the state lock; results, lists and notifications stay
// on the message thread. Run under ThreadSanitizer by scripts/tsan.sh.
TEST_F (PresetRestoreThreadTest, HostRestoreOffTheMessageThreadLeavesListsToIt)
{
    PresetVector list;
    for (int i = 0; i < 40; ++i)
        list.push_back (makeRecord (root(), (i % 2 == 0 ? "User/pad " : "Drums/kick ") + juce::String (i) + ".vlx",
                                    i % 3 == 0 ? "Pad" : "Kick", i % 2 == 0 ? "Amy" : "Bob"));
    manager.setPresets (list);

    // The project's filter: bank "Drums", phrase "kick".
    PresetFilter saved;
    saved.prefix = "Drums";
    saved.phrase = "kick";
    manager.setFilter (saved);
    manager.saveFilterState();
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    manager.setFilter ({});
    ASSERT_EQ (manager.getResults().size(), list.size());

    ThreadCheckingListener listener (manager);
    std::atomic<bool> hostDone { false };

    std::thread host ([&]
    {
        for (int i = 0; i < 50; ++i)
            processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        hostDone = true;
    });

    PresetFilter typing;
    for (int i = 0; ! hostDone; ++i)
    {
        typing.phrase = i % 2 == 0 ? "pad" : "";
        manager.setFilter (typing);
        pumpMessagesFor (1);
    }
    host.join();

    // One more restore, after the typing: its filter reaches the results once its message
    // has been handled.
    std::thread ([&] { processor->setStateInformation (block.getData(), static_cast<int> (block.getSize())); }).join();
    pumpMessagesFor (200);

    EXPECT_GT (listener.calls.load(), 0);
    EXPECT_EQ (listener.offThread.load(), 0);

    const auto filter = manager.getFilter();
    EXPECT_EQ (filter.prefix, "Drums");
    EXPECT_EQ (filter.phrase, "kick");

    const auto results = manager.getResults();
    EXPECT_EQ (results.size(), list.size() / 2);
    for (const auto& p : results)
        EXPECT_TRUE (p->getName().startsWith ("kick")) << p->getName();
}

// A host thread stepping through the current list holds the state lock for the whole step;
// the message thread choosing another list waits for it instead of changing the list under it.
TEST_F (PresetRestoreThreadTest, CurrentListDoesNotChangeUnderAThreadHoldingTheLock)
{
    manager.setCurrentList (&manager.getLists().all);

    std::atomic<bool> holding { false }, changedUnderLock { false };
    std::thread host ([&]
    {
        const juce::ScopedLock sl (manager.getStateLock());
        const auto* seen = manager.getCurrentList();
        holding = true;

        // A write that bypasses the lock lands well within this bound; a correct one waits.
        const auto until = juce::Time::getMillisecondCounter() + 500;
        while (juce::Time::getMillisecondCounter() < until && ! changedUnderLock)
        {
            changedUnderLock = manager.getCurrentList() != seen;
            std::this_thread::yield();
        }
    });

    while (! holding)
        std::this_thread::yield();

    manager.setCurrentList (&manager.getLists().user);
    host.join();

    EXPECT_FALSE (changedUnderLock);
    EXPECT_EQ (manager.getCurrentList(), &manager.getLists().user);
}
