#pragma once

#include "presets/VelnorPresetManager.h"

// Steps shared by saving and importing a preset file. Message thread.
namespace PresetFileInstall
{
// file name + "-1", "-2", ... + extension: the first that names nothing in folder.
juce::File getUniqueChild (const juce::File& folder, const juce::String& name, const juce::String& extensionWithDot);

// Whether file lies strictly below folder (after resolving "..", not following links).
bool isInside (const juce::File& file, const juce::File& folder);

// Replaces the master-list entry for preset's file (or appends), drops the entry of a file
// the caller moved out of the library (removed, when given), installs the list, loads the
// preset without remembering its author, makes the User list current and writes the index
// cache with a tree hash that matches the folder again.
juce::Result installAndLoad (VelnorPresetManager& manager, const PresetPtr& preset, const juce::File& removed = {});
} // namespace PresetFileInstall
