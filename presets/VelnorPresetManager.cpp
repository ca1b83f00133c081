// GCC 12 and later take the iterator bookkeeping of juce::ListenerList::call for a
// dangling pointer once it is inlined here; the list clears it before returning.
#if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include "presets/VelnorPresetManager.h"
#include "presets/PresetLibrary.h"
#include "state/StateJsonReader.h"

#include "presets/BankArtwork.h"
#include "presets/VelnorPresetHost.h"
#include "state/VelnorPaths.h"
#include "state/VelnorIds.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace
{
constexpr const char* lastLoadedAuthorKey = "last_loaded_preset_author";
constexpr const char* presetFiltersKey = "preset_filters";

// Posted by a host-state restore off the message thread: the restored filter is applied
// (results, lists, listeners) on the message thread.
constexpr const char* filterRestoredMessage = "filter_restored";
constexpr int parameterChangePollMs = 50;

constexpr const char* scanProgressMessage = "scan_progress";
constexpr const char* scanCompletedMessage = "scan_completed";
constexpr const char* scanSkippedMessage = "scan_skipped";

// The scan hands its list over every this many files.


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
VelnorPresetManager::VelnorPresetManager (VelnorPresetHost& processor_, juce::File rootFolder_,
                                          std::unique_ptr<Preset::Validator> presetValidator_,
                                          std::unique_ptr<Preset::Validator> legacyPresetValidator_,
                                          std::unique_ptr<Preset::Hasher> hasher_)
    : processor (processor_),
      rootFolder (std::move (rootFolder_)),
      presetValidator (std::move (presetValidator_)),
      legacyPresetValidator (std::move (legacyPresetValidator_)),
      hasher (std::move (hasher_)),
      library (std::make_unique<PresetLibrary> (rootFolder, *hasher, presetValidator.get(), legacyPresetValidator.get()))
{
    favourites.max_load_factor (1.0f);
    featured.max_load_factor (1.0f);

    if (rootFolder.getFullPathName().isEmpty() || ! rootFolder.exists())
        rootFolder.createDirectory();

    addActionListener (this);
}

VelnorPresetManager::~VelnorPresetManager()
{
    removeAllActionListeners();
    stopTimer();
    processor.getAudioProcessor().removeListener (this);

    if (scanThread != nullptr)
    {
        stopFlag = true;
        joinScanThread();
    }
}

std::atomic<bool> VelnorPresetManager::cacheConfirmed { false };
std::atomic<bool> VelnorPresetManager::syncDone { false };

void VelnorPresetManager::joinScanThread()
{
    if (scanThread != nullptr && scanThread->joinable())
        scanThread->join();
    scanThread.reset();
}

void VelnorPresetManager::startScanThread (std::function<void()> body)
{
    stopFlag = false;
    scanProgress = 0.0f;
    scanFoundCount = 0;
    scanThread = std::make_unique<std::thread> (std::move (body));
}

void VelnorPresetManager::initialise()
{
    loadDefaultPreset();
    loadFavourites();

    // The scan thread starts before the cache is read, so that its factory installation and
    // its walk of the folder overlap the reading; it waits for the cache only to decide.
    std::promise<bool> cacheRead;
    const std::shared_future<bool> cacheLoaded = cacheRead.get_future();

    if (scanThread == nullptr)
        startScanThread ([this, cacheLoaded] { runScanThread (cacheLoaded); });

    try
    {
        cacheRead.set_value (loadCache());
    }
    catch (...)
    {
        cacheRead.set_value (false);
        throw;
    }

    resetSlots();
    startTimer (parameterChangePollMs);
    processor.getAudioProcessor().addListener (this);
}

void VelnorPresetManager::addListener (Listener* listener)    { listeners.add (listener); }
void VelnorPresetManager::removeListener (Listener* listener) { listeners.remove (listener); }

//==============================================================================
void VelnorPresetManager::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    const auto& parameters = processor.getAudioProcessor().getParameters();
    if (! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;

    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters.getUnchecked (parameterIndex));
    if (withId == nullptr || withId->paramID.isEmpty() || processor.isParameterLocked (withId->paramID))
        return;

    if (! modified.load() || slotsIdentical.load())
    {
        modified = true;
        slotsIdentical = false;
        parameterChangePending = true;
    }
}

void VelnorPresetManager::timerCallback()
{
    if (parameterChangePending.exchange (false))
        notifyParameterChanged();
}

void VelnorPresetManager::notifyParameterChanged()
{
    listeners.call ([this] (Listener& l) { l.modifiedStateChanged (*this); });
    listeners.call ([this] (Listener& l) { l.comparisonSlotsChanged (*this); });
}

void VelnorPresetManager::actionListenerCallback (const juce::String& message)
{
    if (message == "parameter_changed")
    {
        notifyParameterChanged();
    }
    else if (message == scanCompletedMessage)
    {
        joinScanThread();
        listeners.call ([this] (Listener& l) { l.scanStateChanged (*this); });

        PresetVector scanned;
        {
            std::lock_guard<std::mutex> lock (scanMutex);
            scanned = scanResults;
        }
        setPresets (scanned);

        std::unordered_set<juce::String> kept;
        kept.max_load_factor (1.0f);
        for (const auto& preset : presets)
            if (favourites.count (preset->hash) != 0)
                kept.insert (preset->hash);
        favourites = std::move (kept);
        listeners.call ([this] (Listener& l) { l.favouritesChanged (*this); });

        saveCache();
        saveFavourites();
    }
    else if (message == scanSkippedMessage)
    {
        cacheConfirmed = true;
        joinScanThread();
        listeners.call ([this] (Listener& l) { l.scanStateChanged (*this); });
    }
    else if (message == scanProgressMessage)
    {
        listeners.call ([this] (Listener& l) { l.scanStateChanged (*this); });
    }
    else if (message == VelnorIds::refreshPreset)
    {
        loadPreset (nullptr, false, true);
    }
    else if (message == VelnorIds::resetSlots)
    {
        resetSlots();
    }
    else if (message == filterRestoredMessage)
    {
        applyFilter();
    }
}

//==============================================================================
void VelnorPresetManager::toggleFavourite (const juce::String& hash)
{
    if (favourites.erase (hash) == 0)
        favourites.insert (hash);

    listeners.call ([this] (Listener& l) { l.favouritesChanged (*this); });
    rebuildLists();
}

bool VelnorPresetManager::isFavourite (const juce::String& hash) const
{
    return favourites.count (hash) != 0;
}

bool VelnorPresetManager::isFavourite (const Preset& preset) const
{
    return favourites.count (preset.hash) != 0;
}

std::shared_ptr<VelnorPresetManager::Bank> VelnorPresetManager::getSelectedBank()
{
    const juce::ScopedLock sl (processor.stateLock);

    const auto name = filter.prefix.upToFirstOccurrenceOf ("/", false, false);
    if (name.isEmpty())
        return {};

    for (const auto& bank : banks)
        if (bank->name.equalsIgnoreCase (name))
            return bank;

    return {};
}

PresetFilter VelnorPresetManager::getFilter()
{
    const juce::ScopedLock sl (processor.stateLock);
    return filter;
}

std::vector<FilterOption> VelnorPresetManager::getCategories (bool addGeneric)
{
    const juce::ScopedLock sl (processor.stateLock);
    auto copy = categoryOptions;

    if (addGeneric && std::none_of (copy.begin(), copy.end(), [] (const FilterOption& o) { return o.name.equalsIgnoreCase ("Generic"); }))
        copy.push_back ({ "Generic", 0, 0 });

    return copy;
}

std::vector<FilterOption> VelnorPresetManager::getTags()
{
    const juce::ScopedLock sl (processor.stateLock);
    return tagOptions;
}

//==============================================================================
std::vector<FilterOption> VelnorPresetManager::getAuthors()
{
    const juce::ScopedLock sl (processor.stateLock);
    return authorOptions;
}

PresetPtr VelnorPresetManager::getCurrentPreset()
{
    const juce::ScopedLock sl (processor.stateLock);
    return currentPreset;
}

PresetPtr VelnorPresetManager::getDefaultPreset()
{
    const juce::ScopedLock sl (processor.stateLock);
    return defaultPreset;
}

PresetVector* VelnorPresetManager::getCurrentList()
{
    const juce::ScopedLock sl (processor.stateLock);
    return currentList;
}

PresetVector VelnorPresetManager::getResults()
{
    const juce::ScopedLock sl (processor.stateLock);
    return results;
}

PresetVector VelnorPresetManager::getPresets()
{
    const juce::ScopedLock sl (processor.stateLock);
    return presets;
}

std::vector<std::shared_ptr<VelnorPresetManager::Bank>> VelnorPresetManager::getBanks()
{
    const juce::ScopedLock sl (processor.stateLock);
    return banks;
}

int VelnorPresetManager::getActiveSlot()
{
    const juce::ScopedLock sl (processor.stateLock);
    return activeSlot;
}

juce::Result VelnorPresetManager::loadPreset (const PresetPtr& preset, bool rememberAuthor, bool respectLocks)
{
    const juce::ScopedLock sl (processor.stateLock);

    if (preset != nullptr)
    {
        const auto& validator = preset->legacy ? legacyPresetValidator : presetValidator;
        if (validator != nullptr && ! validator->isValid (*preset))
            return juce::Result::fail ("preset validation failed");

        const auto applied = preset->applyTo (processor, respectLocks);
        if (applied.failed())
            return applied;
    }

    currentPreset = preset;

    if (preset != nullptr && rememberAuthor)
        processor.stateProperties.setValue (lastLoadedAuthorKey, preset->author);

    listeners.call ([this] (Listener& l) { l.currentPresetChanged (*this); });

    if (modified.exchange (false))
        listeners.call ([this] (Listener& l) { l.modifiedStateChanged (*this); });

    slotStates[activeSlot] = processor.getProcessorState();
    slotsIdentical = false;
    listeners.call ([this] (Listener& l) { l.comparisonSlotsChanged (*this); });

    return juce::Result::ok();
}

void VelnorPresetManager::resetSlots()
{
    const auto state = processor.getProcessorState();
    slotStates[0] = state;
    slotStates[1] = state;
    slotsIdentical = true;
    listeners.call ([this] (Listener& l) { l.comparisonSlotsChanged (*this); });
}

void VelnorPresetManager::setCurrentList (PresetVector* list)
{
    currentList = list;
    listeners.call ([this] (Listener& l) { l.currentListChanged (*this); });
}

void VelnorPresetManager::setActiveSlot (int slot)
{
    jassert (slot == 0 || slot == 1);
    if (slot == activeSlot)
        return;

    slotStates[activeSlot] = processor.getProcessorState();
    activeSlot = 1 - activeSlot;

    if (! slotStates[activeSlot].isVoid() && ! slotsIdentical)
        processor.setProcessorState (slotStates[activeSlot], true, false);

    listeners.call ([this] (Listener& l) { l.comparisonSlotsChanged (*this); });
}

void VelnorPresetManager::copyActiveSlotToOther()
{
    // The active slot takes the present sound and the other slot the same: a reset.
    resetSlots();
}

juce::Result VelnorPresetManager::selectPreviousPreset (PresetVector::const_iterator first,
                                                        PresetVector::const_iterator last, bool wrap)
{
    return step (first, last, wrap, -1);
}

juce::Result VelnorPresetManager::selectNextPreset (PresetVector::const_iterator first,
                                                    PresetVector::const_iterator last, bool wrap)
{
    return step (first, last, wrap, +1);
}

juce::Result VelnorPresetManager::step (PresetVector::const_iterator first, PresetVector::const_iterator last,
                                        bool wrap, int direction)
{
    // A copy: a listener told about the new preset may rebuild the list the range lies in.
    const PresetVector range (first, last);
    const bool fromAll = currentPreset == nullptr || range.empty();
    const auto& candidates = fromAll ? PresetVector (lists.all) : range;
    const auto size = static_cast<int> (candidates.size());

    if (size == 0)
        return juce::Result::ok();

    int current = -1, index = 0, stride = 1;

    if (! fromAll)
    {
        const auto found = std::find (candidates.begin(), candidates.end(), currentPreset);
        if (found != candidates.end())
        {
            current = static_cast<int> (found - candidates.begin());
            stride = direction;
            index = current + stride;
        }
    }

    const auto wrapIndex = [&]
    {
        if (index >= 0 && index < size)
            return true;
        if (! wrap)
            return false;
        index = (index + size) % size;
        return true;
    };

    if (! wrapIndex())
        return juce::Result::ok();

    auto firstFailure = juce::Result::ok();

    // The first candidate is loaded even when it is the current preset (a one-preset list);
    // further candidates are only tried past presets that fail, never reaching the start again.
    for (int tries = 0; tries < size; ++tries)
    {
        const auto candidate = candidates[static_cast<size_t> (index)];
        const auto loaded = loadPreset (candidate, true, true);

        if (loaded.wasOk())
        {
            if (fromAll)
                setCurrentList (&lists.all);
            return loaded;
        }

        if (firstFailure.wasOk())
            firstFailure = loaded;

        index += stride;
        if (! wrapIndex() || index == current)
            break;
    }

    return firstFailure;
}

juce::String VelnorPresetManager::getCurrentPresetName()
{
    const juce::ScopedLock sl (processor.stateLock);
    return restoredPresetName.isNotEmpty() ? restoredPresetName : juce::String (noPresetName);
}

//==============================================================================
bool VelnorPresetManager::comparePresets (const PresetPtr& a, const PresetPtr& b) const
{
    const auto aFavourite = isFavourite (*a), bFavourite = isFavourite (*b);
    if (aFavourite != bFavourite)
        return aFavourite;

    return PresetIndex::compareNatural (a->getName(), b->getName()) < 0;
}

juce::String VelnorPresetManager::getResultSortKey (const Preset& preset) const
{
    switch (sortColumn)
    {
        case 1:  return preset.category;
        case 2:  return preset.author;
        case 3:  return getBankName (preset.file);
        default: return preset.getName();
    }
}

bool VelnorPresetManager::compareResultKeys (bool aFavourite, const juce::String& aKey,
                                             bool bFavourite, const juce::String& bKey) const
{
    if (favouritesFirst && aFavourite != bFavourite)
        return aFavourite;

    if (aKey.isEmpty() == bKey.isEmpty())
        return PresetIndex::compareNatural (aKey, bKey) * (sortDescending ? -1 : 1) < 0;

    // Empty keys close the list ascending and open it descending.
    return sortDescending ? aKey.isEmpty() : bKey.isEmpty();
}

bool VelnorPresetManager::compareResults (const PresetPtr& a, const PresetPtr& b) const
{
    return compareResultKeys (isFavourite (*a), getResultSortKey (*a), isFavourite (*b), getResultSortKey (*b));
}

bool VelnorPresetManager::compareCategoryGroups (const PresetGroup& a, const PresetGroup& b) const
{
    return compareNamedGroups (a, b, noCategoryName);
}

bool VelnorPresetManager::compareBankGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const
{
    return compareNamedGroups (a, b, noBankName);
}

bool VelnorPresetManager::compareAuthorGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const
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

const PresetIndex& VelnorPresetManager::getIndex()
{
    presetIndex.update (presets, favourites, rootFolder);
    return presetIndex;
}

void VelnorPresetManager::rebuildLists()
{
    const auto& index = getIndex();

    // Only the results' list can have changed while the master list, its order and the
    // featured authors stayed: the groups (and pointers into them) are kept then.
    if (index.getVersion() == listsVersion && featured == listsFeatured)
    {
        lists.filtered = results;
        index.sortByRank (lists.filtered);
        return;
    }

    listsVersion = index.getVersion();
    listsFeatured = featured;

    // The groups are about to be replaced: remember which one the current list names.
    const auto currentPlace = locateCurrentList();

    const auto& entries = index.getEntries();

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

    for (const auto i : index.getSortedIndices())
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
    index.sortByRank (lists.filtered);
    lists.user = std::move (user);
    lists.categories = std::move (categories);
    lists.banks = std::move (bankGroups);
    lists.authors = std::move (authorGroups);

    restoreCurrentList (currentPlace);
}

VelnorPresetManager::ListPlace VelnorPresetManager::locateCurrentList() const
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

void VelnorPresetManager::restoreCurrentList (const ListPlace& place)
{
    using Kind = ListPlace::Kind;

    // The flat lists keep their identity and a caller's own list is the caller's business.
    if (place.kind == Kind::none)
        return;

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
        return;
    }

    // The group is gone: step through everything instead.
    currentList = &lists.all;
    listeners.call ([this] (Listener& l) { l.currentListChanged (*this); });
}

void VelnorPresetManager::sortResults()
{
    const auto hasEmptyName = std::any_of (results.begin(), results.end(), [] (const PresetPtr& p) { return p->getName().isEmpty(); });

    if (sortColumn == 0 && favouritesFirst && ! sortDescending && ! hasEmptyName)
    {
        // Name ascending with favourites first is the preset order itself.
        getIndex().sortByRank (results);
    }
    else
    {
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

    listeners.call ([this] (Listener& l) { l.filteredPresetsChanged (*this); });
}

void VelnorPresetManager::setSortOrder (int column, bool descending, bool favouritesFirstOrder)
{
    {
        const juce::ScopedLock sl (processor.stateLock);
        sortColumn = column;
        sortDescending = descending;
        favouritesFirst = favouritesFirstOrder;
    }
    sortResults();
}

//==============================================================================
void VelnorPresetManager::setPresets (const PresetVector& list)
{
    const juce::ScopedLock sl (processor.stateLock);

    if (&list != &presets)
        presets = list;

    const auto currentPath = currentPreset != nullptr ? currentPreset->file.getFullPathName() : juce::String();

    banks.clear();

    // Bank names compare exactly; the two standard banks always exist and come first.
    std::vector<std::pair<juce::String, int>> counts { { "Factory", 0 }, { "User", 0 } };
    std::unordered_map<juce::String, size_t> countIndex { { "Factory", 0 }, { "User", 1 } };

    // A copy: loading the current preset notifies listeners, which may read the list.
    const auto installed = getIndex().getEntries();

    for (const auto& entry : installed)
    {
        const auto& preset = entry.preset;
        const auto bank = entry.bank.isNotEmpty() ? entry.bank : juce::String (noBankName);

        const auto [position, inserted] = countIndex.try_emplace (bank, counts.size());
        if (inserted)
            counts.emplace_back (bank, 1);
        else
            ++counts[position->second].second;

        if (currentPath.isNotEmpty() && preset->file.getFullPathName().equalsIgnoreCase (currentPath))
            loadPreset (preset, false, true);
    }

    for (const auto& [name, count] : counts)
    {
        auto bank = std::make_shared<Bank>();
        bank->name = name;
        bank->presetCount = count;

        if (! name.equalsIgnoreCase ("Factory") && ! name.equalsIgnoreCase ("User"))
            bank->artwork = BankArtwork::findInFolder (rootFolder.getChildFile (name));

        banks.push_back (std::move (bank));
    }

    listeners.call ([this] (Listener& l) { l.banksChanged (*this); });
    listeners.call ([this] (Listener& l) { l.favouritesChanged (*this); });

    loadFeatured();

    listeners.call ([this] (Listener& l) { l.presetsChanged (*this); });
    applyFilter();
}

//==============================================================================
void VelnorPresetManager::applyFilter()
{
    // The filter and the master list are read under the lock too: a host-state restore on
    // another thread replaces the filter under it.
    const juce::ScopedLock sl (processor.stateLock);

    const auto& index = getIndex();
    const auto& entries = index.getEntries();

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

    categoryOptions = buildOptions (index.getCategories(), filter.category.isEmpty() ? juce::StringArray() : juce::StringArray (filter.category),
                                    categoryPositions);
    authorOptions = buildOptions (index.getAuthors(), filter.author.isEmpty() ? juce::StringArray() : juce::StringArray (filter.author),
                                  authorPositions);
    tagOptions = buildOptions (index.getTags(), filter.tags, tagPositions);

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
    sortResults();
    listeners.call ([this] (Listener& l) { l.filteredPresetsChanged (*this); });
    rebuildLists();
}

void VelnorPresetManager::saveFilterState()
{
    juce::Array<juce::var> tags;
    for (const auto& tag : filter.tags)
        tags.add (tag);

    juce::var object (new juce::DynamicObject());
    setJsonProperty (object, "prefix", filter.prefix);
    setJsonProperty (object, "include_subfolders", filter.includeSubfolders);
    setJsonProperty (object, "phrase", filter.phrase);
    setJsonProperty (object, "category", filter.category);
    setJsonProperty (object, "author", filter.author);
    setJsonProperty (object, "tags", tags);
    setJsonProperty (object, "favorites_only", filter.favouritesOnly);

    processor.hostProperties.setValue (presetFiltersKey, juce::JSON::toString (object, true));
}

void VelnorPresetManager::resetFilters()
{
    filter.includeSubfolders = true;
    filter.category.clear();
    filter.author.clear();
    filter.tags.clear();
    filter.favouritesOnly = false;

    saveFilterState();
    applyFilter();
}

void VelnorPresetManager::restoreFilterState()
{
    const juce::ScopedLock sl (processor.stateLock);

    if (! processor.hostProperties.containsKey (presetFiltersKey))
        return;

    // Host projects come from outside: the text is capped like any other JSON we read, and
    // a text that is not JSON gives the default filter.
    const auto stored = parseJsonWithinLimits (processor.hostProperties.getValue (presetFiltersKey), { 1024 * 1024, 4 });
    const auto text = [&stored] (const char* key) { return StateJsonReader::toText (getJsonProperty (stored, key, juce::String())); };
    const auto flag = [&stored] (const char* key, bool fallback) { return StateJsonReader::toBool (getJsonProperty (stored, key, fallback)); };

    PresetFilter restored;
    restored.prefix = text ("prefix");
    restored.includeSubfolders = flag ("include_subfolders", true);
    restored.phrase = text ("phrase");
    restored.category = text ("category");
    restored.author = text ("author");
    restored.favouritesOnly = flag ("favorites_only", false);

    if (const auto* tags = getJsonProperty (stored, "tags").getArray())
        for (const auto& tag : *tags)
            if (! tag.isObject())   // arrays included: they have no text form
                restored.tags.add (tag.toString());

    filter = std::move (restored);

    if (getSelectedBank() == nullptr)
        filter.prefix.clear();

    // Results, lists and listeners belong to the message thread; a host restores its
    // projects on a thread of its own.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        applyFilter();
    else
        sendActionMessage (filterRestoredMessage);
}

void VelnorPresetManager::setFilter (const PresetFilter& newFilter)
{
    {
        const juce::ScopedLock sl (processor.stateLock);
        filter = newFilter;
    }
    applyFilter();
}

//==============================================================================
SyncOutcome VelnorPresetManager::getSyncOutcome()
{
    std::lock_guard<std::mutex> lock (outcomeMutex);
    return syncOutcome;
}

void VelnorPresetManager::rescan()
{
    if (scanThread != nullptr)
        return;

    {
        std::lock_guard<std::mutex> lock (scanMutex);
        scanResults.clear();
    }

    setPresets ({});

    // Started before the listeners hear of it, so they see a scan in progress.
    startScanThread ([this] { scanPresets(); });
    listeners.call ([this] (Listener& l) { l.scanStateChanged (*this); });
}

//==============================================================================
void VelnorPresetManager::runScanThread (std::shared_future<bool> cacheLoaded)
{
    auto changed = false;

    if (! syncDone.load())
    {
        FactoryPresetSync sync;
        sync.presetRoot = rootFolder;
        sync.documentsFolder = getMakerFolder().getChildFile (processor.productName);
        sync.productName = processor.productName;
        sync.stagingFolder = FactoryPresetSync::getDefaultStagingFolder (processor.productName);

        SyncOutcome outcome;
        FactoryPresetSync::run (outcome, sync, stopFlag);

        {
            std::lock_guard<std::mutex> lock (outcomeMutex);
            syncOutcome = outcome;
        }

        if (outcome.status == SyncOutcome::upToDate || outcome.status == SyncOutcome::synced)
            syncDone = true;

        changed = outcome.presetsChanged;
    }

    if (stopFlag.load())
        return;

    // The folder's hash is taken while the cache may still be read; it is needed unless
    // the installation changed the folder or another instance confirmed its cache.
    juce::String treeHash;
    if (! changed && ! cacheConfirmed.load())
        treeHash = computeTreeHash (rootFolder, &stopFlag);

    const auto loaded = cacheLoaded.valid() && cacheLoaded.get();

    if (stopFlag.load())
        return;

    if (changed || ! loaded)
    {
        scanPresets();
        return;
    }

    if (cacheConfirmed.load())
    {
        sendActionMessage (scanSkippedMessage);
        return;
    }

    juce::String cached;
    {
        std::lock_guard<std::mutex> lock (scanMutex);
        cached = cachedTreeHash;
    }

    if (treeHash != cached)
        scanPresets();
    else
        sendActionMessage (scanSkippedMessage);
}

//==============================================================================
// The library on disk.
bool VelnorPresetManager::hasUsableRoot() const                         { return library->hasUsableRoot(); }
bool VelnorPresetManager::isExcludedFromScan (const juce::String& path) { return PresetLibrary::isExcludedFromScan (path); }
PresetPtr VelnorPresetManager::readPresetFile (const juce::File& file) const { return library->readPresetFile (file); }
juce::String VelnorPresetManager::getRelativePath (const juce::File& file) const { return library->getRelativePath (file); }
juce::String VelnorPresetManager::getBankName (const juce::File& file) const     { return library->getBankName (file); }

void VelnorPresetManager::loadDefaultPreset() { defaultPreset = library->readDefaultPreset(); }
void VelnorPresetManager::loadFavourites()    { favourites = library->readFavourites(); }
void VelnorPresetManager::loadFeatured()      { featured = library->readFeatured(); }
void VelnorPresetManager::saveFavourites()    { library->writeFavourites (favourites); }

bool VelnorPresetManager::loadCache()
{
    PresetVector list;
    juce::String treeHash;
    if (! library->readCache (list, treeHash))
        return false;

    setPresets (list);

    std::lock_guard<std::mutex> lock (scanMutex);
    cachedTreeHash = treeHash;
    return true;
}

void VelnorPresetManager::saveCache()
{
    juce::String treeHash;
    {
        std::lock_guard<std::mutex> lock (scanMutex);
        treeHash = cachedTreeHash;
    }

    library->writeCache (presets, treeHash);
}

juce::Result VelnorPresetManager::saveDefaultPreset (const juce::var& processorState, const juce::var& midiMappings)
{
    return library->writeDefaultPreset (processorState, midiMappings, defaultPreset);
}

void VelnorPresetManager::addScannedPreset (PresetVector& list, const PresetPtr& preset) const
{
    library->addScannedPreset (list, preset);
}

void VelnorPresetManager::scanPresets()
{
    PresetVector list;
    juce::String treeHash;

    const auto completed = library->scan (stopFlag, list, treeHash, [this] (const PresetVector& sofar, float progress)
    {
        {
            std::lock_guard<std::mutex> lock (scanMutex);
            scanResults = sofar;
            scanFoundCount = static_cast<int> (scanResults.size());
        }

        scanProgress = progress;
        sendActionMessage (scanProgressMessage);
    });

    if (! completed || stopFlag.load())
        return;

    // Posted under the mutex, so the handler's copy sees this final list.
    std::lock_guard<std::mutex> lock (scanMutex);
    scanResults = std::move (list);
    scanFoundCount = static_cast<int> (scanResults.size());
    cachedTreeHash = treeHash;
    sendActionMessage (scanCompletedMessage);
}

juce::String VelnorPresetManager::computeTreeHash (const juce::File& root, const std::atomic<bool>* stop)
{
    return PresetLibrary::computeTreeHash (root, stop);
}

juce::String VelnorPresetManager::hashPresetPaths (std::vector<juce::String> relativePaths)
{
    return PresetLibrary::hashPresetPaths (std::move (relativePaths));
}
