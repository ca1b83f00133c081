#include "presets/PresetIndex.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
bool isPrintableAscii (const char* text)
{
    for (; *text != 0; ++text)
        if (*text < 0x20 || *text > 0x7e)
            return false;
    return true;
}

bool isAsciiDigit (char c) { return c >= '0' && c <= '9'; }

// The framework's digit-run comparisons, for ASCII text.
int compareDigitsRight (const char* s1, const char* s2)
{
    for (int bias = 0;; ++s1, ++s2)
    {
        const auto d1 = isAsciiDigit (*s1), d2 = isAsciiDigit (*s2);
        if (! (d1 || d2))   return bias;
        if (! d1)           return -1;
        if (! d2)           return 1;
        if (*s1 != *s2 && bias == 0)
            bias = *s1 < *s2 ? -1 : 1;
    }
}

int compareDigitsLeft (const char* s1, const char* s2)
{
    for (;; ++s1, ++s2)
    {
        const auto d1 = isAsciiDigit (*s1), d2 = isAsciiDigit (*s2);
        if (! (d1 || d2))   return 0;
        if (! d1)           return -1;
        if (! d2)           return 1;
        if (*s1 < *s2)      return -1;
        if (*s1 > *s2)      return 1;
    }
}

// The framework's natural comparison ignoring case, step for step, for printable ASCII
// text, in which the only white space is ' '.
int compareNaturalAscii (const char* s1, const char* s2)
{
    const auto upper = [] (int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; };
    const auto isAlphaNum = [] (int c) { return isAsciiDigit (static_cast<char> (c)) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };

    // Equal leading bytes decide nothing, except where they end inside a run of digits or
    // spaces, which compares from the run's start: they are passed over up to such a run.
    // Until there both texts step alike, so the walk resumes where it would have been.
    size_t common = 0;
    while (s1[common] == s2[common] && s1[common] != 0)
        ++common;

    while (common > 0 && (s1[common - 1] == ' ' || isAsciiDigit (s1[common - 1])))
        --common;

    s1 += common;
    s2 += common;

    for (bool firstLoop = common == 0;; firstLoop = false)
    {
        const auto space1 = *s1 == ' ', space2 = *s2 == ' ';

        if (! firstLoop && space1 != space2)
        {
            if (*s1 == 0)  return -1;
            if (*s2 == 0)  return 1;
            return space2 ? 1 : -1;
        }

        while (*s1 == ' ') ++s1;
        while (*s2 == ' ') ++s2;

        if (isAsciiDigit (*s1) && isAsciiDigit (*s2))
        {
            const auto result = (*s1 == '0' || *s2 == '0') ? compareDigitsLeft (s1, s2) : compareDigitsRight (s1, s2);
            if (result != 0)
                return result;
        }

        int c1 = static_cast<unsigned char> (*s1++);
        int c2 = static_cast<unsigned char> (*s2++);

        if (c1 != c2)
        {
            c1 = upper (c1);
            c2 = upper (c2);
        }

        if (c1 == c2)
        {
            if (c1 == 0)
                return 0;
            continue;
        }

        const auto alphaNum1 = isAlphaNum (c1), alphaNum2 = isAlphaNum (c2);
        if (alphaNum2 && ! alphaNum1) return -1;
        if (alphaNum1 && ! alphaNum2) return 1;
        return c1 < c2 ? -1 : 1;
    }
}

// The framework's toLowerCase, without the per-character library calls and the copy for
// printable ASCII text, most often already lower case.
juce::String toLowerKey (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    bool hasUpper = false;

    for (const auto* c = raw; *c != 0; ++c)
    {
        if (*c < 0x20 || *c > 0x7e)
            return text.toLowerCase();
        hasUpper = hasUpper || (*c >= 'A' && *c <= 'Z');
    }

    if (! hasUpper)
        return text;

    std::string lower (raw);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c + ('a' - 'A'));

    return juce::String::fromUTF8 (lower.c_str(), static_cast<int> (lower.size()));
}

// Appends text to target lower-cased: ASCII directly, anything else through the framework.
void appendLowerCase (std::string& target, const juce::String& text)
{
    const auto* raw = text.toRawUTF8();

    if (isPrintableAscii (raw))
    {
        for (; *raw != 0; ++raw)
            target += (*raw >= 'A' && *raw <= 'Z') ? static_cast<char> (*raw + ('a' - 'A')) : *raw;
    }
    else
    {
        target += text.toLowerCase().toRawUTF8();
    }
}
} // namespace

int PresetIndex::compareNatural (const juce::String& a, const juce::String& b)
{
    const auto* rawA = a.toRawUTF8();
    const auto* rawB = b.toRawUTF8();

    if (isPrintableAscii (rawA) && isPrintableAscii (rawB))
        return compareNaturalAscii (rawA, rawB);

    return a.compareNatural (b);
}

juce::String PresetPaths::relativeTo (const juce::File& root, const juce::File& file)
{
    const auto& rootPath = root.getFullPathName();
    const auto& path = file.getFullPathName();
    const auto separator = juce::File::getSeparatorChar();

    // Byte-wise prefix test: the framework's relative path walks both paths component by
    // component, which costs more than everything else done per preset.
    const auto rootBytes = rootPath.getNumBytesAsUTF8();
    const auto* pathText = path.toRawUTF8();

    juce::String relative;

    if (rootBytes > 0 && path.getNumBytesAsUTF8() > rootBytes + 1
        && std::memcmp (pathText, rootPath.toRawUTF8(), rootBytes) == 0
        && pathText[rootBytes] == static_cast<char> (separator))
        relative = juce::String::fromUTF8 (pathText + rootBytes + 1);
    else
        relative = file.getRelativePathFrom (root);

    return separator == '/' ? relative : relative.replaceCharacter (separator, '/');
}

bool PresetPaths::isOutside (const juce::String& relativePath)
{
    return relativePath == "." || relativePath == ".." || relativePath.startsWith ("../")
        || juce::File::isAbsolutePath (relativePath);
}

juce::String PresetPaths::bankOf (const juce::String& relativePath)
{
    if (isOutside (relativePath))
        return {};

    const auto slash = relativePath.indexOfChar ('/');
    return slash < 0 ? juce::String() : relativePath.substring (0, slash);
}

//==============================================================================
void PresetIndex::update (const PresetVector& list, const std::unordered_set<juce::String>& favourites, const juce::File& root)
{
    bool sameList = list.size() == entries.size() && root == indexedRoot;
    for (size_t i = 0; sameList && i < list.size(); ++i)
        sameList = entries[i].preset == list[i];

    if (! sameList)
    {
        // Entries of records that stay are kept: only new records are described afresh.
        std::unordered_map<const Preset*, Entry> previous;
        if (root == indexedRoot)
            for (auto& entry : entries)
                previous.try_emplace (entry.preset.get(), std::move (entry));

        entries.clear();
        entries.reserve (list.size());

        // Categories, authors and tags repeat across a library: each distinct text is
        // lower-cased once and its result shared. The views point into the presets' own
        // texts, which the list keeps alive meanwhile.
        LowerKeys lowerKeys;

        for (const auto& preset : list)
        {
            if (const auto found = previous.find (preset.get()); found != previous.end())
            {
                entries.push_back (found->second);
                continue;
            }

            Entry entry;
            entry.preset = preset;
            describe (entry, root, lowerKeys);
            entries.push_back (std::move (entry));
        }

        indexedRoot = root;
        countValues();
        ++version;
    }

    bool sameFavourites = sameList;
    for (auto& entry : entries)
    {
        const auto favourite = favourites.count (entry.preset->hash) != 0;
        sameFavourites = sameFavourites && favourite == entry.favourite;
        entry.favourite = favourite;
    }

    if (! sameFavourites || sortedIndices.size() != entries.size())
        sort();
}

void PresetIndex::describe (Entry& entry, const juce::File& root, LowerKeys& lowerKeys) const
{
    const auto lowerKey = [&lowerKeys] (const juce::String& text)
    {
        const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        const auto [position, inserted] = lowerKeys.try_emplace (bytes);
        if (inserted)
            position->second = toLowerKey (text);
        return position->second;
    };

    const auto& preset = *entry.preset;
    entry.name = preset.getName();
    entry.nameIsAscii = isPrintableAscii (entry.name.toRawUTF8());
    entry.relativePath = PresetPaths::relativeTo (root, preset.file);
    entry.bank = PresetPaths::bankOf (entry.relativePath);
    entry.categoryKey = lowerKey (preset.category);
    entry.authorKey = lowerKey (preset.author);
    entry.tagKeys.ensureStorageAllocated (preset.tags.size());
    for (const auto& tag : preset.tags)
        entry.tagKeys.add (lowerKey (tag));

    // The bank text of a preset in the root is its whole file name.
    const auto& bankText = entry.relativePath.containsChar ('/') ? entry.bank : entry.relativePath;
    auto& search = entry.searchText;
    search.clear();

    auto searchBytes = entry.name.getNumBytesAsUTF8() + preset.category.getNumBytesAsUTF8() + preset.subcategory.getNumBytesAsUTF8()
                     + preset.author.getNumBytesAsUTF8() + bankText.getNumBytesAsUTF8() + preset.description.getNumBytesAsUTF8() + 6;
    for (const auto& tag : preset.tags)
        searchBytes += tag.getNumBytesAsUTF8() + 1;
    search.reserve (searchBytes);

    for (const juce::String* text : { static_cast<const juce::String*> (&entry.name), &preset.category, &preset.subcategory, &preset.author, &bankText, &preset.description })
    {
        appendLowerCase (search, *text);
        search += searchSeparator;
    }

    for (const auto& tag : preset.tags)
    {
        appendLowerCase (search, tag);
        search += searchSeparator;
    }
}

int PresetIndex::Values::find (const juce::String& value) const
{
    const auto found = ids.find (value.toLowerCase());
    return found != ids.end() ? found->second : -1;
}

void PresetIndex::countValues()
{
    // The keys' UTF-8 bytes are looked up first: hashing them is far cheaper than hashing
    // text objects, and a library holds few distinct values among many presets. The views
    // point into the entries' keys, which outlive this function.
    using ByBytes = std::unordered_map<std::string_view, int>;
    ByBytes categoryBytes, authorBytes, tagBytes;

    const auto count = [] (Values& values, ByBytes& byBytes, const juce::String& name, const juce::String& key)
    {
        if (name.isEmpty())
            return -1;

        const std::string_view bytes (key.toRawUTF8(), key.getNumBytesAsUTF8());
        if (const auto found = byBytes.find (bytes); found != byBytes.end())
        {
            ++values.options[static_cast<size_t> (found->second)].count;
            return found->second;
        }

        const auto [position, inserted] = values.ids.try_emplace (key, static_cast<int> (values.options.size()));
        if (inserted)
            values.options.push_back ({ name, 1, 0 });
        else
            ++values.options[static_cast<size_t> (position->second)].count;

        byBytes.emplace (bytes, position->second);
        return position->second;
    };

    for (auto* values : { &categories, &authors, &tags })
    {
        values->options.clear();
        values->ids.clear();
    }

    for (auto& entry : entries)
    {
        const auto& preset = *entry.preset;
        entry.categoryId = count (categories, categoryBytes, preset.category, entry.categoryKey);
        entry.authorId = count (authors, authorBytes, preset.author, entry.authorKey);

        entry.tagIds.clear();
        for (int t = 0; t < preset.tags.size(); ++t)
            if (const auto id = count (tags, tagBytes, preset.tags[t], entry.tagKeys[t]); id >= 0)
                entry.tagIds.push_back (id);
    }
}

void PresetIndex::sort()
{
    ++version;

    // The sort reads compact keys instead of the large entries, and names known to be
    // printable ASCII go straight to the ASCII comparison.
    struct Key
    {
        const char* name;
        bool favourite, ascii;
        size_t index;
    };

    std::vector<Key> keys;
    keys.reserve (entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.push_back ({ entries[i].name.toRawUTF8(), entries[i].favourite, entries[i].nameIsAscii, i });

    std::sort (keys.begin(), keys.end(), [this] (const Key& x, const Key& y)
    {
        if (x.favourite != y.favourite)
            return x.favourite;
        if (x.ascii && y.ascii)
            return compareNaturalAscii (x.name, y.name) < 0;
        return entries[x.index].name.compareNatural (entries[y.index].name) < 0;
    });

    sortedIndices.resize (entries.size());
    for (size_t position = 0; position < keys.size(); ++position)
        sortedIndices[position] = keys[position].index;

    ranks.clear();
    ranks.reserve (entries.size());
    for (size_t position = 0; position < sortedIndices.size(); ++position)
        ranks.try_emplace (entries[sortedIndices[position]].preset.get(), static_cast<int> (position));
}

bool PresetIndex::matchesPhrase (const Entry& entry, const juce::String& phrase, const std::string& lowerPhrase)
{
    if (lowerPhrase.find (searchSeparator) == std::string::npos)
        return entry.searchText.find (lowerPhrase) != std::string::npos;

    const auto& preset = *entry.preset;
    const auto& bankText = entry.relativePath.containsChar ('/') ? entry.bank : entry.relativePath;
    const auto contains = [&phrase] (const juce::String& text) { return text.containsIgnoreCase (phrase); };

    return contains (entry.name) || contains (preset.category) || contains (preset.subcategory) || contains (preset.author)
        || contains (bankText) || contains (preset.description) || std::any_of (preset.tags.begin(), preset.tags.end(), contains);
}

int PresetIndex::getRank (const Preset* preset) const
{
    const auto found = ranks.find (preset);
    return found != ranks.end() ? found->second : std::numeric_limits<int>::max();
}

void PresetIndex::sortByRank (PresetVector& list) const
{
    std::vector<std::pair<int, PresetPtr>> ranked;
    ranked.reserve (list.size());
    for (auto& preset : list)
        ranked.emplace_back (getRank (preset.get()), std::move (preset));

    std::sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    list.clear();
    for (auto& [rank, preset] : ranked)
        list.push_back (std::move (preset));
}
