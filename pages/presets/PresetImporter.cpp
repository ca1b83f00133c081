#include "pages/presets/PresetImporter.h"

#include "pages/presets/PresetFileInstall.h"
#include "presets/AtomicFileWrite.h"
#include "state/JsonHelpers.h"
#include "processor/VelnorAudioProcessor.h"

PresetImporter::PresetImporter (VelnorAudioProcessor& p) : processor (p), manager (p.getPresetManager()) {}

PresetPtr PresetImporter::read (const juce::File& file, juce::String& error) const
{
    try
    {
        return PresetPtr (Preset::fromFile (file, manager.getHasher(), manager.getPresetValidator()));
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }

    try
    {
        auto preset = PresetPtr (Preset::fromLegacyFile (file, manager.getHasher(), manager.getLegacyPresetValidator()));
        error.clear();
        return preset;
    }
    catch (const std::exception&) {}

    return {};
}

juce::Result PresetImporter::importFile (const juce::File& chosen, PresetPtr& imported)
{
    imported = {};

    if (chosen == juce::File() || ! chosen.existsAsFile())
        return juce::Result::fail ("The chosen file does not exist or is a folder.");

    // The readers refuse larger files too; this keeps such a file from being loaded at all.
    const auto limit = Preset::getFileLimits().maxBytes;
    if (chosen.getSize() > limit)
        return juce::Result::fail ("The file is too large to be a preset.");

    juce::String error;
    const auto checked = read (chosen, error);
    if (checked == nullptr)
        return juce::Result::fail ("This file is not a preset of this plug-in (" + error + ").");

    const auto name = chosen.getFileNameWithoutExtension();
    if (! Preset::isValidName (name))
        return juce::Result::fail ("The file's name cannot be used for a preset.");

    const auto userFolder = manager.getRootFolder().getChildFile ("User");
    if (userFolder.existsAsFile())
        return juce::Result::fail ("\"User\" in the preset folder is a file, not a folder.");
    if (! userFolder.isDirectory() && ! userFolder.createDirectory())
        return juce::Result::fail ("The User folder could not be created:\n" + userFolder.getFullPathName());

    // The kind the reader accepted decides the extension, so the next scan reads it the same way.
    const auto extension = juce::String (".") + (checked->legacy ? Preset::legacyFileExtension : Preset::fileExtension);
    const auto target = PresetFileInstall::getUniqueChild (userFolder, name, extension);

    juce::MemoryBlock bytes;
    if (! readFileWithinLimit (chosen, limit, bytes))
        return juce::Result::fail ("The file could not be read.");

    const auto copied = writeFileAtomically (target, [&bytes] (juce::OutputStream& out)
    {
        return out.write (bytes.getData(), bytes.getSize());
    });
    if (copied.failed())
        return juce::Result::fail ("The preset could not be copied into the User folder: " + copied.getErrorMessage());

    // The copy is what the library will hold; it must pass the readers itself.
    imported = read (target, error);
    if (imported == nullptr)
    {
        target.deleteFile();
        return juce::Result::fail ("The copied preset could not be read back (" + error + ").");
    }

    const auto installed = PresetFileInstall::installAndLoad (manager, imported);
    if (installed.failed())
        return juce::Result::fail ("The preset was imported but could not be loaded: " + installed.getErrorMessage());

    return juce::Result::ok();
}
