#pragma once

#include "presets/VelnorPresetManager.h"

class VelnorAudioProcessor;

// Brings a preset file from anywhere into the User bank: the file is read and checked where
// it lies, copied under a name that clashes with nothing (name-1, name-2, ...), read back,
// added to the library, loaded, and the User list becomes current. A file that is refused
// never stays in the library. Message thread.
class PresetImporter
{
public:
    explicit PresetImporter (VelnorAudioProcessor& processor);

    // The imported preset through `imported`; failures carry a message for the user.
    juce::Result importFile (const juce::File& chosen, PresetPtr& imported);

private:
    PresetPtr read (const juce::File& file, juce::String& error) const;

    VelnorAudioProcessor& processor;
    VelnorPresetManager& manager;
};
