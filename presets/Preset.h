#pragma once

#include "state/JsonHelpers.h"

#include <juce_core/juce_core.h>

#include <stdexcept>

class VelnorPresetHost;

// Keys shared by the preset file and the index cache.
namespace PresetKeys
{
inline constexpr const char* presetVersion  = "preset_version";
inline constexpr const char* processorState = "processor_state";
inline constexpr const char* midiMappings   = "midi_mappings";
inline constexpr const char* creator        = "creator";
inline constexpr const char* author         = "author";
inline constexpr const char* authorUrl      = "author_url";
inline constexpr const char* category       = "category";
inline constexpr const char* subcategory    = "subcategory";
inline constexpr const char* tags           = "tags";
inline constexpr const char* description    = "description";
inline constexpr const char* path           = "path";
inline constexpr const char* hash           = "hash";
inline constexpr const char* legacy         = "_legacy_";

// Plug-in code inside a native processor state and at the top of a legacy file.
inline constexpr const char* pluginId       = "plugin_id";
inline constexpr const char* legacyPluginId = "pluginID";
} // namespace PresetKeys

// A named snapshot of the processor's sound with descriptive metadata, stored as one JSON
// file (native ".vlx", legacy ".qvor" read only). The name is the file name without its
// extension; the hash identifies the sound and keys favourites and the index cache.
class Preset
{
public:
    // Raised by the readers with one of the messages "not a valid preset file",
    // "unsupported preset version", "missing processor state", "missing plug-in id field"
    // or "preset validation failed".
    class ReadError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    class Hasher
    {
    public:
        virtual ~Hasher() = default;
        virtual juce::String hashFile (const juce::File& presetFile) const = 0;
        virtual juce::String hashState (const juce::var& state) const = 0;
    };

    // XXH3-64 (seed 0), written in lower-case hexadecimal without leading zeros.
    class XxHasher : public Hasher
    {
    public:
        juce::String hashFile (const juce::File& presetFile) const override;
        juce::String hashState (const juce::var& state) const override;

        static juce::String hashBytes (const void* data, size_t size);
    };

    class Validator
    {
    public:
        virtual ~Validator() = default;
        virtual bool isValid (const Preset& preset) const = 0;
    };

    // Accepts presets made for one plug-in code (case-sensitive).
    class IdValidator : public Validator
    {
    public:
        explicit IdValidator (juce::String expectedPluginId) : expectedId (std::move (expectedPluginId)) {}
        bool isValid (const Preset& preset) const override { return preset.pluginId == expectedId; }

    private:
        juce::String expectedId;
    };

    static constexpr const char* fileExtension = "vlx";
    static constexpr const char* legacyFileExtension = "qvor";
    static constexpr const char* formatVersion = "1.0.0";

    // Larger or deeper files are refused as "not a valid preset file".
    static JsonLimits getFileLimits() { return { 4 * 1024 * 1024, 32 }; }

    Preset (juce::File file, juce::String pluginId, juce::String author, juce::URL authorUrl,
            const juce::String& category, const juce::String& subcategory, const juce::StringArray& tags,
            juce::String description, juce::String hash, bool legacy);

    virtual ~Preset() = default;

    // Writes the native file through a temporary file and an atomic rename, giving the
    // file the native extension first. An existing file is only replaced once the new
    // content is safely on disk; failures are returned.
    virtual juce::Result saveToFile (const juce::var& processorState, const juce::var& midiMappings);

    // Reads the file again and hands its state to the processor. A file that is missing,
    // damaged, foreign to this preset's plug-in or refused by the reader changes nothing and
    // returns the reader's message.
    virtual juce::Result applyTo (VelnorPresetHost& processor, bool respectLocks);

    virtual juce::String getFormatVersion() const { return formatVersion; }

    // The file's name without its extension (juce::File::getFileNameWithoutExtension), cut
    // from the path's bytes: lists and sorts ask for it many times over.
    juce::String getName() const { return nameOf (file); }
    static juce::String nameOf (const juce::File& file);

    // Readers: a new record the caller wraps in a shared pointer at once. Throw ReadError.
    // isDefault marks the record as the library's default preset.
    static Preset* fromFile (const juce::File& file, const Hasher& hasher, const Validator* validator,
                             bool isDefault = false);
    static Preset* fromLegacyFile (const juce::File& file, const Hasher& hasher, const Validator* validator,
                                   bool isDefault = false);

    static Preset* create (const juce::File& file, const juce::String& pluginId, const juce::String& author,
                           const juce::URL& authorUrl, const juce::String& category, const juce::String& subcategory,
                           const juce::StringArray& tags, const juce::String& description,
                           const juce::var& processorState, const Hasher& hasher, bool isDefault = false);

    // True for a name that can only ever name a file inside the folder it is used in and
    // that other systems accept: not empty, no path separator, not "." or "..", no leading
    // dot, none of : * ? " < > | nor a control character below 0x20, at most 200 UTF-8 bytes.
    static bool isValidName (const juce::String& name);

    // The native preset file for name inside folder, or a default juce::File when the name
    // is not valid.
    static juce::File getFileForName (const juce::File& folder, const juce::String& name);

    // Each space-separated token (double quotes group) as first letter upper case, the rest
    // lower case; every space survives.
    static juce::String toTitleCase (const juce::String& text);

    // Only saveToFile changes file, to give it the native extension.
    juce::File file;
    const juce::String pluginId;
    const juce::String author;
    const juce::URL authorUrl;
    const juce::String category;
    const juce::String subcategory;
    const juce::StringArray tags;
    const juce::String description;
    const juce::String hash;
    const bool legacy;

    // The preset of the library's ".default" folder; set by the reader or create.
    bool isDefault = false;

private:
    JUCE_LEAK_DETECTOR (Preset)
};
