#pragma once

#include "presets/VelnorPresetManager.h"
#include "processor/VelnorAudioProcessor.h"

#include <memory>
#include <vector>

// The preset browser's reads of the preset manager, in one place. Each read takes the
// processor's state lock itself (a recursive lock, so callers that already hold it may
// call these too). Writes go through the manager's own operations.
namespace PresetManagerAccess
{
inline juce::CriticalSection& lock (VelnorPresetManager& m) { return m.processor.getStateLock(); }

inline PresetPtr getCurrentPreset (VelnorPresetManager& m)
{
    const juce::ScopedLock sl (lock (m));
    return m.currentPreset;
}

inline PresetPtr getDefaultPreset (VelnorPresetManager& m)
{
    const juce::ScopedLock sl (lock (m));
    return m.defaultPreset;
}

inline bool isModified (VelnorPresetManager& m) { return m.modified.load(); }

inline bool isFavourite (VelnorPresetManager& m, const juce::String& hash)
{
    const juce::ScopedLock sl (lock (m));
    return m.favourites.count (hash) > 0;
}

// The navigation lists; the caller holds the state lock while it uses the reference.
inline PresetLists& getLists (VelnorPresetManager& m) { return m.lists; }

// The current navigation list or null; the caller holds the state lock.
inline PresetVector* getCurrentList (VelnorPresetManager& m) { return m.currentList; }

inline int getActiveSlot (VelnorPresetManager& m)
{
    const juce::ScopedLock sl (lock (m));
    return m.activeSlot;
}

inline bool areSlotsIdentical (VelnorPresetManager& m) { return m.slotsIdentical.load(); }

inline int getScanFoundCount (VelnorPresetManager& m) { return m.scanFoundCount.load(); }

inline std::vector<std::shared_ptr<VelnorPresetManager::Bank>> getBanks (VelnorPresetManager& m)
{
    const juce::ScopedLock sl (lock (m));
    return m.banks;
}

inline int getBankPresetCount (const VelnorPresetManager::Bank& bank) { return bank.count; }

inline int getPresetCount (VelnorPresetManager& m)
{
    const juce::ScopedLock sl (lock (m));
    return static_cast<int> (m.presets.size());
}

// Narrows the filter to a bank folder (empty: all banks) with subfolders, stores the filter
// with the host project and re-applies it. Nothing when the filter already says so.
inline bool selectBank (VelnorPresetManager& m, const juce::String& prefix)
{
    {
        const juce::ScopedLock sl (lock (m));
        if (m.filter.prefix == prefix && m.filter.includeSubfolders)
            return false;
        m.filter.prefix = prefix;
        m.filter.includeSubfolders = true;
    }
    m.saveFilterState();
    m.applyFilter();
    return true;
}
} // namespace PresetManagerAccess
