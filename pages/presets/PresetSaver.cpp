#include "pages/presets/PresetSaver.h"

#include "pages/presets/PresetFileInstall.h"
#include "processor/VelnorAudioProcessor.h"

namespace
{
const juce::String nativeExtension = juce::String (".") + Preset::fileExtension;
const juce::String legacyExtension = juce::String (".") + Preset::legacyFileExtension;
} // namespace

PresetSaver::PresetSaver (VelnorAudioProcessor& p)
    : processor (p), manager (p.getPresetManager()), presetRoot (manager.getRootFolder())
{
}

juce::String PresetSaver::getWebsiteText (const Preset& preset)
{
    const auto text = preset.authorUrl.toString (false);
    return text == "http://" || text == "https://" ? juce::String() : text;
}

juce::String PresetSaver::getBaseName (const juce::String& typedName)
{
    const auto end = typedName.lastIndexOf (nativeExtension);
    return end < 0 ? typedName : typedName.substring (0, end);
}

bool PresetSaver::canSave (const juce::String& typedName, const juce::String& category)
{
    const auto lastDot = typedName.lastIndexOfChar ('.');
    const auto beforeDot = lastDot < 0 ? typedName : typedName.substring (0, lastDot);
    return beforeDot.isNotEmpty() && category.isNotEmpty();
}

juce::Result PresetSaver::getUserTarget (const juce::File& userFolder, const juce::String& typedName, juce::File& target)
{
    target = juce::File();

    if (userFolder.existsAsFile())
        return juce::Result::fail ("\"User\" in the preset folder is a file, not a folder.");

    // The name is typed text: it may only ever name a file directly inside the User folder.
    const auto file = Preset::getFileForName (userFolder, getBaseName (typedName));
    if (file == juce::File() || file.getParentDirectory() != userFolder)
        return juce::Result::fail ("This name cannot be used for a preset file. Leave out / \\ : * ? \" < > |, "
                                   "\"..\", control characters and a leading dot, and keep it shorter.");

    target = file;
    return juce::Result::ok();
}

juce::File PresetSaver::getSaveAsTarget (const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.hasFileExtension (Preset::fileExtension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + nativeExtension);
}

juce::Result PresetSaver::checkChosenTarget (const juce::File& chosen) const
{
    if (! PresetFileInstall::isInside (chosen, presetRoot))
        return juce::Result::fail ("Presets can only be saved inside the preset folder:\n" + presetRoot.getFullPathName());

    const auto relative = chosen.getRelativePathFrom (presetRoot).replaceCharacter ('\\', '/');
    if (relative.startsWith (".default/") || relative.startsWith (juce::String (unusedFolderName) + "/"))
        return juce::Result::fail ("Presets cannot be saved in this folder.");

    if (! Preset::isValidName (chosen.getFileNameWithoutExtension()))
        return juce::Result::fail ("This name cannot be used for a preset file.");

    return juce::Result::ok();
}

juce::Result PresetSaver::write (const juce::File& target, const Details& details, PresetPtr& written)
{
    const auto state = processor.getProcessorState();
    const auto* object = state.getDynamicObject();
    if (object == nullptr || ! object->hasProperty (PresetKeys::pluginId))
        return juce::Result::fail ("The plug-in's state has no plug-in id; nothing was saved.");

    if (target.isDirectory())
        return juce::Result::fail ("A folder with this name is in the way:\n" + target.getFullPathName());

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return juce::Result::fail ("The folder could not be created:\n" + folder.getFullPathName());

    auto preset = PresetPtr (Preset::create (target, state[PresetKeys::pluginId].toString(), details.author,
                                             juce::URL (details.website.trim()), details.category, {}, details.tags,
                                             details.description, state, manager.getHasher()));

    if (const auto saved = preset->saveToFile (state, processor.getMidiMappings()); saved.failed())
        return juce::Result::fail ("The preset could not be written: " + saved.getErrorMessage());

    // What a later scan will read: install that, with the hash a scan would give.
    try
    {
        written = PresetPtr (Preset::fromFile (preset->file, manager.getHasher(), manager.getPresetValidator()));
    }
    catch (const std::exception& e)
    {
        return juce::Result::fail ("The preset was written but cannot be read back: " + juce::String (e.what()));
    }

    return juce::Result::ok();
}

juce::Result PresetSaver::save (const juce::File& chosen, const Details& details)
{
    lastRetired = juce::File();

    // The preset writer would swap another extension for ".vlx" and hit a different preset.
    const auto target = getSaveAsTarget (chosen);

    PresetPtr preset;
    if (const auto written = write (target, details, preset); written.failed())
        return written;

    if (details.favourite)
    {
        manager.addFavourite (preset->hash);
        manager.saveFavourites();
    }

    // The author the user typed, so the next new preset offers it again.
    processor.settingsFile.setValue (lastSavedAuthorKey, details.author);

    manager.markSaved();

    // Only now that the new file is safely in place may the legacy one step aside; before the
    // install, so that the lists, the tree hash and ".cache" see the folder as it ends up.
    const auto retired = retireLegacyFile (preset->file);

    const auto installed = PresetFileInstall::installAndLoad (manager, preset, retired);

    if (installed.failed())
        return juce::Result::fail ("The preset was saved but could not be loaded: " + installed.getErrorMessage());

    return juce::Result::ok();
}

juce::File PresetSaver::retireLegacyFile (const juce::File& saved)
{
    if (! saved.hasFileExtension (Preset::fileExtension))
        return {};

    const auto legacy = saved.withFileExtension (Preset::legacyFileExtension);
    if (! legacy.existsAsFile())
        return {};

    const auto unused = presetRoot.getChildFile (unusedFolderName);
    if (! unused.isDirectory() && ! unused.createDirectory())
        return {};

    // An earlier retired copy of the same name is kept.
    const auto destination = PresetFileInstall::getUniqueChild (unused, legacy.getFileNameWithoutExtension(), legacyExtension);
    if (! legacy.moveFileTo (destination))
        return {};

    lastRetired = destination;
    return legacy;
}

juce::Result PresetSaver::setAsDefault()
{
    const auto state = processor.getProcessorState();
    const auto* object = state.getDynamicObject();
    if (object == nullptr || ! object->hasProperty (PresetKeys::pluginId))
        return juce::Result::fail ("The plug-in's state has no plug-in id; no default preset was written.");

    return manager.saveDefaultPreset (state, processor.getMidiMappings());
}
