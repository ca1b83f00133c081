#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the preset store needs of the processor that owns it: reading and applying a
// processor state, the parameter locks, the state lock and the property sets. The
// processor base implements it, so the store never includes the processor layer.
class VelnorPresetHost
{
public:
    explicit VelnorPresetHost (const juce::String& productNameToUse) : productName (productNameToUse) {}
    virtual ~VelnorPresetHost() = default;

    // {"plugin_id", "plugin_version", then id -> plain value}; under stateLock.
    virtual juce::var getProcessorState() = 0;

    // Applies a processor state under stateLock (locked ids untouched when respectLocks).
    virtual void setProcessorState (const juce::var& state, bool respectLocks, bool legacyFormat) = 0;

    virtual juce::var getMidiMappings() = 0;
    virtual void setMidiMappings (const juce::var& mappings, bool restore) = 0;

    // Whether presets and comparison slots must leave the parameter alone. Any thread.
    virtual bool isParameterLocked (const juce::String& parameterId) = 0;

    // The framework processor: its parameter list and its listener registration.
    virtual juce::AudioProcessor& getAudioProcessor() noexcept = 0;

    // Members that the store shares with the processor. They are constructed before the
    // processor's own members, so the lock outlives the store and its scan thread.
    const juce::String productName;

    // Recursive: serialises host-state save and restore, preset loading and the store's
    // current preset, lists, filter, results and comparison slots.
    juce::CriticalSection stateLock;

    // Saved with each host project as "prop"; hostProperties is the same set.
    juce::PropertySet stateProperties { false };
    juce::PropertySet& hostProperties { stateProperties };

    // Kept in memory only: never saved with the project nor on disk.
    juce::PropertySet transientProperties { false };

private:
    JUCE_DECLARE_NON_COPYABLE (VelnorPresetHost)
};
