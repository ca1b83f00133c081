#pragma once

#include "presets/Preset.h"
#include "presets/PresetIndex.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <unordered_set>
#include <vector>

// The preset library on disk: the preset root, the files the store keeps there (".cache",
// ".favorites", ".featured", the ".default" folder) and the scan of its preset files. Holds
// no list of its own; what it reads is handed to the caller. Reads may run on any thread;
// nothing here takes a lock. Files that come from outside are read within size caps, and
// every write replaces its file atomically, never through a link.
class PresetLibrary
{
public:
    // root, hasher and validators belong to the caller and outlive this object.
    PresetLibrary (const juce::File& root, Preset::Hasher& hasher,
                   const Preset::Validator* presetValidator, const Preset::Validator* legacyPresetValidator);

    const juce::File& getRoot() const noexcept { return root; }

    // An absolute path naming an existing folder.
    bool hasUsableRoot() const;

    // The file's path below the root with "/" between components; the framework's relative
    // path (starting with "..") for a file outside it.
    juce::String getRelativePath (const juce::File& file) const;

    // The first folder below the root; empty for a file directly in the root or outside it.
    juce::String getBankName (const juce::File& file) const;

    // Files below ".default" and "Unused Presets" are not part of the library.
    static bool isExcludedFromScan (const juce::String& relativePath);

    // A native or legacy preset file; null when it is neither (never throws).
    PresetPtr readPresetFile (const juce::File& file) const;

    // The default preset of ".default" (native first, then legacy); null when there is none.
    PresetPtr readDefaultPreset() const;

    // Leaves ".default" holding only the given state as "default.vlx", written atomically; a
    // failed write is returned and leaves the folder as it was. A state without "plugin_id"
    // empties the folder. written receives the new record on success, else stays as it was.
    juce::Result writeDefaultPreset (const juce::var& processorState, const juce::var& midiMappings, PresetPtr& written) const;

    // ".favorites": one hash per line. Every line counts, an empty one too.
    std::unordered_set<juce::String> readFavourites() const;
    void writeFavourites (const std::unordered_set<juce::String>& favourites) const;

    // ".featured": lower-cased author names, empty lines skipped.
    std::unordered_set<juce::String> readFeatured() const;

    // ".cache": the tree hash and one entry per preset. Entries naming a path beyond the
    // root are dropped. False when the file is missing, too large or not a cache.
    bool readCache (PresetVector& list, juce::String& treeHash) const;
    void writeCache (const PresetVector& list, const juce::String& treeHash) const;

    // Walks the root and reads every preset file into list, skipping excluded folders, and
    // gives the tree hash of the files walked. publish is called every publishInterval files
    // with the list so far and the progress. False when stop became set.
    static constexpr int publishInterval = 10;
    bool scan (const std::atomic<bool>& stop, PresetVector& list, juce::String& treeHash,
               const std::function<void (const PresetVector&, float)>& publish) const;

    // Appends preset to list unless it lies in an excluded folder.
    void addScannedPreset (PresetVector& list, const PresetPtr& preset) const;

    // Hash of the set of preset paths below root, folder by folder; needs a directory walk
    // but no file contents. Any thread; gives an empty text when stop becomes set.
    static juce::String computeTreeHash (const juce::File& root, const std::atomic<bool>* stop = nullptr);

    // The tree hash of a list of "/"-separated preset paths below a root.
    static juce::String hashPresetPaths (std::vector<juce::String> relativePaths);

    // Size caps for the files of the root, which come from outside.
    static JsonLimits getCacheLimits() { return { 64 * 1024 * 1024, 4 }; }
    static JsonLimits getCacheEntryLimits() { return { 4 * 1024 * 1024, 8 }; }
    static constexpr juce::int64 maxListFileBytes = 4 * 1024 * 1024;    // ".favorites", ".featured"

private:
    const juce::File& root;
    Preset::Hasher& hasher;
    const Preset::Validator* presetValidator;
    const Preset::Validator* legacyPresetValidator;
};
