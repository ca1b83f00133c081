#pragma once

#include "presets/PresetIndex.h"

#include <juce_core/juce_core.h>

#include <unordered_set>
#include <vector>

// The preset browser's filter; a plain value. Stored with the host project as one-line JSON
// under "preset_filters" of the processor's host properties.
struct PresetFilter
{
    juce::String prefix;            // folder relative to the preset root, "/"-separated; empty: whole root
    bool includeSubfolders = true;
    juce::String phrase;
    juce::String category;
    juce::String author;
    juce::StringArray tags;         // a preset must carry all of them
    bool favouritesOnly = false;
};

struct PresetGroup
{
    juce::String name;              // a category or "no category"
    PresetVector presets;
};

struct NestedPresetGroup
{
    juce::String name;              // a bank or author, or "no bank" / "unknown"
    std::vector<PresetGroup> groups;
};

// Navigation lists derived from the master list, the results and the favourites. The four
// flat lists keep their identity across rebuilds, so pointers to them stay valid; the groups
// are rebuilt only when the master list, a favourite or the featured authors changed.
struct PresetLists
{
    PresetVector all, favourite, filtered, user;
    std::vector<PresetGroup> categories;
    std::vector<NestedPresetGroup> banks;
    std::vector<NestedPresetGroup> authors;
};

// What the preset browser shows of the library: the filter with its results and option
// counts, the order of the results, the navigation lists and groups and the list in use.
// All of it is derived from the master list, the favourites and the featured authors that
// the owner keeps and this model reads (never copies) at every call. No lock, no listener,
// no file: the owner serialises the calls and tells its listeners what changed.
class PresetBrowserModel
{
public:
    // The order of the results. column: 0 name, 1 category, 2 author, 3 bank.
    struct SortOrder
    {
        int column = 0;
        bool descending = false;
        bool favouritesFirst = true;
    };

    static constexpr const char* noCategoryName = "no category";
    static constexpr const char* noBankName = "no bank";
    static constexpr const char* unknownAuthorName = "unknown";

    // The owner's data; each must outlive the model.
    PresetBrowserModel (const juce::File& root, const PresetVector& presets,
                        const std::unordered_set<juce::String>& favourites,
                        const std::unordered_set<juce::String>& featuredAuthors);

    //==============================================================================
    const PresetFilter& getFilter() const noexcept { return filter; }

    // Replaces the filter; nothing is recomputed until applyFilter.
    void setFilter (const PresetFilter& newFilter) { filter = newFilter; }

    // Clears category, author, tags and favourites-only and includes subfolders again;
    // the prefix and the phrase stay.
    void clearFilterChoices();

    // The filter as the one-line JSON stored with the host project, and back. The text comes
    // from outside: it is read within size caps, and what is missing or not JSON takes the
    // initial values.
    static juce::String toJson (const PresetFilter& filter);
    static PresetFilter filterFromJson (const juce::String& text);

    // Recomputes the results (in master-list order, unsorted) and the option counts.
    void applyFilter();

    const PresetVector& getResults() const noexcept { return results; }
    const std::vector<FilterOption>& getCategoryOptions() const noexcept { return categoryOptions; }
    const std::vector<FilterOption>& getAuthorOptions() const noexcept { return authorOptions; }
    const std::vector<FilterOption>& getTagOptions() const noexcept { return tagOptions; }

    // A copy of the category options; with addGeneric, "Generic" (count 0) is appended
    // unless an option names it in any letter case.
    std::vector<FilterOption> getCategories (bool addGeneric) const;

    //==============================================================================
    SortOrder getSortOrder() const noexcept { return sortOrder; }
    void setSortOrder (SortOrder order) noexcept { sortOrder = order; }

    // Puts the results into the sort order.
    void sortResults();

    //==============================================================================
    // Brings the navigation lists up to date. True when the current list named a group that
    // is gone and now names the full list: the owner announces that as a change of list.
    bool rebuildLists();

    const PresetLists& getLists() const noexcept { return lists; }
    PresetLists& getLists() noexcept { return lists; }   // so that one can be made current

    // The navigation list in use, or null. After a rebuild it never points into replaced
    // groups: it names the group of the same names again, or the full list.
    PresetVector* getCurrentList() const noexcept { return currentList; }
    void setCurrentList (PresetVector* list) noexcept { currentList = list; }

    //==============================================================================
    bool isFavourite (const Preset& preset) const { return favourites.count (preset.hash) != 0; }

    bool comparePresets (const PresetPtr& a, const PresetPtr& b) const;
    bool compareResults (const PresetPtr& a, const PresetPtr& b) const;
    juce::String getResultSortKey (const Preset& preset) const;
    bool compareResultKeys (bool aFavourite, const juce::String& aKey, bool bFavourite, const juce::String& bKey) const;
    bool compareCategoryGroups (const PresetGroup& a, const PresetGroup& b) const;
    bool compareBankGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const;
    bool compareAuthorGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const;

    // Brings the derived data of the master list up to date and returns it.
    const PresetIndex& getIndex();

private:
    // Where currentList points when it names a group, so that a rebuild can find it again.
    struct ListPlace
    {
        enum class Kind { none, category, bank, author } kind = Kind::none;
        juce::String outer, inner;
    };

    ListPlace locateCurrentList() const;
    bool restoreCurrentList (const ListPlace& place);

    const juce::File& root;
    const PresetVector& presets;
    const std::unordered_set<juce::String>& favourites;
    const std::unordered_set<juce::String>& featured;      // lower-cased author names

    PresetFilter filter;
    SortOrder sortOrder;
    PresetVector results;
    std::vector<FilterOption> categoryOptions, authorOptions, tagOptions;
    PresetLists lists;
    PresetVector* currentList = nullptr;

    PresetIndex index;

    // What the navigation lists were last built from.
    juce::uint64 listsVersion = 0;
    std::unordered_set<juce::String> listsFeatured;

    JUCE_DECLARE_NON_COPYABLE (PresetBrowserModel)
};
