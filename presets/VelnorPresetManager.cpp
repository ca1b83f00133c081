// GCC 12 and later take the iterator bookkeeping of juce::ListenerList::call for a
// dangling pointer once it is inlined here; the list clears it before returning.
#if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include "presets/VelnorPresetManager.h"

#include "presets/BankArtwork.h"
#include "presets/VelnorPresetHost.h"
#include "state/VelnorPaths.h"
#include "state/VelnorIds.h"

#include <algorithm>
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
      library (std::make_unique<PresetLibrary> (rootFolder, *hasher, presetValidator.get(), legacyPresetValidator.get())),
      browser (rootFolder, presets, favourites, featured)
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
        stopScan();
        joinScanThread();
    }
}

std::atomic<bool> VelnorPresetManager::cacheConfirmed { false };
std::atomic<bool> VelnorPresetManager::syncDone { false };

void VelnorPresetManager::setProcessFlags (bool cacheIsConfirmed, bool factorySyncIsDone) noexcept
{
    cacheConfirmed = cacheIsConfirmed;
    syncDone = factorySyncIsDone;
}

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

void VelnorPresetManager::addFavourite (const juce::String& hash)
{
    {
        const juce::ScopedLock sl (processor.stateLock);
        favourites.insert (hash);
    }
    listeners.call ([this] (Listener& l) { l.favouritesChanged (*this); });
}

std::unordered_set<juce::String> VelnorPresetManager::getFavourites() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return favourites;
}

std::unordered_set<juce::String> VelnorPresetManager::getFeaturedAuthors() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return featured;
}

std::shared_ptr<VelnorPresetManager::Bank> VelnorPresetManager::findBank (const juce::String& prefix) const
{
    const auto name = prefix.upToFirstOccurrenceOf ("/", false, false);
    if (name.isEmpty())
        return {};

    for (const auto& bank : banks)
        if (bank->name.equalsIgnoreCase (name))
            return bank;

    return {};
}

std::shared_ptr<VelnorPresetManager::Bank> VelnorPresetManager::getSelectedBank() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return findBank (browser.getFilter().prefix);
}

PresetFilter VelnorPresetManager::getFilter() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return browser.getFilter();
}

std::vector<FilterOption> VelnorPresetManager::getCategories (bool addGeneric) const
{
    const juce::ScopedLock sl (processor.stateLock);
    return browser.getCategories (addGeneric);
}

std::vector<FilterOption> VelnorPresetManager::getTags() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return browser.getTagOptions();
}

//==============================================================================
juce::CriticalSection& VelnorPresetManager::getStateLock() const noexcept
{
    return processor.stateLock;
}

std::vector<FilterOption> VelnorPresetManager::getAuthors() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return browser.getAuthorOptions();
}

PresetPtr VelnorPresetManager::getCurrentPreset() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return currentPreset;
}

PresetPtr VelnorPresetManager::getDefaultPreset() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return defaultPreset;
}

PresetVector* VelnorPresetManager::getCurrentList() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return browser.getCurrentList();
}

PresetVector VelnorPresetManager::getResults() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return browser.getResults();
}

PresetVector VelnorPresetManager::getPresets() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return presets;
}

std::vector<std::shared_ptr<VelnorPresetManager::Bank>> VelnorPresetManager::getBanks() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return banks;
}

VelnorPresetManager::SortOrder VelnorPresetManager::getSortOrder() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return browser.getSortOrder();
}

int VelnorPresetManager::getActiveSlot() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return activeSlot;
}

juce::var VelnorPresetManager::getSlotState (int slot) const
{
    jassert (slot == 0 || slot == 1);
    const juce::ScopedLock sl (processor.stateLock);
    return slotStates[slot == 0 ? 0 : 1];
}

juce::String VelnorPresetManager::getRestoredPresetName() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return restoredPresetName;
}

void VelnorPresetManager::setRestoredPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (processor.stateLock);
    restoredPresetName = name;
}

void VelnorPresetManager::markSaved()
{
    if (modified.exchange (false))
        listeners.call ([this] (Listener& l) { l.modifiedStateChanged (*this); });

    randomised = false;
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
    {
        // A host thread may be stepping through the current list under the lock.
        const juce::ScopedLock sl (processor.stateLock);
        browser.setCurrentList (list);
    }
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
    const auto& candidates = fromAll ? PresetVector (browser.getLists().all) : range;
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
                setCurrentList (&browser.getLists().all);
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

juce::String VelnorPresetManager::getCurrentPresetName() const
{
    const juce::ScopedLock sl (processor.stateLock);
    return restoredPresetName.isNotEmpty() ? restoredPresetName : juce::String (noPresetName);
}

//==============================================================================
bool VelnorPresetManager::comparePresets (const PresetPtr& a, const PresetPtr& b) const
{
    return browser.comparePresets (a, b);
}

juce::String VelnorPresetManager::getResultSortKey (const Preset& preset) const
{
    return browser.getResultSortKey (preset);
}

bool VelnorPresetManager::compareResultKeys (bool aFavourite, const juce::String& aKey,
                                             bool bFavourite, const juce::String& bKey) const
{
    return browser.compareResultKeys (aFavourite, aKey, bFavourite, bKey);
}

bool VelnorPresetManager::compareResults (const PresetPtr& a, const PresetPtr& b) const
{
    return browser.compareResults (a, b);
}

bool VelnorPresetManager::compareCategoryGroups (const PresetGroup& a, const PresetGroup& b) const
{
    return browser.compareCategoryGroups (a, b);
}

bool VelnorPresetManager::compareBankGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const
{
    return browser.compareBankGroups (a, b);
}

bool VelnorPresetManager::compareAuthorGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const
{
    return browser.compareAuthorGroups (a, b);
}

void VelnorPresetManager::rebuildLists()
{
    // A group that the current list named is gone: it now names the full list.
    if (browser.rebuildLists())
        listeners.call ([this] (Listener& l) { l.currentListChanged (*this); });
}

void VelnorPresetManager::sortResults()
{
    browser.sortResults();
    listeners.call ([this] (Listener& l) { l.filteredPresetsChanged (*this); });
}

void VelnorPresetManager::setSortOrder (int column, bool descending, bool favouritesFirstOrder)
{
    {
        const juce::ScopedLock sl (processor.stateLock);
        browser.setSortOrder ({ column, descending, favouritesFirstOrder });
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
    const auto installed = browser.getIndex().getEntries();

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

    browser.applyFilter();
    sortResults();
    listeners.call ([this] (Listener& l) { l.filteredPresetsChanged (*this); });
    rebuildLists();
}

void VelnorPresetManager::saveFilterState()
{
    processor.hostProperties.setValue (presetFiltersKey, PresetBrowserModel::toJson (browser.getFilter()));
}

void VelnorPresetManager::resetFilters()
{
    browser.clearFilterChoices();

    saveFilterState();
    applyFilter();
}

void VelnorPresetManager::restoreFilterState()
{
    const juce::ScopedLock sl (processor.stateLock);

    if (! processor.hostProperties.containsKey (presetFiltersKey))
        return;

    auto restored = PresetBrowserModel::filterFromJson (processor.hostProperties.getValue (presetFiltersKey));

    if (findBank (restored.prefix) == nullptr)
        restored.prefix.clear();

    browser.setFilter (restored);

    // Results, lists and listeners belong to the message thread; a host restores its
    // projects on a thread of its own.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        applyFilter();
    else
        sendActionMessage (filterRestoredMessage);
}

void VelnorPresetManager::setFilter (const PresetFilter& newFilter)
{
    storeFilter (newFilter);
    applyFilter();
}

void VelnorPresetManager::storeFilter (const PresetFilter& newFilter)
{
    const juce::ScopedLock sl (processor.stateLock);
    browser.setFilter (newFilter);
}

//==============================================================================
SyncOutcome VelnorPresetManager::getSyncOutcome()
{
    std::lock_guard<std::mutex> lock (outcomeMutex);
    return syncOutcome;
}

void VelnorPresetManager::setSyncOutcome (const SyncOutcome& outcome)
{
    std::lock_guard<std::mutex> lock (outcomeMutex);
    syncOutcome = outcome;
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
        setSyncOutcome (outcome);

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

    if (treeHash != getCachedTreeHash())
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
    library->writeCache (presets, getCachedTreeHash());
}

juce::String VelnorPresetManager::getCachedTreeHash()
{
    std::lock_guard<std::mutex> lock (scanMutex);
    return cachedTreeHash;
}

void VelnorPresetManager::setCachedTreeHash (const juce::String& treeHash)
{
    std::lock_guard<std::mutex> lock (scanMutex);
    cachedTreeHash = treeHash;
}

PresetVector VelnorPresetManager::getScanResults()
{
    std::lock_guard<std::mutex> lock (scanMutex);
    return scanResults;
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
