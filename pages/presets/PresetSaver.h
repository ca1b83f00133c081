#pragma once

#include "presets/VelnorPresetManager.h"

class VelnorAudioProcessor;

// The file work of the save page: which file a typed name may become, writing a preset from
// the processor's state, installing it in the preset manager and retiring a legacy file of
// the same name. Every failure is returned with a message for the user. Message thread.
class PresetSaver
{
public:
    // What the page's fields hold at the moment of saving.
    struct Details
    {
        juce::String author;
        juce::String website;       // as typed; trimmed when saved
        juce::String category;
        juce::StringArray tags;
        juce::String description;
        bool favourite = false;
    };

    static constexpr const char* lastSavedAuthorKey = "last_saved_preset_author";
    static constexpr const char* unusedFolderName = "Unused Presets";

    explicit PresetSaver (VelnorAudioProcessor& processor);

    // A preset's website as a user typed it: empty when the file had none (the reader turns a
    // missing address into a bare "http://").
    static juce::String getWebsiteText (const Preset& preset);

    // The typed text up to its last ".vlx" (the whole text without one).
    static juce::String getBaseName (const juce::String& typedName);

    // The page's rule for enabling its save buttons: something before the name's last "."
    // and a category.
    static bool canSave (const juce::String& typedName, const juce::String& category);

    // The User bank's folder below a preset root.
    static juce::File getUserFolder (const juce::File& presetRoot) { return presetRoot.getChildFile ("User"); }
    juce::File getUserFolder() const { return getUserFolder (presetRoot); }

    // The User bank's file for a typed name. Fails for a name that could leave the folder or
    // is no usable file name, and when "User" exists but is no folder.
    juce::Result getUserTarget (const juce::String& typedName, juce::File& target) const
    {
        return getUserTarget (getUserFolder(), typedName, target);
    }

    // The same for the User folder as the save page keeps it.
    static juce::Result getUserTarget (const juce::File& userFolder, const juce::String& typedName, juce::File& target);

    // The file SAVE AS writes for a file chosen in the system dialog: the chosen one with
    // ".vlx" appended to its whole name unless it has that extension already. Another
    // extension is kept, so "Lead v1.2" never becomes the different preset "Lead v1.vlx".
    static juce::File getSaveAsTarget (const juce::File& chosen);

    // A file chosen in the system dialog: kept only below the preset root, outside the
    // folders that scans skip, so the preset is found again by the next scan.
    juce::Result checkChosenTarget (const juce::File& chosen) const;

    // Writes the preset to getSaveAsTarget (target) (through a temporary file, so an existing
    // one survives a failed write), reads it back, moves a legacy file of the same name to
    // "Unused Presets" under a name that replaces nothing, and installs the new preset as the
    // current one, leaving the lists and ".cache" as a fresh scan would give them.
    juce::Result save (const juce::File& target, const Details& details);

    // The processor's state as the default preset.
    juce::Result setAsDefault();

    // Where the last save moved a legacy file (a default juce::File when it moved none).
    juce::File getLastRetiredLegacyFile() const { return lastRetired; }

private:
    juce::Result write (const juce::File& target, const Details& details, PresetPtr& written);
    // Moves the legacy file beside saved to "Unused Presets"; gives the path it left, or a
    // default juce::File when nothing moved.
    juce::File retireLegacyFile (const juce::File& saved);

    VelnorAudioProcessor& processor;
    VelnorPresetManager& manager;
    const juce::File presetRoot;
    juce::File lastRetired;
};
