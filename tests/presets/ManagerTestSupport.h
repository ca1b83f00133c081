#pragma once

#include "presets/VelnorPresetManager.h"
#include "support/MessagePump.h"
#include "support/TestVelnorProcessor.h"

#include <gtest/gtest.h>

// The test product with a lock switch for its "mode" parameter, recording the states that
// reach it.
class LockableProcessor : public TestVelnorProcessor
{
public:
    bool isParameterLocked (const juce::String& id) override
    {
        return (modeLocked.load() && id == "mode") || TestVelnorProcessor::isParameterLocked (id);
    }

    void setProcessorState (const juce::var& state, bool respectLocks, bool legacyFormat) override
    {
        ++stateCalls;
        lastState = state;
        lastLegacy = legacyFormat;
        TestVelnorProcessor::setProcessorState (state, respectLocks, legacyFormat);
    }

    std::atomic<bool> modeLocked { false };
    int stateCalls = 0;
    juce::var lastState;
    bool lastLegacy = false;
};

// Records the manager's notifications by name, in order.
class RecordingListener : public VelnorPresetManager::Listener
{
public:
    explicit RecordingListener (VelnorPresetManager& m) : manager (m) { manager.addListener (this); }
    ~RecordingListener() override { manager.removeListener (this); }

    void filteredPresetsChanged (VelnorPresetManager&) override { events.add ("filtered"); }
    void favouritesChanged (VelnorPresetManager&) override      { events.add ("favourites"); }
    void presetsChanged (VelnorPresetManager&) override         { events.add ("presets"); }
    void currentPresetChanged (VelnorPresetManager&) override   { events.add ("current"); }
    void currentListChanged (VelnorPresetManager&) override     { events.add ("list"); }
    void modifiedStateChanged (VelnorPresetManager&) override   { events.add ("modified"); }
    void comparisonSlotsChanged (VelnorPresetManager&) override { events.add ("slots"); }
    void banksChanged (VelnorPresetManager&) override           { events.add ("banks"); }
    void scanStateChanged (VelnorPresetManager&) override       { events.add ("scan"); }

    juce::String joined() const { return events.joinIntoString (" "); }

    VelnorPresetManager& manager;
    juce::StringArray events;
};

// The processor state of the test product as JSON text.
inline juce::String testStateJson (float gain, int mode, const juce::String& pluginId = "obk4")
{
    return R"({"plugin_id": ")" + pluginId + R"(", "plugin_version": "1.3.2", "gain": )" + juce::String (gain)
         + R"(, "mode": )" + juce::String (mode) + R"(, "enabled": 0, "uiscale": 2})";
}

// Writes a native preset file of the test product, creating its folders.
inline juce::File writeTestPresetFile (const juce::File& file, float gain, int mode = 1, const juce::String& author = {},
                                       const juce::String& pluginId = "obk4")
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (R"({"preset_version": "1.0.0", "processor_state": )" + testStateJson (gain, mode, pluginId)
                          + R"(, "midi_mappings": null, "creator": {"author": ")" + author + R"("}})");
    return file;
}

// Waits (dispatching messages) until the manager's scan has ended and its message was handled.
inline bool waitForScan (VelnorPresetManager& manager, int timeoutMs = 20000)
{
    return pumpMessagesUntil ([&manager] { return ! manager.isScanning(); }, timeoutMs);
}

// A preset record whose file need not exist: filters, lists and the cache only read fields.
inline PresetPtr makeRecord (const juce::File& root, const juce::String& relativePath, const juce::String& category = {},
                             const juce::String& author = {}, const juce::StringArray& tags = {},
                             const juce::String& description = {}, const juce::String& subcategory = {})
{
    return std::make_shared<Preset> (root.getChildFile (relativePath), "obk4", author, juce::URL(), category, subcategory,
                                     tags, description,
                                     Preset::XxHasher::hashBytes (relativePath.toRawUTF8(), relativePath.getNumBytesAsUTF8()),
                                     false);
}

// A processor on redirected folders with its preset manager, and helpers to write and read
// preset files in the manager's preset root. The start-up scan of the empty root has ended
// before a test begins, so no late scan result replaces a list the test installs.
class ManagerFixture : public ::testing::Test
{
protected:
    ManagerFixture() { EXPECT_TRUE (waitForScan (manager)) << "the start-up scan did not end"; }

    RedirectedFolders folders;
    std::unique_ptr<LockableProcessor> processor = std::make_unique<LockableProcessor>();
    VelnorPresetManager& manager = processor->getPresetManager();

    const juce::File& root() const { return manager.getRootFolder(); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;

        ADD_FAILURE() << "no parameter " << id;
        return *dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters().getFirst());
    }

    float plain (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }

    // As a user or the host would change it: notifies the processor's listeners.
    void set (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    static juce::String stateJson (float gain, int mode, const juce::String& pluginId = "obk4")
    {
        return testStateJson (gain, mode, pluginId);
    }

    juce::File writeFile (const juce::String& relativePath, float gain, int mode = 1, const juce::String& author = {},
                          const juce::String& pluginId = "obk4")
    {
        return writeTestPresetFile (root().getChildFile (relativePath), gain, mode, author, pluginId);
    }

    PresetPtr writePreset (const juce::String& relativePath, float gain, int mode = 1, const juce::String& author = {})
    {
        const auto file = writeFile (relativePath, gain, mode, author);
        return PresetPtr (Preset::fromFile (file, manager.getHasher(), manager.getPresetValidator()));
    }

    // Lets queued messages and the manager's timer run.
    static void pump (int milliseconds = 150) { pumpMessagesFor (milliseconds); }
};
