#include "presets/Preset.h"

#include "presets/AtomicFileWrite.h"
#include "presets/VelnorPresetHost.h"
#include "state/StateJsonReader.h"
#include "state/VelnorPaths.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* notValidMessage        = "not a valid preset file";
constexpr const char* unsupportedMessage     = "unsupported preset version";
constexpr const char* missingStateMessage    = "missing processor state";
constexpr const char* missingPluginIdMessage = "missing plug-in id field";
constexpr const char* validationMessage      = "preset validation failed";

[[noreturn]] void fail (const char* message)
{
    throw Preset::ReadError (message);
}

bool hasProperty (const juce::var& object, const char* key)
{
    auto* dynamicObject = object.getDynamicObject();
    return dynamicObject != nullptr && dynamicObject->hasProperty (key);
}

juce::var readObject (const juce::File& file)
{
    auto parsed = readJsonFileWithinLimits (file, Preset::getFileLimits());
    if (parsed.getDynamicObject() == nullptr)
        fail (notValidMessage);
    return parsed;
}

// Checks a parsed native file; returns its processor state.
juce::var checkNativeObject (const juce::var& root)
{
    if (! hasProperty (root, PresetKeys::presetVersion))
        fail (notValidMessage);

    if (root[PresetKeys::presetVersion].toString() != Preset::formatVersion)
        fail (unsupportedMessage);

    if (! hasProperty (root, PresetKeys::processorState))
        fail (missingStateMessage);

    auto state = root[PresetKeys::processorState];
    if (! hasProperty (state, PresetKeys::pluginId))
        fail (missingPluginIdMessage);

    return state;
}

juce::String readLegacyPluginId (const juce::var& root)
{
    if (! hasProperty (root, PresetKeys::legacyPluginId))
        fail (missingPluginIdMessage);
    return StateJsonReader::toText (root[PresetKeys::legacyPluginId]);
}

Preset* validated (std::unique_ptr<Preset> preset, const Preset::Validator* validator)
{
    if (validator != nullptr && ! validator->isValid (*preset))
        fail (validationMessage);
    return preset.release();
}

juce::StringArray toTitleCaseEach (const juce::StringArray& texts)
{
    juce::StringArray result;
    for (const auto& text : texts)
        result.add (Preset::toTitleCase (text));
    return result;
}
} // namespace

//==============================================================================
Preset::Preset (juce::File file_, juce::String pluginId_, juce::String author_, juce::URL authorUrl_,
                const juce::String& category_, const juce::String& subcategory_, const juce::StringArray& tags_,
                juce::String description_, juce::String hash_, bool legacy_)
    : file (std::move (file_)),
      pluginId (std::move (pluginId_)),
      author (std::move (author_)),
      authorUrl (std::move (authorUrl_)),
      category (toTitleCase (category_)),
      subcategory (toTitleCase (subcategory_)),
      tags (toTitleCaseEach (tags_)),
      description (std::move (description_)),
      hash (std::move (hash_)),
      legacy (legacy_)
{
}

juce::Result Preset::saveToFile (const juce::var& processorState, const juce::var& midiMappings)
{
    juce::var root (new juce::DynamicObject());
    setJsonProperty (root, PresetKeys::presetVersion, formatVersion);
    setJsonProperty (root, PresetKeys::processorState, processorState);
    setJsonProperty (root, PresetKeys::midiMappings, midiMappings);

    juce::Array<juce::var> tagArray;
    for (const auto& tag : tags)
        tagArray.add (tag);

    juce::var creatorObject (new juce::DynamicObject());
    setJsonProperty (creatorObject, PresetKeys::author, author);
    setJsonProperty (creatorObject, PresetKeys::authorUrl, authorUrl.toString (false));
    setJsonProperty (creatorObject, PresetKeys::category, category);
    setJsonProperty (creatorObject, PresetKeys::subcategory, subcategory);
    setJsonProperty (creatorObject, PresetKeys::tags, tagArray);
    setJsonProperty (creatorObject, PresetKeys::description, description);
    setJsonProperty (root, PresetKeys::creator, creatorObject);

    if (! file.hasFileExtension (fileExtension))
        file = file.withFileExtension (fileExtension);

    return writeFileAtomically (file, [&root] (juce::OutputStream& stream)
    {
        juce::JSON::writeToStream (stream, root, false, 15);
        return true;
    });
}

juce::Result Preset::applyTo (VelnorPresetHost& processor, bool respectLocks)
{
    juce::var root, state;

    try
    {
        root = readObject (file);

        if (legacy)
        {
            if (readLegacyPluginId (root) != pluginId)
                fail (validationMessage);
        }
        else
        {
            state = checkNativeObject (root);
            if (StateJsonReader::toText (state[PresetKeys::pluginId]) != pluginId)
                fail (validationMessage);
        }
    }
    catch (const ReadError& e)
    {
        return juce::Result::fail (e.what());
    }

    if (legacy)
    {
        processor.setProcessorState (root, respectLocks, true);
    }
    else
    {
        processor.setProcessorState (state, respectLocks, false);
        processor.setMidiMappings (root[PresetKeys::midiMappings], true);
    }

    return juce::Result::ok();
}

Preset* Preset::fromFile (const juce::File& file, const Hasher& hasher, const Validator* validator, bool isDefault)
{
    const auto root = readObject (file);
    const auto state = checkNativeObject (root);

    juce::String author, category, subcategory, description;
    juce::URL authorUrl;
    juce::StringArray tags;

    if (hasProperty (root, PresetKeys::creator))
    {
        const auto creatorObject = root[PresetKeys::creator];
        author = StateJsonReader::toText (creatorObject[PresetKeys::author]);
        category = StateJsonReader::toText (creatorObject[PresetKeys::category]);
        subcategory = StateJsonReader::toText (creatorObject[PresetKeys::subcategory]);
        description = StateJsonReader::toText (creatorObject[PresetKeys::description]);

        auto url = StateJsonReader::toText (creatorObject[PresetKeys::authorUrl]).trim();
        if (! url.startsWith ("http"))
            url = "http://" + url;

        // Only the address (up to the query or anchor) is written back, and read back trimmed:
        // white space at its end is dropped here already, so saving keeps the address.
        if (const auto addressEnd = url.indexOfAnyOf ("?#"); addressEnd >= 0)
            url = url.substring (0, addressEnd).trimEnd() + url.substring (addressEnd);
        authorUrl = juce::URL (url);

        if (const auto* tagArray = creatorObject[PresetKeys::tags].getArray())
            for (const auto& tag : *tagArray)
                tags.add (StateJsonReader::toText (tag));
    }

    auto* preset = validated (std::make_unique<Preset> (file, StateJsonReader::toText (state[PresetKeys::pluginId]), author, authorUrl,
                                                        category, subcategory, tags, description,
                                                        hasher.hashState (state), false),
                              validator);
    preset->isDefault = isDefault;
    return preset;
}

Preset* Preset::fromLegacyFile (const juce::File& file, const Hasher& hasher, const Validator* validator, bool isDefault)
{
    const auto root = readObject (file);
    auto pluginId = readLegacyPluginId (root);

    auto* preset = validated (std::make_unique<Preset> (file, std::move (pluginId), juce::String(), juce::URL(),
                                                        juce::String(), juce::String(), juce::StringArray(), juce::String(),
                                                        hasher.hashState (root), true),
                              validator);
    preset->isDefault = isDefault;
    return preset;
}

Preset* Preset::create (const juce::File& file, const juce::String& pluginId, const juce::String& author,
                        const juce::URL& authorUrl, const juce::String& category, const juce::String& subcategory,
                        const juce::StringArray& tags, const juce::String& description,
                        const juce::var& processorState, const Hasher& hasher, bool isDefault)
{
    auto* preset = new Preset (file, pluginId, author, authorUrl, category, subcategory, tags, description,
                               hasher.hashState (processorState), false);
    preset->isDefault = isDefault;
    return preset;
}

bool Preset::isValidName (const juce::String& name)
{
    // Path safety: the name stays one file name inside its folder, never a separator and
    // never the parent or current folder itself.
    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\"))
        return false;

    // A leading dot hides the file in the file managers and file choosers of macOS and
    // Linux, where the user could no longer find, back up or import it; directly in the
    // preset root a name starting with ".default" is even passed over by the scan.
    if (name.startsWithChar ('.'))
        return false;

    // Characters that Windows forbids in file names (':' also separates folders in the
    // macOS Finder), and the control characters below 0x20, which Windows, FAT and exFAT
    // refuse: a library holding them cannot be copied to or shared with those systems.
    if (name.containsAnyOf (":*?\"<>|"))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20)
            return false;

    // File systems allow 255 bytes (NTFS 255 UTF-16 units) per name; 200 leaves room for
    // the extension and for the "-N" that the import and the retiring of legacy files add.
    return name.getNumBytesAsUTF8() <= 200;
}

juce::File Preset::getFileForName (const juce::File& folder, const juce::String& name)
{
    if (! isValidName (name))
        return {};

    auto file = folder.getChildFile (name + "." + fileExtension);
    return file.getParentDirectory() == folder ? file : juce::File();
}

namespace
{
// Whether toTitleCase would give text back unchanged: every token (split at spaces outside
// double quotes) starts with a character upper case already and goes on in lower case.
// Texts read back from the index cache are, and are then not split and joined again.
bool isTitleCased (const juce::String& text)
{
    bool inQuotes = false, tokenStart = true;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == ' ' && ! inQuotes)
        {
            tokenStart = true;
            continue;
        }

        if (c == '"')
            inQuotes = ! inQuotes;

        if (tokenStart ? juce::CharacterFunctions::toUpperCase (c) != c : juce::CharacterFunctions::toLowerCase (c) != c)
            return false;

        tokenStart = false;
    }

    return true;
}
} // namespace

juce::String Preset::toTitleCase (const juce::String& text)
{
    if (isTitleCased (text))
        return text;

    juce::StringArray tokens;
    tokens.addTokens (text, " ", "\"");

    for (auto& token : tokens)
        token = token.substring (0, 1).toUpperCase() + token.substring (1).toLowerCase();

    return tokens.joinIntoString (" ");
}

//==============================================================================
juce::String Preset::XxHasher::hashBytes (const void* data, size_t size)
{
    auto value = static_cast<juce::uint64> (XXH3_64bits (data, size));

    char digits[17];
    auto* end = digits + sizeof (digits) - 1;
    auto* start = end;
    *end = 0;

    do
    {
        *--start = "0123456789abcdef"[value & 15];
        value >>= 4;
    }
    while (value != 0);

    return juce::String (start);
}

juce::String Preset::XxHasher::hashFile (const juce::File& presetFile) const
{
    juce::MemoryBlock bytes;
    if (presetFile.existsAsFile())
        presetFile.loadFileAsData (bytes);

    return hashBytes (bytes.getData(), bytes.getSize());
}

juce::String Preset::XxHasher::hashState (const juce::var& state) const
{
    juce::var sorted = state;

    if (auto* object = state.getDynamicObject())
    {
        std::vector<juce::Identifier> names;
        for (const auto& property : object->getProperties())
            names.push_back (property.name);

        std::sort (names.begin(), names.end(), [] (const juce::Identifier& a, const juce::Identifier& b)
        {
            return a.toString().compare (b.toString()) < 0;
        });

        auto* copy = new juce::DynamicObject();
        sorted = juce::var (copy);
        for (const auto& name : names)
            copy->setProperty (name, object->getProperty (name));
    }

    const auto text = juce::JSON::toString (sorted, true, 15);
    return hashBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String Preset::nameOf (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    const auto* raw = path.toRawUTF8();
    const auto size = std::strlen (raw);
    const auto separator = static_cast<char> (juce::File::getSeparatorChar());

    size_t start = size;
    while (start > 0 && raw[start - 1] != separator)
        --start;

    // The text after the last separator, up to its last dot; a dot that opens the name
    // starts no extension.
    auto dot = size;
    while (dot > start + 1 && raw[dot - 1] != '.')
        --dot;

    const auto end = (dot > start + 1 && raw[dot - 1] == '.') ? dot - 1 : size;

    return juce::String::fromUTF8 (raw + start, static_cast<int> (end - start));
}
