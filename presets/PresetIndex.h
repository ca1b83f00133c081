#pragma once

#include "presets/Preset.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using PresetPtr = std::shared_ptr<Preset>;
using PresetVector = std::vector<PresetPtr>;

// One choice of the filters pane with the presets carrying it and those it would leave.
struct FilterOption
{
    juce::String name;
    int count = 0;
    int matchCount = 0;
};

// Paths below the preset root, with "/" between components whatever the platform.
namespace PresetPaths
{
// The file's path below root; the framework's relative path (starting with "..", or
// absolute) for a file elsewhere.
juce::String relativeTo (const juce::File& root, const juce::File& file);

bool isOutside (const juce::String& relativePath);

// The first folder of a path below the root; empty for a file directly in it or outside it.
juce::String bankOf (const juce::String& relativePath);
} // namespace PresetPaths

// What the filter, the navigation lists and the sorts read of each preset of the master
// list many times over (its name, its path and bank, lower-cased keys) and the preset order
// (favourites first, then names in natural order). Rebuilt only when the list changes and
// re-sorted only when a favourite changes, so filtering a large library stays cheap.
class PresetIndex
{
public:
    struct Entry
    {
        PresetPtr preset;               // owned, so no address is reused while indexed
        juce::String name;              // file name without extension
        bool nameIsAscii = false;       // printable ASCII only
        juce::String relativePath;
        juce::String bank;              // empty for the root or outside it
        juce::String categoryKey;       // lower-cased category; empty when none
        juce::String authorKey;         // lower-cased author; empty when none
        juce::StringArray tagKeys;      // lower-cased tags
        bool favourite = false;

        // Positions in the value lists below; -1 for an empty value. Tags that are empty
        // have no id.
        int categoryId = -1, authorId = -1;
        std::vector<int> tagIds;

        // Lower-cased UTF-8 of the texts a search phrase is looked for in (name, category,
        // subcategory, author, bank text, description, tags), each ended by searchSeparator.
        std::string searchText;
    };

    static constexpr char searchSeparator = '\n';

    // Whether the lower-cased UTF-8 phrase occurs within one of the entry's texts. A phrase
    // holding the separator is looked for in each text by itself.
    static bool matchesPhrase (const Entry& entry, const juce::String& phrase, const std::string& lowerPhrase);

    // The distinct values of one field in the order of their first appearance in the master
    // list, each named as the first preset carrying it names it (values compare ignoring
    // case), with the number of presets carrying it.
    struct Values
    {
        std::vector<FilterOption> options;
        std::unordered_map<juce::String, int> ids;      // lower-cased value -> position

        int find (const juce::String& value) const;
    };

    // juce::String::compareNatural (ignoring case), computed without the C library's wide
    // character calls when both texts are printable ASCII, as most preset names are.
    static int compareNatural (const juce::String& a, const juce::String& b);

    // Brings the index up to date; cheap when neither the list nor a favourite changed.
    void update (const PresetVector& list, const std::unordered_set<juce::String>& favourites, const juce::File& root);

    // In master-list order.
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    // Positions in getEntries(), in preset order.
    const std::vector<size_t>& getSortedIndices() const noexcept { return sortedIndices; }

    // Position in preset order; the largest int for a preset that is not indexed.
    int getRank (const Preset* preset) const;

    // Puts list into preset order; presets that are not indexed go last.
    void sortByRank (PresetVector& list) const;

    const Values& getCategories() const noexcept { return categories; }
    const Values& getAuthors() const noexcept { return authors; }
    const Values& getTags() const noexcept { return tags; }

    // Changes whenever the entries or their order change.
    juce::uint64 getVersion() const noexcept { return version; }

private:
    using LowerKeys = std::unordered_map<std::string_view, juce::String>;
    void describe (Entry& entry, const juce::File& root, LowerKeys& lowerKeys) const;
    void countValues();
    void sort();

    Values categories, authors, tags;
    juce::uint64 version = 0;

    juce::File indexedRoot;
    std::vector<Entry> entries;
    std::vector<size_t> sortedIndices;
    std::unordered_map<const Preset*, int> ranks;
};
