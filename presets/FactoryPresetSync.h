#pragma once

#include "presets/SyncOutcome.h"

#include <juce_core/juce_core.h>

#include <atomic>

// One installation of the factory content that the product's installer staged, with
// "payload.json", in a system-wide staging folder. The context of a run belongs to the
// calling thread; create one per run, fill the first four fields and call run().
class FactoryPresetSync
{
public:
    // Runs one installation on the calling thread (the preset manager's scan thread, never
    // the message or audio thread). When the manifest's version differs from the stamp in
    // presetRoot it migrates a legacy layout, applies the delete lists, copies the payload and
    // writes the stamp, serialised with every other instance of this user (threads and
    // processes) by an inter-process lock that it waits for at most lockTimeoutMs. stopRequest
    // is read at the start of the migration, before each file of a folder entry and before the
    // stamp. On return outcome is a copy of context.outcome; writes "sync.log" unless the run
    // ended up to date or was skipped without logging. Never throws.
    static void run (SyncOutcome& outcome, FactoryPresetSync& context, const std::atomic<bool>& stopRequest);

    // The installer's staging folder for a product: "Application Support/Velnor Audio/<product>"
    // below the system-wide application-data folder.
    static juce::File getDefaultStagingFolder (const juce::String& productName);

    FactoryPresetSync() = default;
    virtual ~FactoryPresetSync() = default;

    // Filled by the caller.
    juce::File presetRoot;
    juce::File documentsFolder;         // the per-product data folder; holds presetRoot
    juce::String productName;
    juce::File stagingFolder;

    // Working state of the run.
    juce::var payload;                  // the accepted manifest; void until accepted
    juce::String payloadVersion;
    SyncOutcome outcome;
    juce::StringArray logLines;         // time-stamped, in order; written once at the end

    int lockTimeoutMs = 10000;

    //==============================================================================
    // Steps of a run, each on the run's thread.

    // Records a failure unless one is recorded already (the first one wins) and logs it with
    // the probe lines. systemError is taken from errno as it is at this moment.
    void fail (int code, const juce::String& step, const juce::String& path, const juce::String& detail);
    void log (const juce::String& text);

    juce::File getStampFile() const;
    juce::String readStamp() const;
    bool writeStamp();

    // Where a payload path lands: "Presets" and "Presets/..." below presetRoot, anything else
    // below documentsFolder; backslashes count as slashes. Purely lexical: manifests with
    // unsafe paths are rejected before any of them is resolved for writing.
    juce::File resolveDestination (const juce::String& payloadPath) const;

    // Gives false when the backup or the verified move of the user's presets failed, which
    // withholds the stamp.
    bool migrateLegacyLayout (const std::atomic<bool>& stopRequest);
    void applyDeleteLists();
    bool installPayload (const std::atomic<bool>& stopRequest);
    bool copyEntry (const juce::File& source, const juce::File& destination, bool ifAbsent,
                    const std::atomic<bool>& stopRequest);

    // Copies source beside destination and then puts it in place, so the destination holds
    // either its old or its new content. Virtual so tests can inject faults.
    virtual bool replaceFileAtomically (const juce::File& source, const juce::File& destination, bool ifAbsent);

    // The file behind the inter-process lock: in the maker folder (the parent of the
    // documents folder), which nothing of the installation writes to or deletes.
    juce::File getLockFile() const;

    // Where the log goes when presetRoot cannot take it: a private folder of this user in
    // the temporary folder.
    juce::File getFallbackLogFile() const;

    // True when target lies strictly inside presetRoot or documentsFolder, is neither of
    // them nor above them, and no link on the way leads out of them.
    bool isInsideUserFolders (const juce::File& target) const;

    FactoryPresetSync (const FactoryPresetSync&) = delete;
    FactoryPresetSync& operator= (const FactoryPresetSync&) = delete;

private:
    void perform (const std::atomic<bool>& stopRequest);
    bool acceptManifest (const juce::File& manifestFile);
    bool findUnsafeEntry (juce::String& unsafe) const;
    bool isBelowRootsByName (const juce::File& target) const;
    void runLocked (const std::atomic<bool>& stopRequest);
    void writeLog();
    bool copyFolderVerified (const juce::File& from, const juce::File& to, juce::File& failedPath);
};
