#include "ManagerTestSupport.h"

#include "support/NoAllocationScope.h"

#include <functional>
#include <limits>

namespace
{
constexpr float tolerance = 1.0e-3f;

float slotValue (const juce::var& state, const char* id)
{
    return static_cast<float> (getJsonProperty (state, id, std::numeric_limits<double>::quiet_NaN()));
}
} // namespace

using PresetLoading = ManagerFixture;

TEST_F (PresetLoading, AppliesTheFileAgainAndFillsTheActiveSlot)
{
    const auto preset = writePreset ("User/Warm.vlx", -6.0f, 2, "Ann");

    // Edits made to the file after it was read take effect.
    writeFile ("User/Warm.vlx", -12.0f, 2, "Ann");

    RecordingListener listener (manager);
    ASSERT_TRUE (manager.loadPreset (preset, true, true).wasOk());

    EXPECT_NEAR (plain ("gain"), -12.0f, tolerance);
    EXPECT_NEAR (plain ("mode"), 2.0f, tolerance);
    EXPECT_NEAR (plain ("enabled"), 0.0f, tolerance);
    EXPECT_NEAR (plain ("uiscale"), 1.0f, tolerance) << "a locked parameter keeps its value";

    EXPECT_EQ (manager.getCurrentPreset(), preset);
    EXPECT_FALSE (manager.isModified());
    EXPECT_FALSE (manager.areSlotsIdentical());
    EXPECT_NEAR (slotValue (manager.getSlotState (0), "gain"), -12.0f, tolerance);
    EXPECT_EQ (processor->hostProperties.getValue ("last_loaded_preset_author"), "Ann");

    // The applied parameters marked the sound modified; loading clears that again.
    EXPECT_EQ (listener.joined(), "current modified slots");

    // Without locks the global settings follow the preset too.
    ASSERT_TRUE (manager.loadPreset (preset, false, false).wasOk());
    EXPECT_NEAR (plain ("uiscale"), 2.0f, tolerance);
}

TEST_F (PresetLoading, RespectsProductLocks)
{
    const auto preset = writePreset ("User/Locked.vlx", -6.0f, 2);
    set ("mode", 1.0f);
    processor->modeLocked = true;

    ASSERT_TRUE (manager.loadPreset (preset, false, true).wasOk());
    EXPECT_NEAR (plain ("mode"), 1.0f, tolerance);
    EXPECT_NEAR (plain ("gain"), -6.0f, tolerance);

    ASSERT_TRUE (manager.loadPreset (preset, false, false).wasOk());
    EXPECT_NEAR (plain ("mode"), 2.0f, tolerance);
}

TEST_F (PresetLoading, DamagedOrForeignFilesLeaveTheSoundAndCurrentPresetAlone)
{
    const auto good = writePreset ("User/Good.vlx", -6.0f, 2, "Ann");

    struct Case { const char* name; std::function<void (const juce::File&)> damage; const char* message; };
    const Case cases[] = {
        { "truncated",   [] (const juce::File& f) { f.replaceWithText (R"({"preset_version": "1.0.0", "processor_st)"); },
                         "not a valid preset file" },
        { "deleted",     [] (const juce::File& f) { f.deleteFile(); }, "not a valid preset file" },
        { "no state",    [] (const juce::File& f) { f.replaceWithText (R"({"preset_version": "1.0.0"})"); },
                         "missing processor state" },
        { "new version", [] (const juce::File& f) { f.replaceWithText (R"({"preset_version": "2.0.0", "processor_state": {}})"); },
                         "unsupported preset version" },
        { "foreign",     [this] (const juce::File& f) { writeFile (f.getRelativePathFrom (root()), 3.0f, 0, {}, "abcd"); },
                         "preset validation failed" },
        { "hostile",     [] (const juce::File& f) { f.replaceWithText (juce::String::repeatedString ("[", 500000)); },
                         "not a valid preset file" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (manager.loadPreset (good, true, true).wasOk()) << c.name;
        set ("gain", 4.0f);
        processor->hostProperties.setValue ("last_loaded_preset_author", "before");

        const auto victim = writePreset ("User/Victim.vlx", -30.0f, 0, "Mallory");
        c.damage (victim->file);

        RecordingListener listener (manager);
        const auto calls = processor->stateCalls;
        const auto result = manager.loadPreset (victim, true, true);

        EXPECT_EQ (result.getErrorMessage(), c.message) << c.name;
        EXPECT_EQ (processor->stateCalls, calls) << c.name;
        EXPECT_NEAR (plain ("gain"), 4.0f, tolerance) << c.name;
        EXPECT_NEAR (plain ("mode"), 2.0f, tolerance) << c.name;
        EXPECT_EQ (manager.getCurrentPreset(), good) << c.name;
        EXPECT_EQ (processor->hostProperties.getValue ("last_loaded_preset_author"), "before") << c.name;
        EXPECT_TRUE (listener.events.isEmpty()) << c.name << ": " << listener.joined();
    }
}

TEST_F (PresetLoading, NativeFilesHandOverTheirStateLegacyFilesTheWholeObject)
{
    ASSERT_TRUE (manager.loadPreset (writePreset ("User/New.vlx", -6.0f), false, true).wasOk());
    EXPECT_FALSE (processor->lastLegacy);
    EXPECT_EQ (juce::JSON::toString (processor->lastState, true), juce::JSON::toString (juce::JSON::parse (stateJson (-6.0f, 1)), true));

    const auto file = root().getChildFile ("User/Old.qvor");
    file.replaceWithText (R"({"pluginID": "obk4", "gain": 0.25, "unknown_key": 1})");
    const auto legacy = PresetPtr (Preset::fromLegacyFile (file, manager.getHasher(), manager.getLegacyPresetValidator()));

    ASSERT_TRUE (manager.loadPreset (legacy, false, true).wasOk());
    EXPECT_TRUE (processor->lastLegacy);
    EXPECT_EQ (juce::JSON::toString (processor->lastState, true), R"({"pluginID": "obk4", "gain": 0.25, "unknown_key": 1})");
    EXPECT_EQ (manager.getCurrentPreset(), legacy);

    // A legacy file that now names another plug-in is refused like a native one.
    file.replaceWithText (R"({"pluginID": "zzzz", "gain": 0.75})");
    EXPECT_EQ (manager.loadPreset (legacy, false, true).getErrorMessage(), "preset validation failed");
}

TEST_F (PresetLoading, AnEmptyPresetClearsTheCurrentPresetOnly)
{
    ASSERT_TRUE (manager.loadPreset (writePreset ("User/A.vlx", -6.0f), true, true).wasOk());
    set ("gain", 3.0f);
    ASSERT_TRUE (manager.isModified());

    RecordingListener listener (manager);
    ASSERT_TRUE (manager.loadPreset (nullptr, false, true).wasOk());

    EXPECT_EQ (manager.getCurrentPreset(), nullptr);
    EXPECT_NEAR (plain ("gain"), 3.0f, tolerance);
    EXPECT_FALSE (manager.isModified());
    EXPECT_FALSE (manager.areSlotsIdentical());
    EXPECT_NEAR (slotValue (manager.getSlotState (manager.getActiveSlot()), "gain"), 3.0f, tolerance);
    EXPECT_EQ (listener.joined(), "current modified slots");

    listener.events.clear();
    manager.loadPreset (nullptr, false, true);
    EXPECT_EQ (listener.joined(), "current slots") << "modified is only announced when it was set";
}

TEST_F (PresetLoading, RemembersTheAuthorOnlyWhenAsked)
{
    processor->hostProperties.setValue ("last_loaded_preset_author", "someone");

    manager.loadPreset (writePreset ("User/A.vlx", -6.0f, 1, "Ann"), false, true);
    EXPECT_EQ (processor->hostProperties.getValue ("last_loaded_preset_author"), "someone");

    manager.loadPreset (writePreset ("User/B.vlx", -6.0f, 1, ""), true, true);
    EXPECT_TRUE (processor->hostProperties.containsKey ("last_loaded_preset_author"));
    EXPECT_EQ (processor->hostProperties.getValue ("last_loaded_preset_author", "missing"), "");
}

TEST_F (PresetLoading, CurrentNameIsTheRestoredName)
{
    EXPECT_EQ (manager.getCurrentPresetName(), "no preset selected");

    manager.setRestoredPresetName ("Old Song");
    manager.loadPreset (writePreset ("User/A.vlx", -6.0f), true, true);
    EXPECT_EQ (manager.getCurrentPresetName(), "Old Song");
}

//==============================================================================
using ModifiedState = ManagerFixture;

TEST_F (ModifiedState, FirstUnlockedChangeIsAnnouncedOnce)
{
    manager.loadPreset (writePreset ("User/A.vlx", -6.0f), true, true);
    pump();

    RecordingListener listener (manager);
    set ("uiscale", 2.0f);
    processor->modeLocked = true;
    set ("mode", 0.0f);
    pump();
    EXPECT_FALSE (manager.isModified()) << "locked parameters never mark the preset modified";
    EXPECT_TRUE (listener.events.isEmpty()) << listener.joined();

    set ("gain", 1.0f);
    EXPECT_TRUE (manager.isModified());
    EXPECT_FALSE (manager.areSlotsIdentical());
    set ("gain", 2.0f);
    set ("enabled", 1.0f);
    pump();
    EXPECT_EQ (listener.joined(), "modified slots");

    // Identical slots re-arm the notification.
    listener.events.clear();
    manager.copyActiveSlotToOther();
    set ("gain", 3.0f);
    pump();
    EXPECT_EQ (listener.joined(), "slots modified slots");
}

TEST_F (ModifiedState, ParameterChangesOnTheAudioThreadNeitherAllocateNorLock)
{
    manager.resetSlots();
    const auto gainIndex = parameter ("gain").getParameterIndex();
    const auto lockedIndex = parameter ("uiscale").getParameterIndex();

    int violations = -1;
    {
        NoAllocationScope scope;
        manager.audioProcessorParameterChanged (processor.get(), -1, 0.0f);
        manager.audioProcessorParameterChanged (processor.get(), 10000, 0.0f);
        manager.audioProcessorParameterChanged (processor.get(), lockedIndex, 0.5f);
        manager.audioProcessorParameterChanged (processor.get(), gainIndex, 0.5f);
        manager.audioProcessorParameterChanged (processor.get(), gainIndex, 0.6f);
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
    EXPECT_TRUE (manager.isModified());

    RecordingListener listener (manager);
    pump();
    EXPECT_EQ (listener.joined(), "modified slots");
}

//==============================================================================
using ComparisonSlots = ManagerFixture;

TEST_F (ComparisonSlots, SwitchingPlaysEachSlotsSound)
{
    set ("gain", 0.0f);
    manager.resetSlots();
    EXPECT_TRUE (manager.areSlotsIdentical());

    manager.loadPreset (writePreset ("User/P.vlx", -6.0f), true, true);   // into A
    manager.setActiveSlot (1);
    EXPECT_NEAR (plain ("gain"), 0.0f, tolerance);
    manager.setActiveSlot (0);
    EXPECT_NEAR (plain ("gain"), -6.0f, tolerance);

    // Edits stay with the slot that was active.
    set ("gain", -1.0f);
    manager.setActiveSlot (1);
    EXPECT_NEAR (plain ("gain"), 0.0f, tolerance);

    // Loading while B is active fills B.
    manager.loadPreset (writePreset ("User/Q.vlx", -12.0f), true, true);
    EXPECT_NEAR (slotValue (manager.getSlotState (1), "gain"), -12.0f, tolerance);
    manager.setActiveSlot (0);
    EXPECT_NEAR (plain ("gain"), -1.0f, tolerance);
    manager.setActiveSlot (1);
    EXPECT_NEAR (plain ("gain"), -12.0f, tolerance);

    // The active slot again: nothing happens.
    RecordingListener listener (manager);
    manager.setActiveSlot (1);
    EXPECT_TRUE (listener.events.isEmpty());
}

TEST_F (ComparisonSlots, IdenticalSlotsSwitchWithoutChangingParameters)
{
    manager.loadPreset (writePreset ("User/P.vlx", -6.0f), true, true);
    set ("gain", -2.0f);

    manager.copyActiveSlotToOther();
    EXPECT_TRUE (manager.areSlotsIdentical());
    EXPECT_NEAR (slotValue (manager.getSlotState (0), "gain"), -2.0f, tolerance);
    EXPECT_NEAR (slotValue (manager.getSlotState (1), "gain"), -2.0f, tolerance);

    int restored = 0;
    struct Counter : juce::ActionListener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        void actionListenerCallback (const juce::String& m) override { count += m == "processor_state_restored" ? 1 : 0; }
    } counter (restored);
    processor->addActionListener (&counter);
    pump();

    RecordingListener listener (manager);
    manager.setActiveSlot (1);
    manager.setActiveSlot (0);
    pump();
    processor->removeActionListener (&counter);

    EXPECT_NEAR (plain ("gain"), -2.0f, tolerance);
    EXPECT_EQ (restored, 0) << "no state is applied between identical slots";
    EXPECT_EQ (listener.joined(), "slots slots");
}

//==============================================================================
using ManagerMessages = ManagerFixture;

TEST_F (ManagerMessages, HostRestoreMessagesClearThePresetAndFillBothSlots)
{
    manager.loadPreset (writePreset ("User/A.vlx", -6.0f), true, true);
    set ("gain", 5.0f);

    manager.sendActionMessage ("something_else");
    manager.sendActionMessage ("refresh_preset");
    manager.sendActionMessage ("reset_slots");
    ASSERT_TRUE (pumpMessagesUntil ([this] { return manager.areSlotsIdentical(); }, 2000));

    EXPECT_EQ (manager.getCurrentPreset(), nullptr);
    EXPECT_NEAR (plain ("gain"), 5.0f, tolerance);
    EXPECT_NEAR (slotValue (manager.getSlotState (0), "gain"), 5.0f, tolerance);
    EXPECT_NEAR (slotValue (manager.getSlotState (1), "gain"), 5.0f, tolerance);
}

TEST_F (ManagerMessages, ScanResultsAreInstalledAndFavouritesPruned)
{
    const auto a = writePreset ("User/A.vlx", -1.0f);
    const auto b = writePreset ("User/B.vlx", -2.0f);
    manager.toggleFavourite (a->hash);
    manager.toggleFavourite ("0123456789abcdef");

    // A scan of the root hands A and B over and posts "scan_completed".
    RecordingListener listener (manager);
    manager.scanPresets();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return manager.getPresets().size() == 2; }, 2000));

    EXPECT_EQ (manager.getFavourites(), (std::unordered_set<juce::String> { a->hash }));
    ASSERT_EQ (manager.getLists().all.size(), 2u);
    EXPECT_EQ (manager.getLists().all.front()->file, a->file);
    EXPECT_EQ (manager.getLists().all.back()->file, b->file);
    EXPECT_EQ (listener.events[0], "scan");
    EXPECT_EQ (listener.events[listener.events.size() - 1], "favourites");

    listener.events.clear();
    manager.sendActionMessage ("scan_skipped");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.events.contains ("scan"); }, 2000));
    EXPECT_TRUE (VelnorPresetManager::isCacheConfirmed());
    EXPECT_EQ (manager.getPresets().size(), 2u);
}
