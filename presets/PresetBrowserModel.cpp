#include "presets/PresetBrowserModel.h"

#include "state/JsonHelpers.h"
#include "state/StateJsonReader.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace
{
// The options of one field: the chosen values first, in their order, each with the number of
// presets carrying it (0 when no preset does, or when an earlier choice names the same value),
// then every other value of the library in order of first appearance. positions maps a value
// id of the index to its option.
std::vector<FilterOption> buildOptions (const PresetIndex::Values& values, const juce::StringArray& chosen,
                                        std::vector<size_t>& positions)
{
    constexpr auto none = std::numeric_limits<size_t>::max();

    std::vector<FilterOption> options;
    positions.assign (values.options.size(), none);

    for (const auto& name : chosen)
    {
        const auto id = values.find (name);
        const auto firstChoice = id >= 0 && positions[static_cast<size_t> (id)] == none;
        if (firstChoice)
            positions[static_cast<size_t> (id)] = options.size();

        options.push_back ({ name, firstChoice ? values.options[static_cast<size_t> (id)].count : 0, 0 });
    }

    for (size_t id = 0; id < values.options.size(); ++id)
    {
        if (positions[id] == none)
        {
            positions[id] = options.size();
            options.push_back (values.options[id]);
        }
    }

    return options;
}

bool isNamed (const juce::String& name, const char* placeholder)
{
    return name.equalsIgnoreCase (placeholder);
}

// Orders two groups by name, the placeholder last.
template <typename Group>
bool compareNamedGroups (const Group& a, const Group& b, const char* placeholder)
{
    const auto aLast = isNamed (a.name, placeholder), bLast = isNamed (b.name, placeholder);
    if (aLast != bLast)
        return bLast;
    return PresetIndex::compareNatural (a.name, b.name) < 0;
}
} // namespace

//==============================================================================
PresetBrowserModel::PresetBrowserModel (const juce::File& root_, const PresetVector& presets_,
                                        const std::unordered_set<juce::String>& favourites_,
                                        const std::unordered_set<juce::String>& featuredAuthors)
    : root (root_), presets (presets_), favourites (favourites_), featured (featuredAuthors)
{
}

const PresetIndex& PresetBrowserModel::getIndex()
{
    index.update (presets, favourites, root);
    return index;
}

//==============================================================================
void PresetBrowserModel::clearFilterChoices()
{
    filter.includeSubfolders = true;
    filter.category.clear();
    filter.author.clear();
    filter.tags.clear();
    filter.favouritesOnly = false;
}

juce::String PresetBrowserModel::toJson (const PresetFilter& f)
{
    juce::Array<juce::var> tags;
    for (const auto& tag : f.tags)
        tags.add (tag);

    juce::var object (new juce::DynamicObject());
    setJsonProperty (object, "prefix", f.prefix);
    setJsonProperty (object, "include_subfolders", f.includeSubfolders);
    setJsonProperty (object, "phrase", f.phrase);
    setJsonProperty (object, "category", f.category);
    setJsonProperty (object, "author", f.author);
    setJsonProperty (object, "tags", tags);
    setJsonProperty (object, "favorites_only", f.favouritesOnly);

    return juce::JSON::toString (object, true);
}

PresetFilter PresetBrowserModel::filterFromJson (const juce::String& text)
{
    // Host projects come from outside: the text is capped like any other JSON we read, and
    // a text that is not JSON gives the default filter.
    const auto stored = parseJsonWithinLimits (text, { 1024 * 1024, 4 });
    const auto textOf = [&stored] (const char* key) { return StateJsonReader::toText (getJsonProperty (stored, key, juce::String())); };
    const auto flag = [&stored] (const char* key, bool fallback) { return StateJsonReader::toBool (getJsonProperty (stored, key, fallback)); };

    PresetFilter restored;
    restored.prefix = textOf ("prefix");
    restored.includeSubfolders = flag ("include_subfolders", true);
    restored.phrase = textOf ("phrase");
    restored.category = textOf ("category");
    restored.author = textOf ("author");
    restored.favouritesOnly = flag ("favorites_only", false);

    if (const auto* tags = getJsonProperty (stored, "tags").getArray())
        for (const auto& tag : *tags)
            if (! tag.isObject())   // arrays included: they have no text form
                restored.tags.add (tag.toString());

    return restored;
}

void PresetBrowserModel::applyFilter()
{
    const auto& idx = getIndex();
    const auto& entries = idx.getEntries();

    std::vector<const PresetIndex::Entry*> passed, allButCategory, allButAuthor;

    const auto& phrase = filter.phrase;
    const auto folderPrefix = filter.prefix.isEmpty() ? juce::String()
                                                      : filter.prefix.trimCharactersAtEnd ("/") + "/";
    const auto folderSlash = folderPrefix.length() - 1;

    juce::StringArray chosenTagKeys;
    for (const auto& tag : filter.tags)
        chosenTagKeys.add (tag.toLowerCase());

    const auto lowerPhrase = phrase.toLowerCase().toStdString();

    for (const auto& entry : entries)
    {
        const auto& preset = *entry.preset;
        const auto& relative = entry.relativePath;

        const auto passesPhrase = phrase.isEmpty() || PresetIndex::matchesPhrase (entry, phrase, lowerPhrase);

        // The folder part of the path (up to its last "/") must begin with, or without
        // subfolders equal, the prefix with one "/" at its end.
        bool passesFolder = true;
        if (folderPrefix.isNotEmpty())
            passesFolder = relative.startsWith (folderPrefix)
                        && (filter.includeSubfolders || relative.lastIndexOfChar ('/') == folderSlash);
        else if (! filter.includeSubfolders)
            passesFolder = ! relative.containsChar ('/');

        const auto passesTags = std::all_of (chosenTagKeys.begin(), chosenTagKeys.end(),
                                             [&entry] (const juce::String& key) { return entry.tagKeys.contains (key); });

        if (! (passesPhrase && passesFolder && passesTags && (! filter.favouritesOnly || entry.favourite)))
            continue;

        const auto passesCategory = filter.category.isEmpty() || preset.category.equalsIgnoreCase (filter.category);
        const auto passesAuthor = filter.author.isEmpty() || preset.author.equalsIgnoreCase (filter.author);

        if (passesCategory && passesAuthor)
            passed.push_back (&entry);
        if (passesAuthor)
            allButCategory.push_back (&entry);
        if (passesCategory)
            allButAuthor.push_back (&entry);
    }

    std::vector<size_t> categoryPositions, authorPositions, tagPositions;

    categoryOptions = buildOptions (idx.getCategories(), filter.category.isEmpty() ? juce::StringArray() : juce::StringArray (filter.category),
                                    categoryPositions);
    authorOptions = buildOptions (idx.getAuthors(), filter.author.isEmpty() ? juce::StringArray() : juce::StringArray (filter.author),
                                  authorPositions);
    tagOptions = buildOptions (idx.getTags(), filter.tags, tagPositions);

    for (const auto* entry : allButCategory)
        if (entry->categoryId >= 0)
            ++categoryOptions[categoryPositions[static_cast<size_t> (entry->categoryId)]].matchCount;

    for (const auto* entry : allButAuthor)
        if (entry->authorId >= 0)
            ++authorOptions[authorPositions[static_cast<size_t> (entry->authorId)]].matchCount;

    PresetVector newResults;
    newResults.reserve (passed.size());

    for (const auto* entry : passed)
    {
        newResults.push_back (entry->preset);
        for (const auto id : entry->tagIds)
            ++tagOptions[tagPositions[static_cast<size_t> (id)]].matchCount;
    }

    results = std::move (newResults);
}

std::vector<FilterOption> PresetBrowserModel::getCategories (bool addGeneric) const
{
    auto copy = categoryOptions;

    if (addGeneric && std::none_of (copy.begin(), copy.end(), [] (const FilterOption& o) { return o.name.equalsIgnoreCase ("Generic"); }))
        copy.push_back ({ "Generic", 0, 0 });

    return copy;
}

//==============================================================================
bool PresetBrowserModel::comparePresets (const PresetPtr& a, const PresetPtr& b) const
{
    const auto aFavourite = isFavourite (*a), bFavourite = isFavourite (*b);
    if (aFavourite != bFavourite)
        return aFavourite;

    return PresetIndex::compareNatural (a->getName(), b->getName()) < 0;
}

juce::String PresetBrowserModel::getResultSortKey (const Preset& preset) const
{
    switch (sortOrder.column)
    {
        case 1:  return preset.category;
        case 2:  return preset.author;
        case 3:  return PresetPaths::bankOf (PresetPaths::relativeTo (root, preset.file));
        default: return preset.getName();
    }
}

bool PresetBrowserModel::compareResultKeys (bool aFavourite, const juce::String& aKey,
                                            bool bFavourite, const juce::String& bKey) const
{
    if (sortOrder.favouritesFirst && aFavourite != bFavourite)
        return aFavourite;

    if (aKey.isEmpty() == bKey.isEmpty())
        return PresetIndex::compareNatural (aKey, bKey) * (sortOrder.descending ? -1 : 1) < 0;

    // Empty keys close the list ascending and open it descending.
    return sortOrder.descending ? aKey.isEmpty() : bKey.isEmpty();
}

bool PresetBrowserModel::compareResults (const PresetPtr& a, const PresetPtr& b) const
{
    return compareResultKeys (isFavourite (*a), getResultSortKey (*a), isFavourite (*b), getResultSortKey (*b));
}

bool PresetBrowserModel::compareCategoryGroups (const PresetGroup& a, const PresetGroup& b) const
{
    return compareNamedGroups (a, b, noCategoryName);
}

bool PresetBrowserModel::compareBankGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const
{
    return compareNamedGroups (a, b, noBankName);
}

bool PresetBrowserModel::compareAuthorGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const
{
    const auto aUnknown = isNamed (a.name, unknownAuthorName), bUnknown = isNamed (b.name, unknownAuthorName);
    if (aUnknown != bUnknown)
        return bUnknown;

    const auto aFeatured = featured.count (a.name.toLowerCase()) != 0;
    const auto bFeatured = featured.count (b.name.toLowerCase()) != 0;
    if (aFeatured != bFeatured)
        return aFeatured;

    return PresetIndex::compareNatural (a.name, b.name) < 0;
}

//==============================================================================
void PresetBrowserModel::sortResults()
{
    const auto hasEmptyName = std::any_of (results.begin(), results.end(), [] (const PresetPtr& p) { return p->getName().isEmpty(); });

    if (sortOrder.column == 0 && sortOrder.favouritesFirst && ! sortOrder.descending && ! hasEmptyName)
    {
        // Name ascending with favourites first is the preset order itself.
        getIndex().sortByRank (results);
        return;
    }

    struct Keyed
    {
        bool favourite;
        juce::String key;
        PresetPtr preset;
    };

    std::vector<Keyed> keyed;
    keyed.reserve (results.size());
    for (auto& preset : results)
        keyed.push_back ({ isFavourite (*preset), getResultSortKey (*preset), std::move (preset) });

    std::sort (keyed.begin(), keyed.end(), [this] (const Keyed& a, const Keyed& b)
    {
        return compareResultKeys (a.favourite, a.key, b.favourite, b.key);
    });

    results.clear();
    for (auto& k : keyed)
        results.push_back (std::move (k.preset));
}

bool PresetBrowserModel::rebuildLists()
{
    const auto& idx = getIndex();

    // Only the results' list can have changed while the master list, its order and the
    // featured authors stayed: the groups (and pointers into them) are kept then.
    if (idx.getVersion() == listsVersion && featured == listsFeatured)
    {
        lists.filtered = results;
        idx.sortByRank (lists.filtered);
        return false;
    }

    listsVersion = idx.getVersion();
    listsFeatured = featured;

    // The groups are about to be replaced: remember which one the current list names.
    const auto currentPlace = locateCurrentList();

    const auto& entries = idx.getEntries();

    // Groups are created and named in master-list order (the first preset names a group,
    // ignoring case), then filled in preset order, so no group needs sorting inside.
    struct Slots
    {
        size_t category, bank, bankCategory, author, authorCategory;
    };

    std::vector<PresetGroup> categories;
    std::vector<NestedPresetGroup> bankGroups, authorGroups;
    std::unordered_map<juce::String, size_t> categoryIndex, bankIndex, authorIndex;
    std::unordered_map<juce::uint64, size_t> bankCategoryIndex, authorCategoryIndex;

    const auto findOrAdd = [] (auto& groups, auto& groupIndex, const auto& key, const juce::String& name)
    {
        const auto [position, inserted] = groupIndex.try_emplace (key, groups.size());
        if (inserted)
            groups.push_back ({ name, {} });
        return position->second;
    };

    const auto inner = [] (size_t outer, size_t category) { return (static_cast<juce::uint64> (outer) << 32) | category; };

    std::vector<Slots> slots;
    slots.reserve (entries.size());

    for (const auto& entry : entries)
    {
        const auto& preset = *entry.preset;
        const auto hasCategory = preset.category.isNotEmpty();
        const juce::String category = hasCategory ? preset.category : juce::String (noCategoryName);
        const auto bank = entry.bank.isNotEmpty() ? entry.bank : juce::String (noBankName);
        const auto author = preset.author.isNotEmpty() ? preset.author : juce::String (unknownAuthorName);

        Slots s {};
        s.category = findOrAdd (categories, categoryIndex, hasCategory ? entry.categoryKey : category, category);
        s.bank = findOrAdd (bankGroups, bankIndex, bank.toLowerCase(), bank);
        s.bankCategory = findOrAdd (bankGroups[s.bank].groups, bankCategoryIndex, inner (s.bank, s.category), category);
        s.author = findOrAdd (authorGroups, authorIndex, preset.author.isNotEmpty() ? entry.authorKey : author, author);
        s.authorCategory = findOrAdd (authorGroups[s.author].groups, authorCategoryIndex, inner (s.author, s.category), category);
        slots.push_back (s);
    }

    PresetVector all, favourite, user;
    all.reserve (entries.size());

    for (const auto i : idx.getSortedIndices())
    {
        const auto& entry = entries[i];
        const auto& s = slots[i];

        all.push_back (entry.preset);
        if (entry.favourite)
            favourite.push_back (entry.preset);
        if (entry.bank.equalsIgnoreCase ("User"))
            user.push_back (entry.preset);

        categories[s.category].presets.push_back (entry.preset);
        bankGroups[s.bank].groups[s.bankCategory].presets.push_back (entry.preset);
        authorGroups[s.author].groups[s.authorCategory].presets.push_back (entry.preset);
    }

    const auto byCategory = [this] (const PresetGroup& a, const PresetGroup& b) { return compareCategoryGroups (a, b); };

    std::sort (categories.begin(), categories.end(), byCategory);

    std::sort (bankGroups.begin(), bankGroups.end(),
               [this] (const NestedPresetGroup& a, const NestedPresetGroup& b) { return compareBankGroups (a, b); });
    for (auto& bank : bankGroups)
        std::sort (bank.groups.begin(), bank.groups.end(), byCategory);

    std::sort (authorGroups.begin(), authorGroups.end(),
               [this] (const NestedPresetGroup& a, const NestedPresetGroup& b) { return compareAuthorGroups (a, b); });
    for (auto& author : authorGroups)
        std::sort (author.groups.begin(), author.groups.end(), byCategory);

    lists.all = std::move (all);
    lists.favourite = std::move (favourite);
    lists.filtered = results;
    idx.sortByRank (lists.filtered);
    lists.user = std::move (user);
    lists.categories = std::move (categories);
    lists.banks = std::move (bankGroups);
    lists.authors = std::move (authorGroups);

    return restoreCurrentList (currentPlace);
}

PresetBrowserModel::ListPlace PresetBrowserModel::locateCurrentList() const
{
    using Kind = ListPlace::Kind;

    if (currentList == nullptr)
        return {};

    for (const auto& group : lists.categories)
        if (&group.presets == currentList)
            return { Kind::category, group.name, {} };

    const auto findNested = [this] (const std::vector<NestedPresetGroup>& outer, Kind kind) -> ListPlace
    {
        for (const auto& o : outer)
            for (const auto& group : o.groups)
                if (&group.presets == currentList)
                    return { kind, o.name, group.name };
        return {};
    };

    if (auto place = findNested (lists.banks, Kind::bank); place.kind != Kind::none)
        return place;
    return findNested (lists.authors, Kind::author);
}

bool PresetBrowserModel::restoreCurrentList (const ListPlace& place)
{
    using Kind = ListPlace::Kind;

    // The flat lists keep their identity and a caller's own list is the caller's business.
    if (place.kind == Kind::none)
        return false;

    PresetVector* found = nullptr;

    if (place.kind == Kind::category)
    {
        for (auto& group : lists.categories)
            if (group.name.equalsIgnoreCase (place.outer))
                found = &group.presets;
    }
    else
    {
        for (auto& o : place.kind == Kind::bank ? lists.banks : lists.authors)
            if (o.name.equalsIgnoreCase (place.outer))
                for (auto& group : o.groups)
                    if (group.name.equalsIgnoreCase (place.inner))
                        found = &group.presets;
    }

    if (found != nullptr)
    {
        currentList = found;
        return false;
    }

    // The group is gone: step through everything instead.
    currentList = &lists.all;
    return true;
}
