#include "presets/PresetLibrary.h"

#include "presets/AtomicFileWrite.h"
#include "presets/PresetFileWalker.h"
#include "presets/PresetIndex.h"
#include "state/FlatJsonReader.h"
#include "state/StateJsonReader.h"
#include "state/VelnorIds.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{
constexpr const char* cacheFileName = ".cache";
constexpr const char* favouritesFileName = ".favorites";
constexpr const char* featuredFileName = ".featured";
constexpr const char* defaultFolderName = ".default";
constexpr const char* unusedFolderName = "Unused Presets";
constexpr const char* defaultPresetName = "default";
constexpr const char* rootHashKey = "root_hash";
constexpr const char* presetsKey = "presets";


// A cache entry's path must name a file below the preset root: not empty, not absolute,
// no empty, "." or ".." component.
bool isSafeRelativePath (const juce::String& path)
{
    if (path.isEmpty() || juce::File::isAbsolutePath (path))
        return false;

   #if JUCE_WINDOWS
    if (path.containsChar (':'))   // a drive
        return false;
   #endif

    // Either separator counts, whatever the platform.
    const char* start = path.toRawUTF8();

    for (const char* p = start;; ++p)
    {
        if (*p != '/' && *p != '\\' && *p != 0)
            continue;

        const auto length = p - start;
        if (length == 0 || (length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.'))
            return false;

        if (*p == 0)
            return true;

        start = p + 1;
    }
}

// One entry of the index cache, as its members read.
struct CacheEntry
{
    juce::String path, pluginId, author, authorUrl, category, subcategory, description, hash;
    juce::StringArray tags;
    bool legacy = false;
};

// The cache's "root_hash" and the texts of its "presets"; false when it is not JSON within
// the limits or holds no "presets" array. The flat reader takes the cache as this system
// writes it; anything else goes through the framework's parser, with the same outcome.
bool readIndexCache (const juce::MemoryBlock& bytes, juce::String& rootHash, std::vector<std::string>& entryTexts)
{
    using Type = FlatJsonReader::Value::Type;

    bool hasPresets = false, flat = true;
    rootHash.clear();
    entryTexts.clear();

    const auto read = FlatJsonReader::readMembers (static_cast<const char*> (bytes.getData()), bytes.getSize(),
                                                   [&] (std::string_view name, FlatJsonReader::Value& value)
    {
        if (name == rootHashKey)
        {
            flat = flat && value.type == Type::string;
            rootHash = juce::String::fromUTF8 (value.utf8.data(), static_cast<int> (value.utf8.size()));
        }
        else if (name == presetsKey)
        {
            flat = flat && value.type == Type::stringArray;
            hasPresets = true;
            entryTexts = std::move (value.utf8Strings);
        }
    });

    if (read && flat)
        return hasPresets;

    const auto text = juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize()));
    const auto cache = parseJsonWithinLimits (text, PresetLibrary::getCacheLimits());
    const auto* entries = getJsonProperty (cache, presetsKey).getArray();

    if (entries == nullptr)
        return false;

    rootHash = StateJsonReader::toText (getJsonProperty (cache, rootHashKey, juce::String()));
    entryTexts.clear();
    for (const auto& element : *entries)
        entryTexts.push_back (StateJsonReader::toText (element).toStdString());

    return true;
}

// Texts that repeat across the entries of a cache (plug-in id, author, author URL, category,
// subcategory) are made once and shared.
class TextPool
{
public:
    juce::String get (std::string_view utf8)
    {
        const auto [position, inserted] = texts.try_emplace (std::string (utf8));
        if (inserted)
            position->second = juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
        return position->second;
    }

private:
    std::unordered_map<std::string, juce::String> texts;
};

// Reads one cache entry; false when its text is not a JSON object within the limits.
// Missing members stay empty; tags that are no array give none.
bool readCacheEntry (const std::string& text, CacheEntry& entry, TextPool& pool)
{
    using Type = FlatJsonReader::Value::Type;

    const auto isText = [] (Type type) { return type == Type::string || type == Type::null; };
    bool flat = true;

    const auto read = FlatJsonReader::readMembers (text.data(), text.size(),
                                                   [&] (std::string_view name, FlatJsonReader::Value& value)
    {
        juce::String* field = name == PresetKeys::path ? &entry.path
                            : name == PresetKeys::description ? &entry.description
                            : name == PresetKeys::hash ? &entry.hash
                            : nullptr;

        juce::String* shared = name == PresetKeys::pluginId ? &entry.pluginId
                             : name == PresetKeys::author ? &entry.author
                             : name == PresetKeys::authorUrl ? &entry.authorUrl
                             : name == PresetKeys::category ? &entry.category
                             : name == PresetKeys::subcategory ? &entry.subcategory
                             : nullptr;

        if (field != nullptr)
        {
            flat = flat && isText (value.type);
            *field = juce::String::fromUTF8 (value.utf8.data(), static_cast<int> (value.utf8.size()));
        }
        else if (shared != nullptr)
        {
            flat = flat && isText (value.type);
            *shared = pool.get (value.utf8);
        }
        else if (name == PresetKeys::tags)
        {
            flat = flat && (value.type == Type::stringArray || value.type == Type::null);
            entry.tags.clearQuick();
            for (const auto& tag : value.utf8Strings)
                entry.tags.add (juce::String::fromUTF8 (tag.data(), static_cast<int> (tag.size())));
        }
        else if (name == PresetKeys::legacy)
        {
            flat = flat && (value.type == Type::boolean || value.type == Type::null);
            entry.legacy = value.flag;
        }
    });

    if (read && flat)
        return true;

    // Pooled once: looking a property up by text would pool its name on every call.
    static const juce::Identifier pathId (PresetKeys::path), pluginIdId (PresetKeys::pluginId), authorId (PresetKeys::author),
                                  authorUrlId (PresetKeys::authorUrl), categoryId (PresetKeys::category),
                                  subcategoryId (PresetKeys::subcategory), tagsId (PresetKeys::tags),
                                  descriptionId (PresetKeys::description), hashId (PresetKeys::hash), legacyId (PresetKeys::legacy);

    const auto parsed = parseJsonWithinLimits (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())), PresetLibrary::getCacheEntryLimits());
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return false;

    const auto& properties = object->getProperties();
    entry = {};
    entry.path = StateJsonReader::toText (properties[pathId]);
    entry.pluginId = StateJsonReader::toText (properties[pluginIdId]);
    entry.author = StateJsonReader::toText (properties[authorId]);
    entry.authorUrl = StateJsonReader::toText (properties[authorUrlId]);
    entry.category = StateJsonReader::toText (properties[categoryId]);
    entry.subcategory = StateJsonReader::toText (properties[subcategoryId]);
    entry.description = StateJsonReader::toText (properties[descriptionId]);
    entry.hash = StateJsonReader::toText (properties[hashId]);
    entry.legacy = static_cast<bool> (properties[legacyId]);

    if (const auto* tagArray = properties[tagsId].getArray())
        for (const auto& tag : *tagArray)
            entry.tags.add (StateJsonReader::toText (tag));

    return true;
}

// The lines of a small text file (at most maxBytes), each ended by LF, CR, CR LF or a zero
// byte; nothing when the file is missing, a folder, larger or unreadable.
juce::StringArray readLines (const juce::File& file, juce::int64 maxBytes)
{
    juce::StringArray lines;

    juce::MemoryBlock bytes;
    if (! readFileWithinLimit (file, maxBytes, bytes))
        return lines;

    juce::MemoryInputStream text (bytes, false);
    while (! text.isExhausted())
        lines.add (text.readNextLine());

    return lines;
}

juce::Result writeTextAtomically (const juce::File& file, const juce::String& text)
{
    return writeFileAtomically (file, [&text] (juce::OutputStream& stream)
    {
        return stream.writeText (text, false, false, nullptr);
    });
}
} // namespace

//==============================================================================
PresetLibrary::PresetLibrary (const juce::File& root_, Preset::Hasher& hasher_,
                              const Preset::Validator* presetValidator_, const Preset::Validator* legacyPresetValidator_)
    : root (root_), hasher (hasher_), presetValidator (presetValidator_), legacyPresetValidator (legacyPresetValidator_)
{
}

bool PresetLibrary::hasUsableRoot() const
{
    const auto& path = root.getFullPathName();
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && root.isDirectory();
}


juce::String PresetLibrary::getRelativePath (const juce::File& file) const
{
    return PresetPaths::relativeTo (root, file);
}


juce::String PresetLibrary::getBankName (const juce::File& file) const
{
    return PresetPaths::bankOf (getRelativePath (file));
}


bool PresetLibrary::isExcludedFromScan (const juce::String& relativePath)
{
    return relativePath.startsWith (defaultFolderName) || relativePath.startsWith (unusedFolderName);
}


PresetPtr PresetLibrary::readPresetFile (const juce::File& file) const
{
    // Any failure skips the file: an exception must never leave the scan thread.
    try
    {
        return PresetPtr (Preset::fromFile (file, hasher, presetValidator));
    }
    catch (const std::exception&) {}

    try
    {
        return PresetPtr (Preset::fromLegacyFile (file, hasher, legacyPresetValidator));
    }
    catch (const std::exception&) {}

    return {};
}


PresetPtr PresetLibrary::readDefaultPreset() const
{
    const auto folder = root.getChildFile (defaultFolderName);
    const auto native = folder.getChildFile (juce::String (defaultPresetName) + "." + Preset::fileExtension);

    if (native.existsAsFile())
    {
        try
        {
            return PresetPtr (Preset::fromFile (native, hasher, presetValidator, true));
        }
        catch (const std::exception&) {}

        return {};
    }

    const auto legacy = folder.getChildFile (juce::String (defaultPresetName) + "." + Preset::legacyFileExtension);
    if (! legacy.existsAsFile())
        return {};

    auto preset = readPresetFile (legacy);
    if (preset != nullptr)
        preset->isDefault = true;
    return preset;
}

juce::Result PresetLibrary::writeDefaultPreset (const juce::var& processorState, const juce::var& midiMappings, PresetPtr& written) const
{
    if (! hasUsableRoot())
        return juce::Result::fail ("the preset folder does not exist");

    // A link or a file named ".default" is removed itself, never what it points to.
    const auto folder = root.getChildFile (defaultFolderName);
    if (folder.isSymbolicLink() || (folder.exists() && ! folder.isDirectory()))
        folder.deleteFile();

    if (! folder.isDirectory() && ! folder.createDirectory())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    const auto target = folder.getChildFile (juce::String (defaultPresetName) + "." + Preset::fileExtension);

    // Everything but the new file goes, and only once that file is in place, so a failed
    // write leaves the previous default as it was.
    const auto removeAllBut = [&folder] (const juce::File& keep)
    {
        for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (child != keep)
                child.deleteRecursively (false);
    };

    const auto* state = processorState.getDynamicObject();
    if (state == nullptr || ! state->hasProperty (PresetKeys::pluginId))
    {
        removeAllBut ({});
        return juce::Result::ok();
    }

    const auto preset = PresetPtr (Preset::create (target, processorState[PresetKeys::pluginId].toString(), {}, juce::URL(), {}, {}, {}, {},
                                                   processorState, hasher, true));

    const auto result = preset->saveToFile (processorState, midiMappings);
    if (result.failed())
        return result;

    removeAllBut (target);
    written = preset;
    return result;
}

std::unordered_set<juce::String> PresetLibrary::readFavourites() const
{
    std::unordered_set<juce::String> favourites;

    // Every line counts, an empty one too: no preset carries an empty hash, and the next
    // full scan prunes it with the other hashes that name no preset.
    for (const auto& line : readLines (root.getChildFile (favouritesFileName), maxListFileBytes))
        favourites.insert (line);

    return favourites;
}

void PresetLibrary::writeFavourites (const std::unordered_set<juce::String>& favourites) const
{
    if (! hasUsableRoot())
        return;

    juce::String text;
    for (const auto& hash : favourites)
        text << hash << "\r\n";

    writeTextAtomically (root.getChildFile (favouritesFileName), text);
}

std::unordered_set<juce::String> PresetLibrary::readFeatured() const
{
    std::unordered_set<juce::String> featured;

    for (const auto& line : readLines (root.getChildFile (featuredFileName), maxListFileBytes))
        if (line.isNotEmpty())
            featured.insert (line.toLowerCase());

    return featured;
}

bool PresetLibrary::readCache (PresetVector& list, juce::String& treeHash) const
{
    juce::MemoryBlock bytes;
    if (! readFileWithinLimit (root.getChildFile (cacheFileName), getCacheLimits().maxBytes, bytes))
        return false;

    std::vector<std::string> entryTexts;

    if (! readIndexCache (bytes, treeHash, entryTexts))
        return false;

    list.clear();
    list.reserve (static_cast<size_t> (entryTexts.size()));

    const auto rootPrefix = root.getFullPathName() + juce::File::getSeparatorString();

    // A safe relative path has no empty, "." or ".." component, so below a root path that
    // does not end in a separator, the framework's child file is the two paths joined: made
    // so directly, the path is not parsed again for every entry.
   #if JUCE_WINDOWS
    constexpr bool joinPaths = false;
   #else
    const bool joinPaths = ! root.getFullPathName().endsWithChar ('/');
   #endif

    TextPool pool;

    for (const auto& text : entryTexts)
    {
        CacheEntry entry;
        if (! readCacheEntry (text, entry, pool))
            continue;

        // Entries come from outside: none may name a file beyond the preset root.
        if (! isSafeRelativePath (entry.path))
            continue;

        auto file = joinPaths ? juce::File::createFileWithoutCheckingPath (rootPrefix + entry.path)
                              : root.getChildFile (entry.path);
        if (! joinPaths && ! file.getFullPathName().startsWith (rootPrefix))
            continue;

        auto url = entry.authorUrl.trim();
        if (! url.startsWith ("http"))
            url = "http://" + url;

        list.push_back (std::make_shared<Preset> (std::move (file), entry.pluginId, entry.author, juce::URL (url),
                                                  entry.category, entry.subcategory, entry.tags, entry.description,
                                                  entry.hash, entry.legacy));
    }

    return true;
}

void PresetLibrary::writeCache (const PresetVector& list, const juce::String& treeHash) const
{
    if (! hasUsableRoot())
        return;

    juce::Array<juce::var> entries;

    for (const auto& preset : list)
    {
        // The cache only ever describes files below the root.
        const auto path = getRelativePath (preset->file);
        if (PresetPaths::isOutside (path) || ! isSafeRelativePath (path))
            continue;

        juce::Array<juce::var> tags;
        for (const auto& tag : preset->tags)
            tags.add (tag);

        juce::var entry (new juce::DynamicObject());
        setJsonProperty (entry, PresetKeys::path, path);
        setJsonProperty (entry, PresetKeys::pluginId, preset->pluginId);
        setJsonProperty (entry, PresetKeys::author, preset->author);
        setJsonProperty (entry, PresetKeys::authorUrl, preset->authorUrl.toString (false));
        setJsonProperty (entry, PresetKeys::category, preset->category);
        setJsonProperty (entry, PresetKeys::subcategory, preset->subcategory);
        setJsonProperty (entry, PresetKeys::tags, tags);
        setJsonProperty (entry, PresetKeys::description, preset->description);
        setJsonProperty (entry, PresetKeys::hash, preset->hash);
        setJsonProperty (entry, PresetKeys::legacy, preset->legacy);
        entries.add (juce::JSON::toString (entry, true));
    }

    juce::var cache (new juce::DynamicObject());
    setJsonProperty (cache, rootHashKey, treeHash);
    setJsonProperty (cache, presetsKey, entries);

    writeTextAtomically (root.getChildFile (cacheFileName), juce::JSON::toString (cache, true));
}

bool PresetLibrary::scan (const std::atomic<bool>& stop, PresetVector& list, juce::String& treeHash,
                          const std::function<void (const PresetVector&, float)>& publish) const
{
    std::vector<juce::String> paths;
    int visited = 0;

    const auto completed = PresetFileWalker::walk (root, [&] (const juce::String& relativePath, float progress)
    {
        if (stop.load())
            return false;

        if (auto preset = readPresetFile (root.getChildFile (relativePath)))
            addScannedPreset (list, preset);

        if (! isExcludedFromScan (relativePath))
            paths.push_back (relativePath);

        if (++visited % publishInterval == 0 && publish)
            publish (list, progress);

        return true;
    });

    if (! completed || stop.load())
        return false;

    // The tree hash of the files just walked, so that it describes the list exactly.
    treeHash = hashPresetPaths (std::move (paths));
    return true;
}

void PresetLibrary::addScannedPreset (PresetVector& list, const PresetPtr& preset) const
{
    if (! isExcludedFromScan (getRelativePath (preset->file)))
        list.push_back (preset);
}


juce::String PresetLibrary::computeTreeHash (const juce::File& root, const std::atomic<bool>* stop)
{
    std::vector<juce::String> entries;

    const auto completed = PresetFileWalker::walk (root, [&] (const juce::String& relativePath, float)
    {
        if (stop != nullptr && stop->load())
            return false;

        if (! isExcludedFromScan (relativePath))
            entries.push_back (relativePath);
        return true;
    });

    return completed ? hashPresetPaths (std::move (entries)) : juce::String();
}


juce::String PresetLibrary::hashPresetPaths (std::vector<juce::String> paths)
{
    if (paths.empty())
        return Preset::XxHasher::hashBytes (nullptr, 0);

    // The folding works on UTF-8 bytes: the framework's texts hold well-formed UTF-8, whose
    // byte order is the code point order of the framework's comparison, and "/" is never
    // part of a longer character.
    std::vector<std::string> entries;
    entries.reserve (paths.size());
    for (const auto& path : paths)
        entries.emplace_back (path.toRawUTF8(), path.getNumBytesAsUTF8());
    paths.clear();

    const auto directoryPart = [] (std::string_view e)
    {
        const auto slash = e.rfind ('/');
        return slash == std::string_view::npos ? std::string_view() : e.substr (0, slash);
    };

    const auto lastComponent = [] (std::string_view e)
    {
        const auto slash = e.rfind ('/');
        return slash == std::string_view::npos ? e : e.substr (slash + 1);
    };

    // Each pass folds the files of one folder (one run of equal directory parts in code
    // point order) into one hashed entry of its parent folder.
    while (entries.size() > 1 || entries.front().find ('/') != std::string::npos)
    {
        std::sort (entries.begin(), entries.end());

        std::vector<std::string> next;
        std::string_view directory = directoryPart (entries.front());
        std::string group (lastComponent (directory));

        const auto closeGroup = [&]
        {
            const auto hash = Preset::XxHasher::hashBytes (group.data(), group.size());
            const auto parent = directoryPart (directory);
            std::string entry (parent);
            if (! parent.empty())
                entry += '/';
            entry.append (hash.toRawUTF8(), hash.getNumBytesAsUTF8());
            next.push_back (std::move (entry));
        };

        for (const auto& entry : entries)
        {
            const auto entryDirectory = directoryPart (entry);

            if (entryDirectory == directory)
            {
                group += lastComponent (entry);
            }
            else
            {
                closeGroup();
                directory = entryDirectory;
                group.assign (lastComponent (directory));
                group += lastComponent (entry);
            }
        }

        closeGroup();
        entries = std::move (next);
    }

    return juce::String::fromUTF8 (entries.front().data(), static_cast<int> (entries.front().size()));
}
