// GCC 12 and later take the iterator bookkeeping of juce::ListenerList::call for a
// dangling pointer once it is inlined here; the list clears it before returning.
#if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include "presets/VelnorPresetManager.h"

#include "presets/AtomicFileWrite.h"
#include "presets/BankArtwork.h"
#include "processor/VelnorAudioProcessor.h"
#include "processor/VelnorIds.h"

#include <algorithm>
#include <unordered_map>

namespace
{
constexpr const char* lastLoadedAuthorKey = "last_loaded_preset_author";
constexpr const char* presetFiltersKey = "preset_filters";
constexpr int parameterChangePollMs = 50;

constexpr const char* cacheFileName = ".cache";
constexpr const char* favouritesFileName = ".favorites";
constexpr const char* featuredFileName = ".featured";
constexpr const char* defaultFolderName = ".default";
constexpr const char* unusedFolderName = "Unused Presets";
constexpr const char* defaultPresetName = "default";
constexpr const char* rootHashKey = "root_hash";
constexpr const char* presetsKey = "presets";

constexpr const char* scanProgressMessage = "scan_progress";
constexpr const char* scanCompletedMessage = "scan_completed";
constexpr const char* scanSkippedMessage = "scan_skipped";

// The scan hands its list over every this many files.
constexpr int publishInterval = 10;

const juce::String& presetWildcard()
{
    static const juce::String wildcard = juce::String ("*.") + Preset::fileExtension + ";*." + Preset::legacyFileExtension;
    return wildcard;
}

juce::RangedDirectoryIterator presetFilesBelow (const juce::File& root)
{
    // Links are followed (banks may be linked in) but never round a cycle.
    return juce::RangedDirectoryIterator (root, true, presetWildcard(), juce::File::findFiles,
                                          juce::File::FollowSymlinks::noCycles);
}

// Path of file below root with "/" between components, or the framework's relative path
// (starting with "..") when file lies elsewhere.
juce::String relativePathBelow (const juce::File& root, const juce::File& file)
{
    const auto& rootPath = root.getFullPathName();
    const auto& path = file.getFullPathName();
    const auto separator = juce::File::getSeparatorChar();
    const auto rootLength = rootPath.length();

    juce::String relative;

    if (rootLength > 0 && path.length() > rootLength + 1 && path[rootLength] == separator && path.startsWith (rootPath))
        relative = path.substring (rootLength + 1);
    else
        relative = file.getRelativePathFrom (root);

    return separator == '/' ? relative : relative.replaceCharacter (separator, '/');
}

bool isOutsideRoot (const juce::String& relativePath)
{
    return relativePath == "." || relativePath == ".." || relativePath.startsWith ("../")
        || juce::File::isAbsolutePath (relativePath);
}

// A cache entry's path must name a file below the preset root: not empty, not absolute,
// no empty, "." or ".." component.
bool isSafeRelativePath (const juce::String& path)
{
    if (path.isEmpty() || juce::File::isAbsolutePath (path) || path.startsWithChar ('\\') || path.containsChar (':'))
        return false;

    juce::StringArray components;
    components.addTokens (path, "/\\", {});

    for (const auto& component : components)
        if (component.isEmpty() || component == "." || component == "..")
            return false;

    return true;
}

// The lines of a small text file (at most maxBytes), each ended by LF, CR, CR LF or a zero
// byte; nothing when the file is missing, a folder, larger or unreadable.
juce::StringArray readLines (const juce::File& file, juce::int64 maxBytes)
{
    juce::StringArray lines;

    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return lines;

    juce::FileInputStream input (file);
    if (! input.openedOk())
        return lines;

    juce::MemoryBlock bytes;
    input.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maxBytes + 1));
    if (static_cast<juce::int64> (bytes.getSize()) > maxBytes)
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

// Filter options gathered in one pass: values compare ignoring case, and each option keeps
// the spelling of the first value that created it.
class OptionCounter
{
public:
    explicit OptionCounter (std::vector<FilterOption>& target) : options (target) { options.clear(); }

    void addChosen (const juce::String& name)
    {
        index.try_emplace (name.toLowerCase(), options.size());
        options.push_back ({ name, 0, 0 });
    }

    void count (const juce::String& name)
    {
        if (name.isEmpty())
            return;

        const auto [position, inserted] = index.try_emplace (name.toLowerCase(), options.size());
        if (inserted)
            options.push_back ({ name, 1, 0 });
        else
            ++options[position->second].count;
    }

    void countMatch (const juce::String& name)
    {
        if (name.isEmpty())
            return;

        if (const auto found = index.find (name.toLowerCase()); found != index.end())
            ++options[found->second].matchCount;
    }

private:
    std::vector<FilterOption>& options;
    std::unordered_map<juce::String, size_t> index;
};

template <typename Group>
Group& findOrAddGroup (std::vector<Group>& groups, const juce::String& name)
{
    for (auto& group : groups)
        if (group.name.equalsIgnoreCase (name))
            return group;

    groups.push_back ({ name, {} });
    return groups.back();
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
    return a.name.compareNatural (b.name) < 0;
}
} // namespace

//==============================================================================
VelnorPresetManager::VelnorPresetManager (VelnorAudioProcessor& processor_, juce::File rootFolder_,
                                          std::unique_ptr<Preset::Validator> presetValidator_,
                                          std::unique_ptr<Preset::Validator> legacyPresetValidator_,
                                          std::unique_ptr<Preset::Hasher> hasher_)
    : processor (processor_),
      rootFolder (std::move (rootFolder_)),
      presetValidator (std::move (presetValidator_)),
      legacyPresetValidator (std::move (legacyPresetValidator_)),
      hasher (std::move (hasher_))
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
    processor.removeListener (this);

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
    const auto cacheLoaded = loadCache();

    if (scanThread == nullptr)
        startScanThread ([this, cacheLoaded] { runScanThread (cacheLoaded); });

    resetSlots();
    startTimer (parameterChangePollMs);
    processor.addListener (this);
}

void VelnorPresetManager::addListener (Listener* listener)    { listeners.add (listener); }
void VelnorPresetManager::removeListener (Listener* listener) { listeners.remove (listener); }

//==============================================================================
void VelnorPresetManager::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    const auto& parameters = processor.getParameters();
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
}

//==============================================================================
void VelnorPresetManager::toggleFavourite (const juce::String& hash)
{
    if (favourites.erase (hash) == 0)
        favourites.insert (hash);

    listeners.call ([this] (Listener& l) { l.favouritesChanged (*this); });
    rebuildLists();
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
juce::String VelnorPresetManager::getRelativePath (const juce::File& file) const
{
    return relativePathBelow (rootFolder, file);
}

juce::String VelnorPresetManager::getBankName (const juce::File& file) const
{
    const auto relative = getRelativePath (file);
    if (isOutsideRoot (relative))
        return {};

    return relative.containsChar ('/') ? relative.upToFirstOccurrenceOf ("/", false, false) : juce::String();
}

bool VelnorPresetManager::comparePresets (const PresetPtr& a, const PresetPtr& b) const
{
    const auto aFavourite = isFavourite (*a), bFavourite = isFavourite (*b);
    if (aFavourite != bFavourite)
        return aFavourite;

    return a->getName().compareNatural (b->getName()) < 0;
}

bool VelnorPresetManager::compareResults (const PresetPtr& a, const PresetPtr& b) const
{
    if (favouritesFirst)
    {
        const auto aFavourite = isFavourite (*a), bFavourite = isFavourite (*b);
        if (aFavourite != bFavourite)
            return aFavourite;
    }

    const auto key = [this] (const Preset& p) -> juce::String
    {
        switch (sortColumn)
        {
            case 1:  return p.category;
            case 2:  return p.author;
            case 3:  return getBankName (p.file);
            default: return p.getName();
        }
    };

    const auto aKey = key (*a), bKey = key (*b);
    const int direction = sortDescending ? -1 : 1;

    if (aKey.isEmpty() == bKey.isEmpty())
        return aKey.compareNatural (bKey) * direction < 0;

    // Empty keys close the list ascending and open it descending.
    return sortDescending ? aKey.isEmpty() : bKey.isEmpty();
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

    return a.name.compareNatural (b.name) < 0;
}

void VelnorPresetManager::rebuildLists()
{
    const auto byPreset = [this] (const PresetPtr& a, const PresetPtr& b) { return comparePresets (a, b); };
    const auto byCategory = [this] (const PresetGroup& a, const PresetGroup& b) { return compareCategoryGroups (a, b); };

    const auto sortedCopy = [&] (PresetVector list)
    {
        std::sort (list.begin(), list.end(), byPreset);
        return list;
    };

    const auto sortCategories = [&] (std::vector<PresetGroup>& groups)
    {
        std::sort (groups.begin(), groups.end(), byCategory);
        for (auto& group : groups)
            std::sort (group.presets.begin(), group.presets.end(), byPreset);
    };

    const auto categoryKey = [] (const Preset& p) { return p.category.isNotEmpty() ? p.category : juce::String (noCategoryName); };

    PresetVector favourite, user;
    for (const auto& preset : presets)
    {
        if (isFavourite (*preset))
            favourite.push_back (preset);
        if (getBankName (preset->file).equalsIgnoreCase ("User"))
            user.push_back (preset);
    }

    std::vector<PresetGroup> categories;
    std::vector<NestedPresetGroup> bankGroups, authorGroups;

    for (const auto& preset : presets)
    {
        const auto category = categoryKey (*preset);
        findOrAddGroup (categories, category).presets.push_back (preset);

        auto bank = getBankName (preset->file);
        if (bank.isEmpty())
            bank = noBankName;
        findOrAddGroup (findOrAddGroup (bankGroups, bank).groups, category).presets.push_back (preset);

        const auto author = preset->author.isNotEmpty() ? preset->author : juce::String (unknownAuthorName);
        findOrAddGroup (findOrAddGroup (authorGroups, author).groups, category).presets.push_back (preset);
    }

    sortCategories (categories);

    std::sort (bankGroups.begin(), bankGroups.end(),
               [this] (const NestedPresetGroup& a, const NestedPresetGroup& b) { return compareBankGroups (a, b); });
    for (auto& bank : bankGroups)
        sortCategories (bank.groups);

    std::sort (authorGroups.begin(), authorGroups.end(),
               [this] (const NestedPresetGroup& a, const NestedPresetGroup& b) { return compareAuthorGroups (a, b); });
    for (auto& author : authorGroups)
        sortCategories (author.groups);

    lists.all = sortedCopy (presets);
    lists.favourite = sortedCopy (std::move (favourite));
    lists.filtered = sortedCopy (results);
    lists.user = sortedCopy (std::move (user));
    lists.categories = std::move (categories);
    lists.banks = std::move (bankGroups);
    lists.authors = std::move (authorGroups);
}

void VelnorPresetManager::sortResults()
{
    std::sort (results.begin(), results.end(),
               [this] (const PresetPtr& a, const PresetPtr& b) { return compareResults (a, b); });
    listeners.call ([this] (Listener& l) { l.filteredPresetsChanged (*this); });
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
    const auto installed = presets;

    for (const auto& preset : installed)
    {
        auto bank = getBankName (preset->file);
        if (bank.isEmpty())
            bank = noBankName;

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
        bank->count = count;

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

void VelnorPresetManager::loadFeatured()
{
    featured.clear();

    for (const auto& line : readLines (rootFolder.getChildFile (featuredFileName), maxListFileBytes))
        if (line.isNotEmpty())
            featured.insert (line.toLowerCase());
}

//==============================================================================
void VelnorPresetManager::applyFilter()
{
    PresetVector passed, allButCategory, allButAuthor;

    const auto& phrase = filter.phrase;
    const auto folderPrefix = filter.prefix.isEmpty() ? juce::String()
                                                      : filter.prefix.trimCharactersAtEnd ("/") + "/";

    const auto containsPhrase = [&phrase] (const juce::String& text) { return text.containsIgnoreCase (phrase); };

    const auto passesTags = [this] (const Preset& preset)
    {
        for (const auto& chosen : filter.tags)
            if (! preset.tags.contains (chosen, true))
                return false;
        return true;
    };

    for (const auto& preset : presets)
    {
        const auto relative = getRelativePath (preset->file);
        const auto lastSlash = relative.lastIndexOfChar ('/');

        bool passesPhrase = true;
        if (phrase.isNotEmpty())
        {
            const auto bankText = lastSlash < 0 ? relative : relative.upToFirstOccurrenceOf ("/", false, false);
            passesPhrase = containsPhrase (preset->getName()) || containsPhrase (preset->category)
                        || containsPhrase (preset->subcategory) || containsPhrase (preset->author)
                        || containsPhrase (bankText) || containsPhrase (preset->description)
                        || std::any_of (preset->tags.begin(), preset->tags.end(), containsPhrase);
        }

        bool passesFolder = true;
        if (folderPrefix.isNotEmpty())
        {
            const auto folder = lastSlash < 0 ? relative : relative.substring (0, lastSlash + 1);
            passesFolder = filter.includeSubfolders ? folder.startsWith (folderPrefix) : folder == folderPrefix;
        }
        else if (! filter.includeSubfolders)
        {
            passesFolder = lastSlash < 0;
        }

        const auto passesCategory = filter.category.isEmpty() || preset->category.equalsIgnoreCase (filter.category);
        const auto passesAuthor = filter.author.isEmpty() || preset->author.equalsIgnoreCase (filter.author);
        const auto passesOthers = passesPhrase && passesFolder && passesTags (*preset)
                               && (! filter.favouritesOnly || isFavourite (*preset));

        if (! passesOthers)
            continue;

        if (passesCategory && passesAuthor)
            passed.push_back (preset);
        if (passesAuthor)
            allButCategory.push_back (preset);
        if (passesCategory)
            allButAuthor.push_back (preset);
    }

    OptionCounter categories (categoryOptions), authors (authorOptions), tags (tagOptions);

    if (filter.category.isNotEmpty())
        categories.addChosen (filter.category);
    if (filter.author.isNotEmpty())
        authors.addChosen (filter.author);
    for (const auto& tag : filter.tags)
        tags.addChosen (tag);

    for (const auto& preset : presets)
    {
        categories.count (preset->category);
        authors.count (preset->author);
        for (const auto& tag : preset->tags)
            tags.count (tag);
    }

    for (const auto& preset : allButCategory)
        categories.countMatch (preset->category);
    for (const auto& preset : allButAuthor)
        authors.countMatch (preset->author);
    for (const auto& preset : passed)
        for (const auto& tag : preset->tags)
            tags.countMatch (tag);

    const juce::ScopedLock sl (processor.stateLock);
    results = std::move (passed);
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

    // Host projects come from outside: the text is capped like any other JSON we read.
    const auto stored = parseJsonWithinLimits (processor.hostProperties.getValue (presetFiltersKey), { 1024 * 1024, 4 });
    const auto text = [&stored] (const char* key) { return getJsonProperty (stored, key, juce::String()).toString(); };

    PresetFilter restored;
    restored.prefix = text ("prefix");
    restored.includeSubfolders = static_cast<bool> (getJsonProperty (stored, "include_subfolders", true));
    restored.phrase = text ("phrase");
    restored.category = text ("category");
    restored.author = text ("author");
    restored.favouritesOnly = static_cast<bool> (getJsonProperty (stored, "favorites_only", false));

    if (const auto* tags = getJsonProperty (stored, "tags").getArray())
        for (const auto& tag : *tags)
            restored.tags.add (tag.toString());

    filter = std::move (restored);

    if (getSelectedBank() == nullptr)
        filter.prefix.clear();

    applyFilter();
}

//==============================================================================
bool VelnorPresetManager::hasUsableRoot() const
{
    const auto& path = rootFolder.getFullPathName();
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && rootFolder.isDirectory();
}

bool VelnorPresetManager::isExcludedFromScan (const juce::String& relativePath)
{
    return relativePath.startsWith (defaultFolderName) || relativePath.startsWith (unusedFolderName);
}

PresetPtr VelnorPresetManager::readPresetFile (const juce::File& file) const
{
    // Any failure skips the file: an exception must never leave the scan thread.
    try
    {
        return PresetPtr (Preset::fromFile (file, *hasher, presetValidator.get()));
    }
    catch (const std::exception&) {}

    try
    {
        return PresetPtr (Preset::fromLegacyFile (file, *hasher, legacyPresetValidator.get()));
    }
    catch (const std::exception&) {}

    return {};
}

void VelnorPresetManager::loadDefaultPreset()
{
    const auto folder = rootFolder.getChildFile (defaultFolderName);
    const auto native = folder.getChildFile (juce::String (defaultPresetName) + "." + Preset::fileExtension);

    if (native.existsAsFile())
    {
        try
        {
            defaultPreset.reset (Preset::fromFile (native, *hasher, presetValidator.get()));
        }
        catch (const std::exception&) {}

        return;
    }

    const auto legacy = folder.getChildFile (juce::String (defaultPresetName) + "." + Preset::legacyFileExtension);
    if (legacy.existsAsFile())
        defaultPreset = readPresetFile (legacy);
}

void VelnorPresetManager::loadFavourites()
{
    favourites.clear();

    for (const auto& line : readLines (rootFolder.getChildFile (favouritesFileName), maxListFileBytes))
        if (line.isNotEmpty())
            favourites.insert (line);
}

bool VelnorPresetManager::loadCache()
{
    const auto cache = readJsonFileWithinLimits (rootFolder.getChildFile (cacheFileName), getCacheLimits());
    const auto* entries = getJsonProperty (cache, presetsKey).getArray();

    if (entries == nullptr)
        return false;

    PresetVector list;
    list.reserve (static_cast<size_t> (entries->size()));

    const auto& rootPath = rootFolder.getFullPathName();

    for (const auto& element : *entries)
    {
        // Each entry is JSON text of its own, and as much outside input as the cache.
        const auto entry = parseJsonWithinLimits (element.toString(), getCacheEntryLimits());
        if (entry.getDynamicObject() == nullptr)
            continue;

        const auto text = [&entry] (const char* key) { return getJsonProperty (entry, key, juce::String()).toString(); };

        const auto path = text (PresetKeys::path);
        if (! isSafeRelativePath (path))
            continue;

        auto file = rootFolder.getChildFile (path);
        if (! file.getFullPathName().startsWith (rootPath + juce::File::getSeparatorString()))
            continue;

        auto url = text (PresetKeys::authorUrl).trim();
        if (! url.startsWith ("http"))
            url = "http://" + url;

        juce::StringArray tags;
        if (const auto* tagArray = getJsonProperty (entry, PresetKeys::tags).getArray())
            for (const auto& tag : *tagArray)
                tags.add (tag.toString());

        list.push_back (std::make_shared<Preset> (std::move (file), text (PresetKeys::pluginId), text (PresetKeys::author),
                                                  juce::URL (url), text (PresetKeys::category), text (PresetKeys::subcategory),
                                                  tags, text (PresetKeys::description), text (PresetKeys::hash),
                                                  static_cast<bool> (getJsonProperty (entry, PresetKeys::legacy, false))));
    }

    setPresets (list);

    std::lock_guard<std::mutex> lock (scanMutex);
    cachedTreeHash = getJsonProperty (cache, rootHashKey, juce::String()).toString();
    return true;
}

void VelnorPresetManager::saveCache()
{
    if (! hasUsableRoot())
        return;

    juce::Array<juce::var> entries;

    for (const auto& preset : presets)
    {
        // The cache only ever describes files below the root.
        const auto path = getRelativePath (preset->file);
        if (isOutsideRoot (path) || ! isSafeRelativePath (path))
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

    juce::String treeHash;
    {
        std::lock_guard<std::mutex> lock (scanMutex);
        treeHash = cachedTreeHash;
    }

    juce::var cache (new juce::DynamicObject());
    setJsonProperty (cache, rootHashKey, treeHash);
    setJsonProperty (cache, presetsKey, entries);

    writeTextAtomically (rootFolder.getChildFile (cacheFileName), juce::JSON::toString (cache, true));
}

void VelnorPresetManager::saveFavourites()
{
    if (! hasUsableRoot())
        return;

    juce::String text;
    for (const auto& hash : favourites)
        text << hash << "\r\n";

    writeTextAtomically (rootFolder.getChildFile (favouritesFileName), text);
}

juce::Result VelnorPresetManager::saveDefaultPreset (const juce::var& processorState, const juce::var& midiMappings)
{
    if (! hasUsableRoot())
        return juce::Result::fail ("the preset folder does not exist");

    // A link named ".default" is removed itself, never what it points to.
    const auto folder = rootFolder.getChildFile (defaultFolderName);
    folder.deleteRecursively (false);

    if (! folder.createDirectory())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    const auto* state = processorState.getDynamicObject();
    if (state == nullptr || ! state->hasProperty (PresetKeys::pluginId))
        return juce::Result::ok();

    const auto preset = PresetPtr (Preset::create (folder.getChildFile (juce::String (defaultPresetName) + "." + Preset::fileExtension),
                                                   processorState[PresetKeys::pluginId].toString(), {}, juce::URL(), {}, {}, {}, {},
                                                   processorState, *hasher));
    defaultPreset = preset;
    return preset->saveToFile (processorState, midiMappings);
}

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
void VelnorPresetManager::runScanThread (bool cacheLoaded)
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

    if (changed || ! cacheLoaded)
    {
        scanPresets();
        return;
    }

    if (cacheConfirmed.load())
    {
        sendActionMessage (scanSkippedMessage);
        return;
    }

    const auto treeHash = computeTreeHash (rootFolder, &stopFlag);
    if (stopFlag.load())
        return;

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

void VelnorPresetManager::addScannedPreset (PresetVector& list, const PresetPtr& preset) const
{
    if (! isExcludedFromScan (getRelativePath (preset->file)))
        list.push_back (preset);
}

void VelnorPresetManager::scanPresets()
{
    PresetVector list;
    int visited = 0;

    for (const auto& entry : presetFilesBelow (rootFolder))
    {
        if (stopFlag.load())
            return;

        if (auto preset = readPresetFile (entry.getFile()))
            addScannedPreset (list, preset);

        if (++visited % publishInterval == 0)
        {
            {
                std::lock_guard<std::mutex> lock (scanMutex);
                scanResults = list;
                scanFoundCount = static_cast<int> (scanResults.size());
            }

            scanProgress = entry.getEstimatedProgress();
            sendActionMessage (scanProgressMessage);
        }
    }

    const auto treeHash = computeTreeHash (rootFolder, &stopFlag);
    if (stopFlag.load())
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
    std::vector<juce::String> entries;

    for (const auto& entry : presetFilesBelow (root))
    {
        if (stop != nullptr && stop->load())
            return {};

        auto relative = relativePathBelow (root, entry.getFile());
        if (! isExcludedFromScan (relative))
            entries.push_back (std::move (relative));
    }

    if (entries.empty())
        return Preset::XxHasher::hashBytes (nullptr, 0);

    const auto directoryPart = [] (const juce::String& e)
    {
        const auto slash = e.lastIndexOfChar ('/');
        return slash < 0 ? juce::String() : e.substring (0, slash);
    };

    const auto lastComponent = [] (const juce::String& e)
    {
        const auto slash = e.lastIndexOfChar ('/');
        return slash < 0 ? e : e.substring (slash + 1);
    };

    // Each pass folds the files of one folder (one run of equal directory parts in code
    // point order) into one hashed entry of its parent folder.
    while (entries.size() > 1 || entries.front().containsChar ('/'))
    {
        std::sort (entries.begin(), entries.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

        std::vector<juce::String> next;
        auto directory = directoryPart (entries.front());
        auto group = lastComponent (directory);

        const auto closeGroup = [&]
        {
            const auto hash = Preset::XxHasher::hashBytes (group.toRawUTF8(), group.getNumBytesAsUTF8());
            const auto parent = directoryPart (directory);
            next.push_back (parent.isEmpty() ? hash : parent + "/" + hash);
        };

        for (const auto& entry : entries)
        {
            auto entryDirectory = directoryPart (entry);

            if (entryDirectory == directory)
            {
                group << lastComponent (entry);
            }
            else
            {
                closeGroup();
                directory = std::move (entryDirectory);
                group = lastComponent (directory) + lastComponent (entry);
            }
        }

        closeGroup();
        entries = std::move (next);
    }

    return entries.front();
}
