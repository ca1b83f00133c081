#pragma once

#include "presets/FactoryPresetSync.h"
#include "presets/Preset.h"
#include "presets/PresetBrowserModel.h"
#include "presets/PresetIndex.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class VelnorPresetHost;

// The preset store of one plug-in instance, and the one face the processor and the pages
// use: the master list, banks and favourites, the current preset with its modified mark and
// the A/B comparison slots, the scan thread that fills the library, and the browser's filter,
// orders and navigation lists (held by a PresetBrowserModel). Shared data is guarded by the
// processor's stateLock; the scan thread hands its results over under scanMutex and announces
// them by action messages; listeners are called on the message thread.
class VelnorPresetManager : public juce::AudioProcessorListener,
                            public juce::ActionBroadcaster,
                            public juce::ActionListener,
                            private juce::Timer
{
public:
    using PresetFilter = ::PresetFilter;
    using SortOrder = PresetBrowserModel::SortOrder;

    struct Bank
    {
        juce::String name;
        juce::Image artwork;
        int presetCount = 0;
    };

    // Called on the message thread; every callback has an empty body, so a listener
    // overrides only what it needs.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void filteredPresetsChanged (VelnorPresetManager&) {}
        virtual void favouritesChanged (VelnorPresetManager&) {}
        virtual void presetsChanged (VelnorPresetManager&) {}
        virtual void currentPresetChanged (VelnorPresetManager&) {}
        virtual void currentListChanged (VelnorPresetManager&) {}
        virtual void modifiedStateChanged (VelnorPresetManager&) {}
        virtual void comparisonSlotsChanged (VelnorPresetManager&) {}
        virtual void banksChanged (VelnorPresetManager&) {}
        virtual void scanStateChanged (VelnorPresetManager&) {}
    };

    static constexpr const char* noCategoryName = PresetBrowserModel::noCategoryName;
    static constexpr const char* noBankName = PresetBrowserModel::noBankName;
    static constexpr const char* unknownAuthorName = PresetBrowserModel::unknownAuthorName;
    static constexpr const char* noPresetName = "no preset selected";

    // Creates rootFolder when missing (a failure is ignored) and listens to its own
    // broadcaster. Starts no thread; initialise() follows once the processor's lock exists.
    VelnorPresetManager (VelnorPresetHost& processor, juce::File rootFolder,
                         std::unique_ptr<Preset::Validator> presetValidator,
                         std::unique_ptr<Preset::Validator> legacyPresetValidator,
                         std::unique_ptr<Preset::Hasher> hasher);
    ~VelnorPresetManager() override;

    // Loads the default preset, the favourites and the index cache, starts the scan thread
    // (factory installation, then a full scan or a confirmation of the cache), takes the
    // first snapshot for the comparison slots and starts following parameter changes.
    // Called once, on the thread that builds the processor.
    void initialise();

    // True from the start of a scan until the message thread has handled its end.
    bool isScanning() const noexcept { return scanThread != nullptr; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Any thread, the audio thread included: no lock, no allocation, no file access.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void actionListenerCallback (const juce::String& message) override;

    void toggleFavourite (const juce::String& hash);
    bool isFavourite (const juce::String& hash) const;
    bool isFavourite (const Preset& preset) const;

    // Marks a newly saved preset as a favourite and tells the listeners; message thread. The
    // lists follow when the saved preset's list is installed.
    void addFavourite (const juce::String& hash);

    std::shared_ptr<Bank> getSelectedBank() const;
    PresetFilter getFilter() const;
    std::vector<FilterOption> getCategories (bool addGeneric) const;
    std::vector<FilterOption> getTags() const;
    std::vector<FilterOption> getAuthors() const;

    //==============================================================================
    // What does not change after construction; any thread.
    const juce::File& getRootFolder() const noexcept { return rootFolder; }
    Preset::Hasher& getHasher() const noexcept { return *hasher; }
    const Preset::Validator* getPresetValidator() const noexcept { return presetValidator.get(); }
    const Preset::Validator* getLegacyPresetValidator() const noexcept { return legacyPresetValidator.get(); }

    // The processor's state lock (recursive), for callers that read the lists or step.
    juce::CriticalSection& getStateLock() const noexcept;

    //==============================================================================
    // Locked reads for the pages (message thread). Shared presets are handed out by pointer;
    // the vectors are copies taken under the state lock.
    PresetPtr getCurrentPreset() const;
    PresetPtr getDefaultPreset() const;
    bool isModified() const noexcept { return modified.load(); }

    // Nothing in this product randomises the sound, so this stays false unless a caller sets
    // it; the save page reads it and a save clears it.
    bool isRandomised() const noexcept { return randomised.load(); }
    void setRandomised (bool isRandom) noexcept { randomised = isRandom; }

    // A save of the present sound: clears the modified mark (telling the listeners when it
    // was set) and the randomised flag. Message thread.
    void markSaved();

    // The navigation lists. Hold the state lock while reading them: the current list points
    // into them, and a rebuild on the message thread replaces the groups.
    const PresetLists& getLists() const noexcept { return browser.getLists(); }
    PresetLists& getLists() noexcept { return browser.getLists(); }   // so that one can be made current

    // The navigation list in use, or null. It never points into groups that a rebuild has
    // replaced: after a rebuild it names the group of the same names again, or the full list.
    PresetVector* getCurrentList() const;

    PresetVector getResults() const;
    PresetVector getPresets() const;
    std::vector<std::shared_ptr<Bank>> getBanks() const;
    std::unordered_set<juce::String> getFavourites() const;
    std::unordered_set<juce::String> getFeaturedAuthors() const;      // lower-cased
    SortOrder getSortOrder() const;

    int getScanFoundCount() const noexcept { return scanFoundCount.load(); }
    float getScanProgress() const noexcept { return scanProgress.load(); }

    int getActiveSlot() const;
    bool areSlotsIdentical() const noexcept { return slotsIdentical.load(); }

    // The processor state held in slot 0 (A) or 1 (B); void until first filled.
    juce::var getSlotState (int slot) const;

    // The "preset_name" of the last restored host state; written by the processor's state
    // restore. Both take the state lock.
    juce::String getRestoredPresetName() const;
    void setRestoredPresetName (const juce::String& name);

    //==============================================================================
    // Loading, comparison and stepping (message thread; loadPreset also while the processor
    // is built). A preset whose file is missing, damaged or foreign is not applied and
    // changes nothing: the reader's message is returned.
    juce::Result loadPreset (const PresetPtr& preset, bool rememberAuthor, bool respectLocks);
    void resetSlots();
    void setCurrentList (PresetVector* list);
    void setActiveSlot (int slot);
    void copyActiveSlotToOther();

    // Step through [first, last). Presets that cannot be loaded are passed over in the
    // direction of the step; the first failure is returned when none could be loaded.
    juce::Result selectPreviousPreset (PresetVector::const_iterator first, PresetVector::const_iterator last, bool wrap);
    juce::Result selectNextPreset (PresetVector::const_iterator first, PresetVector::const_iterator last, bool wrap);

    juce::String getCurrentPresetName() const;

    //==============================================================================
    // Navigation lists and orders (message thread, or under the state lock).
    void rebuildLists();
    void sortResults();

    // Stores the sort order of the results under the state lock and sorts them. Message thread.
    void setSortOrder (int column, bool descending, bool favouritesFirstOrder);

    bool comparePresets (const PresetPtr& a, const PresetPtr& b) const;
    bool compareResults (const PresetPtr& a, const PresetPtr& b) const;
    juce::String getResultSortKey (const Preset& preset) const;
    bool compareResultKeys (bool aFavourite, const juce::String& aKey, bool bFavourite, const juce::String& bKey) const;
    bool compareCategoryGroups (const PresetGroup& a, const PresetGroup& b) const;
    bool compareBankGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const;
    bool compareAuthorGroups (const NestedPresetGroup& a, const NestedPresetGroup& b) const;

    // The first folder below the preset root; empty for a file directly in the root or
    // outside it.
    juce::String getBankName (const juce::File& file) const;

    // The file's path below the preset root with "/" between components; the framework's
    // relative path (starting with "..") for a file outside it.
    juce::String getRelativePath (const juce::File& file) const;

    //==============================================================================
    // Installs a new master list: reloads the current preset from its file when the list
    // holds it, rebuilds the banks and the featured authors and re-applies the filter.
    // Takes the state lock; message thread, or the thread that builds the processor.
    void setPresets (const PresetVector& list);

    // Recomputes results and the filter options, sorts the results and rebuilds the
    // navigation lists.
    void applyFilter();

    // Replaces the filter under the state lock and applies it. Message thread.
    void setFilter (const PresetFilter& newFilter);

    // Replaces the filter under the state lock without applying it, for callers that store
    // it with saveFilterState before applyFilter. Message thread.
    void storeFilter (const PresetFilter& newFilter);

    // Stores the filter as one-line JSON under "preset_filters" of the host-state properties.
    void saveFilterState();

    // Clears category, author, tags and favourites-only (bank and phrase stay), stores the
    // filter and re-applies it.
    void resetFilters();

    // For the processor's state restore, after the host properties were replaced: when they
    // hold "preset_filters", the stored filter replaces the current one under the state lock
    // (missing members take their initial values; a prefix naming no bank is cleared). It is
    // applied at once on the message thread; from any other thread the application (results,
    // lists, listeners) is posted to the message thread.
    void restoreFilterState();

    //==============================================================================
    // Start-up files of the preset root and the scan (message thread unless noted).

    // Hash of the set of preset paths below root, folder by folder; needs a directory walk
    // but no file contents. Any thread; gives an empty text when stop becomes set.
    static juce::String computeTreeHash (const juce::File& root, const std::atomic<bool>* stop = nullptr);

    // The tree hash of a list of "/"-separated preset paths below a root.
    static juce::String hashPresetPaths (std::vector<juce::String> relativePaths);

    // Writes ".cache" (the tree hash and one entry per preset of the master list).
    void saveCache();

    // The tree hash that ".cache" is written with: the cache's or the last full scan's, or
    // one a caller took after it changed the folder itself. Any thread.
    juce::String getCachedTreeHash();
    void setCachedTreeHash (const juce::String& treeHash);

    // Writes ".favorites" (one hash per line, CR LF).
    void saveFavourites();

    // Empties the library and scans the preset root again, without factory installation
    // or tree-hash test. Does nothing while a scan thread exists.
    void rescan();

    // Asks a running scan to stop; a stopped scan publishes nothing more. Any thread.
    void stopScan() noexcept { stopFlag = true; }

    // Leaves the ".default" folder holding only the given state as "default.vlx", written
    // atomically; a failed write is returned and leaves the folder and the default preset as
    // they were. A state without "plugin_id" leaves the folder empty and the default preset
    // unchanged.
    juce::Result saveDefaultPreset (const juce::var& processorState, const juce::var& midiMappings);

    // The last factory installation's outcome, written by the scan thread; any thread.
    SyncOutcome getSyncOutcome();
    void setSyncOutcome (const SyncOutcome& outcome);

    // Size caps for the files of the preset root, which come from outside.
    static JsonLimits getCacheLimits() { return PresetLibrary::getCacheLimits(); }
    static JsonLimits getCacheEntryLimits() { return PresetLibrary::getCacheEntryLimits(); }
    static constexpr juce::int64 maxListFileBytes = PresetLibrary::maxListFileBytes;

    // Flags shared by every instance of the process: a cached index was confirmed, and a
    // factory installation ended up to date or synced. Set replays a start-up as a fresh or
    // a warm process would see it.
    static bool isCacheConfirmed() noexcept { return cacheConfirmed.load(); }
    static bool isFactorySyncDone() noexcept { return syncDone.load(); }
    static void setProcessFlags (bool cacheIsConfirmed, bool factorySyncIsDone) noexcept;

    //==============================================================================
    // Scan thread bodies; public so that tests and benchmarks can run them directly.
    // cacheLoaded: whether initialise() installed a list from the index cache, known once
    // the cache has been read.
    void runScanThread (std::shared_future<bool> cacheLoaded);
    void scanPresets();

    // Appends preset to list unless it lies below ".default" or "Unused Presets".
    void addScannedPreset (PresetVector& list, const PresetPtr& preset) const;

    // A copy of the scan's hand-over list (what it found so far, or in all). Any thread.
    PresetVector getScanResults();

private:
    void joinScanThread();
    void startScanThread (std::function<void()> body);
    bool loadCache();
    void loadDefaultPreset();
    void loadFavourites();
    void loadFeatured();
    PresetPtr readPresetFile (const juce::File& file) const;
    bool hasUsableRoot() const;
    static bool isExcludedFromScan (const juce::String& relativePath);
    std::shared_ptr<Bank> findBank (const juce::String& prefix) const;
    juce::Result step (PresetVector::const_iterator first, PresetVector::const_iterator last, bool wrap, int direction);
    void notifyParameterChanged();
    void timerCallback() override;

    //==============================================================================
    // Fields. Those shared with the processor and the pages are guarded by the processor's
    // stateLock while they are replaced or copied.
    VelnorPresetHost& processor;
    juce::File rootFolder;
    std::unique_ptr<Preset::Validator> presetValidator;
    std::unique_ptr<Preset::Validator> legacyPresetValidator;
    std::unique_ptr<Preset::Hasher> hasher;

    // The files of the preset root and the scan; reads rootFolder and the objects above.
    std::unique_ptr<PresetLibrary> library;
    PresetVector scanResults;
    PresetVector presets;
    std::vector<std::shared_ptr<Bank>> banks;
    PresetPtr defaultPreset;
    PresetPtr currentPreset;
    juce::String restoredPresetName;
    std::atomic<bool> modified { false };
    std::atomic<bool> randomised { false };
    std::unordered_set<juce::String> favourites;
    std::unordered_set<juce::String> featured;      // lower-cased author names

    // Filter, results, orders and lists; reads rootFolder, presets, favourites and featured.
    PresetBrowserModel browser;

    int activeSlot = 0;                             // 0 is A, 1 is B
    juce::var slotStates[2];
    std::atomic<bool> slotsIdentical { true };
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<std::thread> scanThread;
    std::mutex scanMutex;
    std::atomic<bool> stopFlag { false };
    std::atomic<float> scanProgress { 0.0f };
    std::atomic<int> scanFoundCount { 0 };
    juce::String cachedTreeHash;                    // written under scanMutex once a scan can run
    SyncOutcome syncOutcome;
    std::mutex outcomeMutex;

    // Set by parameter changes on any thread; the message-thread timer turns it into the
    // "parameter_changed" notification, since the audio thread may neither lock nor allocate.
    std::atomic<bool> parameterChangePending { false };

    // Process-wide: see isCacheConfirmed and isFactorySyncDone.
    static std::atomic<bool> cacheConfirmed;
    static std::atomic<bool> syncDone;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorPresetManager)
};
