#pragma once

#include "presets/VelnorPresetHost.h"
#include "presets/VelnorPresetManager.h"

#include <memory>
#include <vector>

// The preset browser's reads of the preset manager, in one place. The manager's getters
// take the processor's state lock themselves (a recursive lock, so callers that already
// hold it may call them too). Writes go through the manager's own operations.
namespace PresetManagerAccess
{
inline juce::CriticalSection& lock (VelnorPresetManager& m) { return m.getStateLock(); }

inline PresetPtr getCurrentPreset (VelnorPresetManager& m) { return m.getCurrentPreset(); }
inline PresetPtr getDefaultPreset (VelnorPresetManager& m) { return m.getDefaultPreset(); }
inline bool isModified (VelnorPresetManager& m) { return m.isModified(); }
inline bool isFavourite (VelnorPresetManager& m, const juce::String& hash) { return m.isFavourite (hash); }

// The navigation lists; the caller holds the state lock while it uses the reference. They
// are handed out mutable only so that one of them can be made the current list.
inline PresetLists& getLists (VelnorPresetManager& m) { return m.getLists(); }

// The current navigation list or null; the caller holds the state lock while using it.
inline PresetVector* getCurrentList (VelnorPresetManager& m) { return m.getCurrentList(); }

inline int getActiveSlot (VelnorPresetManager& m) { return m.getActiveSlot(); }
inline bool areSlotsIdentical (VelnorPresetManager& m) { return m.areSlotsIdentical(); }
inline int getScanFoundCount (VelnorPresetManager& m) { return m.getScanFoundCount(); }

inline std::vector<std::shared_ptr<VelnorPresetManager::Bank>> getBanks (VelnorPresetManager& m) { return m.getBanks(); }
inline int getBankPresetCount (const VelnorPresetManager::Bank& bank) { return bank.presetCount; }

inline int getPresetCount (VelnorPresetManager& m)
{
    const juce::ScopedLock sl (lock (m));
    return static_cast<int> (m.getPresets().size());
}

// A new filter from the browser: stored, written with the host project, then applied, so
// the listeners that hear of the new results find the stored filter already saved.
inline void changeFilter (VelnorPresetManager& m, const VelnorPresetManager::PresetFilter& filter)
{
    m.storeFilter (filter);
    m.saveFilterState();
    m.applyFilter();
}

// Narrows the filter to a bank folder (empty: all banks) with subfolders, stores the filter
// with the host project and re-applies it. Nothing when the filter already says so.
inline bool selectBank (VelnorPresetManager& m, const juce::String& prefix)
{
    auto filter = m.getFilter();
    if (filter.prefix == prefix && filter.includeSubfolders)
        return false;

    filter.prefix = prefix;
    filter.includeSubfolders = true;
    changeFilter (m, filter);
    return true;
}
} // namespace PresetManagerAccess
