#include "pages/presets/PresetFileInstall.h"

#include "pages/presets/PresetManagerAccess.h"

namespace PresetFileInstall
{
juce::File getUniqueChild (const juce::File& folder, const juce::String& name, const juce::String& extensionWithDot)
{
    auto target = folder.getChildFile (name + extensionWithDot);

    for (int n = 1; target.exists(); ++n)
        target = folder.getChildFile (name + "-" + juce::String (n) + extensionWithDot);

    return target;
}

bool isInside (const juce::File& file, const juce::File& folder)
{
    // juce::File normalises ".." away when it builds the full path.
    return folder != juce::File() && file.isAChildOf (folder);
}

juce::Result installAndLoad (VelnorPresetManager& manager, const PresetPtr& preset, const juce::File& removed)
{
    manager.setCachedTreeHash (VelnorPresetManager::computeTreeHash (manager.getRootFolder()));

    auto list = manager.getPresets();

    const auto same = std::find_if (list.begin(), list.end(),
                                    [&preset] (const PresetPtr& p) { return p != nullptr && p->file == preset->file; });
    if (same != list.end())
        list.erase (same);

    if (removed != juce::File())
        list.erase (std::remove_if (list.begin(), list.end(),
                                    [&removed] (const PresetPtr& p) { return p != nullptr && p->file == removed; }),
                    list.end());

    list.push_back (preset);
    manager.setPresets (list);

    const auto loaded = manager.loadPreset (preset, false, true);

    manager.setCurrentList (&PresetManagerAccess::getLists (manager).user);
    manager.saveCache();

    return loaded;
}
} // namespace PresetFileInstall
