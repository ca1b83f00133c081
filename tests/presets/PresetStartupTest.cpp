#include "support/FilePermissions.h"
#include "ManagerTestSupport.h"

#include <sys/stat.h>

#include <functional>

// Instances started on a prepared preset root, as a host would start them: the root's files
// are written first, then the processor is built and its start-up scan runs.
class PresetStartup : public ::testing::Test
{
protected:
    PresetStartup()
    {
        resetProcessFlags();
        root().createDirectory();
    }

    ~PresetStartup() override { resetProcessFlags(); }

    static void resetProcessFlags()
    {
        VelnorPresetManager::setProcessFlags (false, false);
    }

    juce::File root() const { return getMakerFolder().getChildFile (TestVelnorProcessor::name).getChildFile ("Presets"); }
    juce::File cacheFile() const { return root().getChildFile (".cache"); }
    juce::File favouritesFile() const { return root().getChildFile (".favorites"); }

    // A new instance whose start-up scan has ended and been handled.
    std::unique_ptr<LockableProcessor> start()
    {
        auto processor = std::make_unique<LockableProcessor>();
        EXPECT_TRUE (waitForScan (processor->getPresetManager())) << "the start-up scan did not end";
        return processor;
    }

    // One-line cache text as the manager writes it, with one entry per path.
    static juce::String cacheText (const juce::String& rootHash, const juce::StringArray& paths, const juce::String& author)
    {
        juce::StringArray entries;
        for (const auto& path : paths)
            entries.add (juce::JSON::toString (juce::JSON::toString (juce::JSON::parse (R"({"path": ")" + path + R"(", "plugin_id": "obk4", "author": ")"
                                                                                          + author + R"(", "hash": "h)" + path + R"("})"),
                                                                     true)));

        return R"({"root_hash": ")" + rootHash + R"(", "presets": [)" + entries.joinIntoString (", ") + "]}";
    }

    static juce::String describe (const PresetVector& list)
    {
        juce::StringArray rows;
        for (const auto& p : list)
            rows.add (p->getName() + "/" + p->author);
        return rows.joinIntoString (", ");
    }

    RedirectedFolders folders;
};

TEST_F (PresetStartup, CacheDecidesWhetherTheFolderIsScanned)
{
    struct Case
    {
        const char* name;
        std::function<juce::String (const juce::String& treeHash)> cache;   // nullptr: no cache file
        bool confirmedEarlier;
        bool expectSkipped;
        const char* expectedList;
    };

    const auto cached = [] (const char* hash) { return [hash] (const juce::String&) { return cacheText (hash, { "Factory/Cached.vlx" }, "cache"); }; };
    const auto valid = [] (const juce::String& tree) { return cacheText (tree, { "Factory/Cached.vlx" }, "cache"); };

    const Case cases[] = {
        { "no cache",                         nullptr, false, false, "Disk/disk" },
        { "cache matching the folder",        valid, false, true, "Cached/cache" },
        { "stale cache",                      cached ("0"), false, false, "Disk/disk" },
        { "cache without root_hash",          [] (const juce::String&) { return juce::String (R"({"presets": []})"); }, false, false, "Disk/disk" },
        { "cache that is not JSON",           [] (const juce::String&) { return juce::String ("{\"root_hash\": "); }, false, false, "Disk/disk" },
        { "cache without a presets array",    [] (const juce::String& t) { return R"({"root_hash": ")" + t + R"(", "presets": {}})"; }, false, false, "Disk/disk" },
        { "cache nested too deep",            [] (const juce::String&) { return juce::String::repeatedString ("[", 100000); }, false, false, "Disk/disk" },
        { "empty cache matching the folder",  [] (const juce::String& t) { return R"({"root_hash": ")" + t + R"(", "presets": []})"; }, false, true, "" },
        { "stale cache, confirmed earlier",   cached ("0"), true, true, "Cached/cache" },
        { "no cache, confirmed earlier",      nullptr, true, false, "Disk/disk" },
    };

    for (const auto& c : cases)
    {
        root().deleteRecursively();
        writeTestPresetFile (root().getChildFile ("Factory/Disk.vlx"), -3.0f, 1, "disk");
        const auto treeHash = VelnorPresetManager::computeTreeHash (root());

        if (c.cache != nullptr)
            cacheFile().replaceWithText (c.cache (treeHash));

        const auto cacheBefore = cacheFile().loadFileAsString();
        VelnorPresetManager::setProcessFlags (c.confirmedEarlier, VelnorPresetManager::isFactorySyncDone());

        const auto processor = start();
        const auto& manager = processor->getPresetManager();

        EXPECT_EQ (describe (manager.getPresets()), c.expectedList) << c.name;
        EXPECT_EQ (VelnorPresetManager::isCacheConfirmed(), c.expectSkipped || c.confirmedEarlier) << c.name;

        if (c.expectSkipped)
        {
            EXPECT_EQ (cacheFile().loadFileAsString(), cacheBefore) << c.name << ": a confirmed cache is not written";
        }
        else
        {
            // A full scan leaves a cache that describes the folder as it is.
            const auto written = juce::JSON::parse (cacheFile().loadFileAsString());
            EXPECT_EQ (written["root_hash"].toString(), treeHash) << c.name;
            EXPECT_EQ (written["presets"].size(), 1) << c.name;
            EXPECT_TRUE (favouritesFile().existsAsFile()) << c.name;
        }
    }
}

TEST_F (PresetStartup, CacheRoundTripKeepsEveryField)
{
    const PresetVector originals {
        std::make_shared<Preset> (root().getChildFile ("Factory/Pads/Warm \"Pad\".vlx"), "obk4", "Amy Lee",
                                  juce::URL ("http://example.com/amy"), "pad", "evolving", juce::StringArray { "warm", "Deep Space" },
                                  juce::String::fromUTF8 ("says \"hi\"\nto Zo\xc3\xab"), "1a2b", false),
        std::make_shared<Preset> (root().getChildFile ("Old.qvor"), "obk4", "", juce::URL(), "", "", juce::StringArray(),
                                  "", "ffee", true),
    };

    {
        const auto first = start();
        auto& manager = first->getPresetManager();
        manager.setPresets (originals);
        manager.setCachedTreeHash (VelnorPresetManager::computeTreeHash (root()));
        manager.saveCache();
    }

    // One line of JSON: two members, then each entry as JSON text with its members in order.
    const auto text = cacheFile().loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    const auto cache = juce::JSON::parse (text);
    ASSERT_NE (cache.getDynamicObject(), nullptr) << text;

    juce::StringArray members;
    for (const auto& property : cache.getDynamicObject()->getProperties())
        members.add (property.name.toString());
    EXPECT_EQ (members.joinIntoString (" "), "root_hash presets");

    ASSERT_TRUE (cache["presets"][0].isString());
    const auto entry = juce::JSON::parse (cache["presets"][0].toString());
    members.clear();
    for (const auto& property : entry.getDynamicObject()->getProperties())
        members.add (property.name.toString());
    EXPECT_EQ (members.joinIntoString (" "), "path plugin_id author author_url category subcategory tags description hash _legacy_");
    EXPECT_EQ (entry["path"].toString(), "Factory/Pads/Warm \"Pad\".vlx");

    // The next instance shows the cached library without opening a preset file.
    const auto second = start();
    const auto restored = second->getPresetManager().getPresets();
    ASSERT_EQ (restored.size(), originals.size());

    for (size_t i = 0; i < originals.size(); ++i)
    {
        const auto& a = *originals[i];
        const auto& b = *restored[i];
        EXPECT_EQ (b.file, a.file) << i;
        EXPECT_EQ (b.pluginId, a.pluginId) << i;
        EXPECT_EQ (b.author, a.author) << i;
        EXPECT_EQ (b.authorUrl.toString (false), a.authorUrl.toString (false).isEmpty() ? "http://" : a.authorUrl.toString (false)) << i;
        EXPECT_EQ (b.category, a.category) << i;
        EXPECT_EQ (b.subcategory, a.subcategory) << i;
        EXPECT_EQ (b.tags, a.tags) << i;
        EXPECT_EQ (b.description, a.description) << i;
        EXPECT_EQ (b.hash, a.hash) << i;
        EXPECT_EQ (b.legacy, a.legacy) << i;
    }

    EXPECT_TRUE (VelnorPresetManager::isCacheConfirmed());
}

TEST_F (PresetStartup, CacheEntriesNeverLeadOutOfTheRoot)
{
    const auto entry = [] (const juce::String& path, const juce::String& more = {})
    {
        return juce::JSON::toString (R"({"path": )" + juce::JSON::toString (path) + more + "}");
    };

    juce::StringArray elements {
        entry ("Bank/ok.vlx"),
        entry ("/etc/passwd"),
        entry (root().getChildFile ("Bank/absolute.vlx").getFullPathName()),
        entry (""),
        entry ("../outside.vlx"),
        entry ("Bank/../../outside.vlx"),
        entry ("Bank/./dot.vlx"),
        entry ("Bank//double.vlx"),
        entry ("~/home.vlx"),
        juce::JSON::toString ("{ not json"),
        "5",
        R"({"path": "Bank/object.vlx"})",
        entry ("Bank/tags.vlx", R"(, "tags": "Warm")"),
        entry ("Urls/plain.vlx", R"(, "author_url": "example.com")"),
        entry ("Urls/empty.vlx", R"(, "author_url": "")"),
        entry ("Urls/capitals.vlx", R"(, "author_url": "HTTPS://x.org")"),
        entry ("Urls/spaced.vlx", R"(, "author_url": "  https://ok.org ")"),
    };

    cacheFile().replaceWithText (R"({"root_hash": "x", "presets": [)" + elements.joinIntoString (", ") + "]}");

    const auto processor = std::make_unique<LockableProcessor>();
    const auto cached = processor->getPresetManager().getPresets();   // as installed from the cache

    juce::StringArray paths;
    for (const auto& p : cached)
    {
        EXPECT_TRUE (p->file.isAChildOf (root())) << p->file.getFullPathName();
        paths.add (p->file.getRelativePathFrom (root()) + " " + p->authorUrl.toString (false) + " " + p->tags.joinIntoString ("|"));
    }

    EXPECT_EQ (paths.joinIntoString (", "),
               "Bank/ok.vlx http:// , Bank/tags.vlx http:// , Urls/plain.vlx http://example.com , Urls/empty.vlx http:// , "
               "Urls/capitals.vlx http://HTTPS://x.org , Urls/spaced.vlx https://ok.org ");

    waitForScan (processor->getPresetManager());
}

TEST_F (PresetStartup, FavouritesRoundTripAndArePrunedOnlyByAFullScan)
{
    const auto disk = writeTestPresetFile (root().getChildFile ("User/Disk.vlx"), -3.0f);

    juce::String diskHash;
    {
        const auto first = start();
        auto& manager = first->getPresetManager();
        ASSERT_EQ (manager.getPresets().size(), 1u);
        diskHash = manager.getPresets().front()->hash;

        for (const auto* hash : { "a1", "b2" })
            manager.toggleFavourite (hash);
        manager.toggleFavourite (diskHash);
        manager.saveFavourites();

        // One hash per line, each line ended by CR LF, in no particular order.
        const auto text = favouritesFile().loadFileAsString();
        EXPECT_TRUE (text.endsWith ("\r\n"));
        const auto marked = text.replace ("\r\n", "|");
        EXPECT_FALSE (marked.containsAnyOf ("\r\n")) << text;
        auto lines = juce::StringArray::fromTokens (marked.dropLastCharacters (1), "|", {});
        lines.sort (false);
        juce::StringArray expected { "a1", "b2", diskHash };
        expected.sort (false);
        EXPECT_EQ (lines, expected);

        for (const auto& hash : manager.getFavourites())
            manager.toggleFavourite (hash);
        manager.saveFavourites();
        EXPECT_TRUE (favouritesFile().existsAsFile());
        EXPECT_EQ (favouritesFile().getSize(), 0);
    }

    // Any line end is read; a confirmed cache keeps favourites of vanished presets.
    favouritesFile().replaceWithText ("gone\r\nb2\n" + diskHash + "\rlast", false, false, nullptr);
    {
        const auto second = start();
        EXPECT_TRUE (VelnorPresetManager::isCacheConfirmed());
        EXPECT_EQ (second->getPresetManager().getFavourites(), (std::unordered_set<juce::String> { "gone", "b2", diskHash, "last" }));
    }

    // A full scan drops them and rewrites the file.
    VelnorPresetManager::setProcessFlags (false, VelnorPresetManager::isFactorySyncDone());
    cacheFile().deleteFile();
    const auto third = start();
    EXPECT_EQ (third->getPresetManager().getFavourites(), (std::unordered_set<juce::String> { diskHash }));
    EXPECT_EQ (favouritesFile().loadFileAsString(), diskHash + "\r\n");
}

// Blank lines are read as they stand, as an empty hash that marks no preset; a full scan
// drops it with the other hashes that name no preset.
TEST_F (PresetStartup, BlankFavouriteLinesAreKeptUntilAFullScan)
{
    writeTestPresetFile (root().getChildFile ("User/Disk.vlx"), -3.0f);
    favouritesFile().replaceWithText ("a1\r\n\r\nb2\r\n", false, false, nullptr);

    VelnorPresetManager::setProcessFlags (false, VelnorPresetManager::isFactorySyncDone());
    cacheFile().deleteFile();
    auto processor = std::make_unique<TestVelnorProcessor>();
    auto& manager = processor->getPresetManager();
    EXPECT_EQ (manager.getFavourites(), (std::unordered_set<juce::String> { "a1", "", "b2" }));

    ASSERT_TRUE (waitForScan (manager));
    ASSERT_EQ (manager.getPresets().size(), 1u);
    EXPECT_TRUE (manager.getLists().favourite.empty());
    EXPECT_TRUE (manager.getFavourites().empty());
    EXPECT_EQ (favouritesFile().loadFileAsString(), "");
}

TEST_F (PresetStartup, DefaultPresetIsWrittenAndReadBack)
{
    const auto folder = root().getChildFile (".default");
    const auto native = folder.getChildFile ("default.vlx");
    const auto legacy = folder.getChildFile ("default.qvor");

    {
        const auto first = start();
        auto& manager = first->getPresetManager();
        folder.getChildFile ("stale.txt").create();

        ASSERT_TRUE (manager.saveDefaultPreset (juce::JSON::parse (testStateJson (-7.0f, 2)), {}).wasOk());
        ASSERT_NE (manager.getDefaultPreset(), nullptr);
        EXPECT_EQ (manager.getDefaultPreset()->file, native);
        EXPECT_TRUE (native.existsAsFile());
        EXPECT_FALSE (folder.getChildFile ("stale.txt").exists()) << "the folder is made afresh";

        // A state without a plug-in id empties the folder and keeps the record.
        const auto kept = manager.getDefaultPreset();
        EXPECT_TRUE (manager.saveDefaultPreset (juce::JSON::parse (R"({"gain": 1})"), {}).wasOk());
        EXPECT_EQ (manager.getDefaultPreset(), kept);
        EXPECT_TRUE (folder.isDirectory());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    }

    struct Case { const char* name; const char* nativeText; const char* legacyText; bool expectDefault; bool expectLegacy; };
    const auto good = R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": "obk4", "gain": -7}})";
    const auto goodLegacy = R"({"pluginID": "obk4", "gain": 0.5})";
    const Case cases[] = {
        { "native file",                        good,      nullptr,    true,  false },
        { "legacy file only",                   nullptr,   goodLegacy, true,  true },
        { "legacy file holding a native one",   nullptr,   good,       true,  false },
        { "damaged native beside legacy",       "{",       goodLegacy, false, false },
        { "foreign native file",                R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": "abcd"}})", nullptr, false, false },
        { "damaged legacy file",                nullptr,   "[1",       false, false },
        { "no file",                            nullptr,   nullptr,    false, false },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        if (c.nativeText != nullptr)
            native.replaceWithText (c.nativeText);
        if (c.legacyText != nullptr)
            legacy.replaceWithText (c.legacyText);

        const auto processor = start();
        const auto& manager = processor->getPresetManager();
        ASSERT_EQ (manager.getDefaultPreset() != nullptr, c.expectDefault) << c.name;
        if (c.expectDefault)
        {
            EXPECT_EQ (manager.getDefaultPreset()->legacy, c.expectLegacy) << c.name;
        }
        EXPECT_TRUE (manager.getPresets().empty()) << c.name << ": the default preset is not part of the library";
    }
}

TEST_F (PresetStartup, FailedDefaultWriteKeepsThePreviousDefault)
{
    const auto folder = root().getChildFile (".default");
    const auto native = folder.getChildFile ("default.vlx");
    const auto legacy = folder.getChildFile ("default.qvor");

    const auto processor = start();
    auto& manager = processor->getPresetManager();

    // Two ways a write fails: a folder that may not be written, and a disk that is full
    // (files may be removed and created but not grow).
    struct Case { const char* name; bool nativeBefore; bool readOnlyFolder; };
    const Case cases[] = {
        { "native default, read-only folder", true,  true },
        { "legacy default, read-only folder", false, true },
        { "native default, full disk",        true,  false },
        { "legacy default, full disk",        false, false },
    };

    for (const auto& c : cases)
    {
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        const auto old = c.nativeBefore ? native : legacy;
        if (c.nativeBefore)
            writeTestPresetFile (native, -3.0f);
        else
            old.replaceWithText (R"({"pluginID": "obk4", "gain": 0.5})");
        const auto before = old.loadFileAsString();
        const auto record = manager.getDefaultPreset();

        const auto attempt = [&]
        {
            const auto result = manager.saveDefaultPreset (juce::JSON::parse (testStateJson (5.0f, 2)), {});
            return result.failed() && result.getErrorMessage().isNotEmpty() && manager.getDefaultPreset() == record;
        };

        bool failedCleanly = false;
        if (c.readOnlyFolder)
        {
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0) << c.name;
            failedCleanly = runWithFilePermissions (attempt);
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0) << c.name;
        }
        else
        {
            failedCleanly = runWithFileSizeLimit (8, attempt);
        }

        EXPECT_TRUE (failedCleanly) << c.name << ": the failure is reported and the record kept";
        EXPECT_EQ (old.loadFileAsString(), before) << c.name;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << c.name << ": nothing left behind";

        // Once the folder can be written again, the new default replaces the old one.
        ASSERT_TRUE (manager.saveDefaultPreset (juce::JSON::parse (testStateJson (5.0f, 2)), {}).wasOk()) << c.name;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"), juce::Array<juce::File> { native }) << c.name;
        ASSERT_NE (manager.getDefaultPreset(), nullptr);
        EXPECT_EQ (manager.getDefaultPreset()->file, native) << c.name;
    }

    // A file in the way of the folder is replaced by it.
    folder.deleteRecursively();
    folder.replaceWithText ("not a folder");
    ASSERT_TRUE (manager.saveDefaultPreset (juce::JSON::parse (testStateJson (1.0f, 0)), {}).wasOk());
    EXPECT_TRUE (native.existsAsFile());
}

TEST_F (PresetStartup, NothingOutsideTheRootIsWrittenOrDeletedThroughALink)
{
    const auto outside = folders.root.getChildFile ("Outside");
    ASSERT_TRUE (outside.createDirectory());
    outside.getChildFile ("keep.txt").replaceWithText ("keep");
    outside.getChildFile ("cache.txt").replaceWithText ("cache");
    outside.getChildFile ("favourites.txt").replaceWithText ("favourites");
    ASSERT_TRUE (outside.createSymbolicLink (root().getChildFile (".default"), true));
    ASSERT_TRUE (outside.getChildFile ("cache.txt").createSymbolicLink (cacheFile(), true));
    ASSERT_TRUE (outside.getChildFile ("favourites.txt").createSymbolicLink (favouritesFile(), true));

    const auto processor = start();
    auto& manager = processor->getPresetManager();
    ASSERT_TRUE (manager.saveDefaultPreset (juce::JSON::parse (testStateJson (1.0f, 0)), {}).wasOk());
    manager.toggleFavourite ("abc");
    manager.saveCache();
    manager.saveFavourites();

    EXPECT_EQ (outside.getChildFile ("keep.txt").loadFileAsString(), "keep");
    EXPECT_EQ (outside.getChildFile ("cache.txt").loadFileAsString(), "cache");
    EXPECT_EQ (outside.getChildFile ("favourites.txt").loadFileAsString(), "favourites");
    EXPECT_FALSE (outside.getChildFile ("default.vlx").exists());

    // The links themselves gave way to files of the root.
    EXPECT_FALSE (root().getChildFile (".default").isSymbolicLink());
    EXPECT_TRUE (root().getChildFile (".default/default.vlx").existsAsFile());
    EXPECT_FALSE (cacheFile().isSymbolicLink());
    EXPECT_EQ (favouritesFile().loadFileAsString(), "abc\r\n");
}

TEST_F (PresetStartup, ScanSkipsExcludedFoldersAndUnreadableFiles)
{
    writeTestPresetFile (root().getChildFile ("User/Good.vlx"), 1.0f);
    writeTestPresetFile (root().getChildFile ("Unused Presets/Old.vlx"), 1.0f);
    writeTestPresetFile (root().getChildFile ("Unused Presets 2/Older.vlx"), 1.0f);
    writeTestPresetFile (root().getChildFile (".defaultish.vlx"), 1.0f);
    writeTestPresetFile (root().getChildFile ("User/Foreign.vlx"), 1.0f, 1, {}, "abcd");
    root().getChildFile ("User/Broken.vlx").replaceWithText ("{");
    root().getChildFile ("Legacy").createDirectory();
    root().getChildFile ("Legacy/Old.qvor").replaceWithText (R"({"pluginID": "obk4", "gain": 0.5})");
    root().getChildFile ("Legacy/Native.qvor").replaceWithText (R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": "obk4"}})");

    const auto processor = start();
    juce::StringArray found;
    for (const auto& p : processor->getPresetManager().getPresets())
        found.add (p->file.getRelativePathFrom (root()) + (p->legacy ? " (legacy)" : ""));
    found.sort (false);

    EXPECT_EQ (found.joinIntoString (", "), "Legacy/Native.qvor, Legacy/Old.qvor (legacy), User/Good.vlx");
}

TEST_F (PresetStartup, DestroyingAnInstanceStopsItsScanPromptly)
{
    for (int i = 0; i < 2000; ++i)
        writeTestPresetFile (root().getChildFile ("Bank " + juce::String (i % 20) + "/P" + juce::String (i) + ".vlx"), 0.0f);

    auto processor = std::make_unique<LockableProcessor>();
    juce::Thread::sleep (20);   // the walk is under way

    const auto before = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - before;

    EXPECT_LT (elapsed, 1000.0) << "destruction waited for the whole scan";
    pumpMessagesFor (50);   // nothing posted by the stopped scan may reach the destroyed manager
}

TEST_F (PresetStartup, AStoppedScanPublishesNothing)
{
    writeTestPresetFile (root().getChildFile ("User/A.vlx"), 0.0f);
    const auto processor = start();
    auto& manager = processor->getPresetManager();

    RecordingListener listener (manager);
    const auto handedOver = manager.getScanResults();

    manager.stopScan();
    manager.scanPresets();
    pumpMessagesFor (50);

    EXPECT_EQ (manager.getScanResults(), handedOver);
    EXPECT_TRUE (listener.events.isEmpty()) << listener.joined();
    EXPECT_EQ (manager.getPresets().size(), 1u);
}

TEST_F (PresetStartup, RescanEmptiesTheLibraryAndReadsTheFolderAgain)
{
    writeTestPresetFile (root().getChildFile ("User/A.vlx"), 0.0f);
    const auto processor = start();
    auto& manager = processor->getPresetManager();
    writeTestPresetFile (root().getChildFile ("User/B.vlx"), 0.0f);

    RecordingListener listener (manager);
    manager.rescan();
    EXPECT_TRUE (manager.isScanning());
    EXPECT_TRUE (manager.getPresets().empty());
    EXPECT_EQ (listener.joined(), "banks favourites presets filtered filtered scan");

    // A rescan asked for while one runs changes nothing.
    listener.events.clear();
    manager.rescan();
    EXPECT_TRUE (listener.events.isEmpty()) << listener.joined();

    ASSERT_TRUE (waitForScan (manager));
    EXPECT_EQ (manager.getPresets().size(), 2u);
    EXPECT_EQ (juce::JSON::parse (cacheFile().loadFileAsString())["presets"].size(), 2);
}

TEST_F (PresetStartup, AnInstallationThatChangesPresetsForcesAFullScan)
{
    writeTestPresetFile (root().getChildFile ("User/Disk.vlx"), -3.0f);
    cacheFile().replaceWithText (cacheText (VelnorPresetManager::computeTreeHash (root()), { "User/Disk.vlx" }, "cache"));

    const auto staging = folders.support().getChildFile ("Application Support/Velnor Audio").getChildFile (TestVelnorProcessor::name);
    writeTestPresetFile (staging.getChildFile ("Presets/Factory/New.vlx"), 1.0f, 1, "factory");
    staging.getChildFile ("payload.json").replaceWithText (R"({"folder_name": ")" + juce::String (TestVelnorProcessor::name)
                                                           + R"(", "payload_version": "7", "payload": [{"path": "Presets/Factory"}]})");

    {
        const auto processor = start();
        auto& manager = processor->getPresetManager();
        const auto outcome = manager.getSyncOutcome();

        EXPECT_EQ (outcome.status, SyncOutcome::synced) << outcome.detail;
        EXPECT_TRUE (outcome.presetsChanged);
        EXPECT_TRUE (VelnorPresetManager::isFactorySyncDone());
        EXPECT_FALSE (VelnorPresetManager::isCacheConfirmed()) << "the cache was not trusted";

        juce::StringArray found;
        for (const auto& p : manager.getPresets())
            found.add (p->getName() + "/" + p->author);
        found.sort (false);
        EXPECT_EQ (found.joinIntoString (", "), "Disk/, New/factory");
    }

    // A later instance in the process does not install again, and trusts the new cache.
    const auto later = start();
    EXPECT_EQ (later->getPresetManager().getSyncOutcome().status, SyncOutcome::idle);
    EXPECT_TRUE (VelnorPresetManager::isCacheConfirmed());
}
