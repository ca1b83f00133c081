#include "pages/presets/PresetSaver.h"
#include "support/FilePermissions.h"
#include "presets/ManagerTestSupport.h"

#include <sys/stat.h>

namespace
{
class PresetSaverTest : public ManagerFixture
{
protected:
    PresetSaver saver { *processor };

    juce::File user() const { return root().getChildFile ("User"); }

    PresetSaver::Details details (const juce::String& author = "Ann", const juce::String& category = "Pad")
    {
        PresetSaver::Details d;
        d.author = author;
        d.website = "  example.com/ann ";
        d.category = category;
        d.tags = { "Dark", "Wide" };
        d.description = "slow";
        return d;
    }

    juce::Result saveToUser (const juce::String& typed, const PresetSaver::Details& d)
    {
        juce::File target;
        if (auto r = saver.getUserTarget (typed, target); r.failed())
            return r;
        return saver.save (target, d);
    }

    int entriesFor (const juce::File& file)
    {
        const juce::ScopedLock sl (processor->stateLock);
        const auto presets = manager.getPresets();
        return (int) std::count_if (presets.begin(), presets.end(),
                                    [&file] (const PresetPtr& p) { return p->file == file; });
    }

    juce::StringArray filesBelowRoot() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (root(), true, "*", juce::File::findFilesAndDirectories
                                                                                    | juce::File::ignoreHiddenFiles))
            names.add (entry.getFile().getRelativePathFrom (root()));
        names.sort (false);
        return names;
    }

    // What the library holds, as paths below the root: the master list, the results, the
    // entries of ".cache", and the tree hash ".cache" carries.
    struct LibraryView
    {
        juce::StringArray presets, results, cached;
        juce::String cachedTreeHash;
    };

    juce::StringArray pathsOf (const PresetVector& list) const
    {
        juce::StringArray paths;
        for (const auto& p : list)
            paths.add (manager.getRelativePath (p->file));
        paths.sort (false);
        return paths;
    }

    LibraryView libraryView()
    {
        LibraryView view;
        {
            const juce::ScopedLock sl (processor->stateLock);
            view.presets = pathsOf (manager.getPresets());
            view.results = pathsOf (manager.getResults());
        }

        PresetLibrary library (root(), manager.getHasher(), manager.getPresetValidator(), manager.getLegacyPresetValidator());
        PresetVector cachedList;
        EXPECT_TRUE (library.readCache (cachedList, view.cachedTreeHash)) << "no readable .cache";
        view.cached = pathsOf (cachedList);
        return view;
    }

    void rescanAndWait()
    {
        manager.rescan();
        ASSERT_TRUE (waitForScan (manager));
        pump();
    }
};
} // namespace

TEST (PresetSaverRules, FileNameAndEnablingFollowTheTypedText)
{
    struct Row { const char* typed; const char* base; bool enabled; };
    const Row rows[] = {
        { "Dark Hall", "Dark Hall", true },
        { "Dark Hall.vlx", "Dark Hall", true },
        { "a.b", "a.b", true },
        { "x.vlx.vlx", "x.vlx", true },
        { ".hidden", ".hidden", false },
        { "", "", false },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (PresetSaver::getBaseName (row.typed), row.base) << row.typed;
        EXPECT_EQ (PresetSaver::canSave (row.typed, "Pad"), row.enabled) << row.typed;
        EXPECT_FALSE (PresetSaver::canSave (row.typed, "")) << row.typed;
    }
}

TEST_F (PresetSaverTest, HostileNamesNeverLeaveTheUserFolder)
{
    const char* hostile[] = { "../Escaped", "../../../../tmp/x", "a/b", "a\\b", "..", ".hidden", "/abs",
                              "C:evil", "tab\there", "bell\x07", "line\nbreak", "quote\"d", "a*b", "a|b",
                              "a?b", "a<b", "a>b" };

    for (const auto* name : hostile)
    {
        juce::File target;
        const auto result = saver.getUserTarget (name, target);
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << name;
        EXPECT_EQ (target, juce::File()) << name;
    }

    juce::File target;
    EXPECT_TRUE (saver.getUserTarget (juce::String::repeatedString ("n", 250), target).failed());
    EXPECT_TRUE (saver.getUserTarget (juce::String::repeatedString ("n", 150), target).wasOk());

    for (const auto* name : { "Dark Hall", "a.b", "Über Raum", "Dark Hall.vlx", "del\x7f", "x..y", "Wait...." })
    {
        ASSERT_TRUE (saver.getUserTarget (name, target).wasOk()) << name;
        EXPECT_EQ (target.getParentDirectory(), user()) << name;
        EXPECT_EQ (target.getFileName(), PresetSaver::getBaseName (name) + ".vlx") << name;
    }

    EXPECT_TRUE (filesBelowRoot().isEmpty());
}

TEST_F (PresetSaverTest, SaveWritesInstallsAndLoadsTheNewPreset)
{
    RecordingListener events (manager);
    set ("gain", -12.0f);

    auto d = details();
    d.favourite = true;
    ASSERT_TRUE (saveToUser ("Dark Hall", d).wasOk());

    const auto file = user().getChildFile ("Dark Hall.vlx");
    ASSERT_TRUE (file.existsAsFile());
    const auto current = manager.getCurrentPreset();
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->file, file);
    EXPECT_EQ (current->category, "Pad");
    EXPECT_EQ (current->tags, juce::StringArray ({ "Dark", "Wide" }));
    EXPECT_EQ (current->author, "Ann");
    EXPECT_EQ (current->authorUrl.toString (false), "http://example.com/ann");
    EXPECT_EQ (manager.getCurrentList(), &manager.getLists().user);
    EXPECT_EQ (entriesFor (file), 1);
    EXPECT_TRUE (manager.isFavourite (*current));
    EXPECT_TRUE (root().getChildFile (".favorites").loadFileAsString().contains (current->hash));
    EXPECT_EQ (processor->settingsFile.getValue (PresetSaver::lastSavedAuthorKey), "Ann");
    EXPECT_NEAR (plain ("gain"), -12.0f, 1.0e-3f);

    // Listeners hear of the favourite before the list is replaced.
    const auto favourite = events.events.indexOf ("favourites");
    const auto presets = events.events.indexOf ("presets");
    ASSERT_GE (favourite, 0);
    EXPECT_LT (favourite, presets);

    // The index cache matches the folder again, so the next start needs no scan.
    EXPECT_EQ (manager.getCachedTreeHash(), VelnorPresetManager::computeTreeHash (root()));
    EXPECT_TRUE (root().getChildFile (".cache").loadFileAsString().contains ("Dark Hall"));
}

TEST_F (PresetSaverTest, OverwriteReplacesTheFileAndItsListEntry)
{
    ASSERT_TRUE (saveToUser ("Warm", details ("Ann", "Pad")).wasOk());
    set ("gain", 6.0f);
    ASSERT_TRUE (saveToUser ("Warm", details ("Bob", "Lead")).wasOk());

    const auto file = user().getChildFile ("Warm.vlx");
    EXPECT_EQ (entriesFor (file), 1);
    EXPECT_EQ (manager.getCurrentPreset()->category, "Lead");
    EXPECT_EQ (manager.getCurrentPreset()->author, "Bob");
    EXPECT_EQ (processor->settingsFile.getValue (PresetSaver::lastSavedAuthorKey), "Bob");
    EXPECT_EQ (filesBelowRoot(), juce::StringArray ({ "User", "User/Warm.vlx" }));
}

TEST_F (PresetSaverTest, FailedWriteKeepsTheOldPresetAndReportsIt)
{
    ASSERT_TRUE (saveToUser ("Warm", details()).wasOk());
    const auto file = user().getChildFile ("Warm.vlx");
    const auto before = file.loadFileAsString();
    const auto entriesBefore = manager.getPresets().size();

    ASSERT_EQ (::chmod (user().getFullPathName().toRawUTF8(), 0555), 0);
    set ("gain", 9.0f);

    const bool failedCleanly = runWithFilePermissions ([&]
    {
        const auto result = saver.save (file, details ("Bob", "Lead"));
        return result.failed() && result.getErrorMessage().isNotEmpty();
    });
    ::chmod (user().getFullPathName().toRawUTF8(), 0755);

    EXPECT_TRUE (failedCleanly);
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (manager.getPresets().size(), entriesBefore);
    EXPECT_EQ (user().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

TEST_F (PresetSaverTest, FailuresAreReportedAndInstallNothing)
{
    // A folder in place of the file, and a "User" that is a file.
    user().getChildFile ("Busy.vlx").createDirectory();
    user().getChildFile ("Busy.qvor").replaceWithText ("{}");
    const auto busy = saver.save (user().getChildFile ("Busy.vlx"), details());
    EXPECT_TRUE (busy.failed());
    EXPECT_TRUE (user().getChildFile ("Busy.qvor").existsAsFile()) << "a legacy file moved although nothing was saved";
    EXPECT_EQ (manager.getCurrentPreset(), nullptr);

    user().deleteRecursively();
    user().replaceWithText ("not a folder");
    juce::File target;
    EXPECT_TRUE (saver.getUserTarget ("Warm", target).failed());
    EXPECT_TRUE (manager.getPresets().empty());
}

TEST_F (PresetSaverTest, LegacyFileMovesAsideOnlyAfterTheSaveWithAFreshName)
{
    const auto legacy = user().getChildFile ("Dark Hall.qvor");
    legacy.getParentDirectory().createDirectory();
    legacy.replaceWithText (R"({"pluginID": "obk4", "gain": 1})");
    const auto earlier = root().getChildFile ("Unused Presets/Dark Hall.qvor");
    earlier.getParentDirectory().createDirectory();
    earlier.replaceWithText ("earlier copy");

    ASSERT_TRUE (saveToUser ("Dark Hall", details()).wasOk());

    EXPECT_FALSE (legacy.exists());
    EXPECT_EQ (earlier.loadFileAsString(), "earlier copy");
    EXPECT_EQ (saver.getLastRetiredLegacyFile(), root().getChildFile ("Unused Presets/Dark Hall-1.qvor"));
    EXPECT_TRUE (saver.getLastRetiredLegacyFile().loadFileAsString().contains ("pluginID"));
}

TEST_F (PresetSaverTest, LibraryAfterRetiringALegacyFileEqualsAFreshScan)
{
    writeFile ("User/Warm.vlx", -3.0f);
    writeFile ("Keys/Glass.vlx", 2.0f);
    root().getChildFile ("User/Dark Hall.qvor").replaceWithText (R"({"pluginID": "obk4", "gain": 1})");
    rescanAndWait();
    ASSERT_TRUE (libraryView().presets.contains ("User/Dark Hall.qvor"));

    ASSERT_TRUE (saveToUser ("Dark Hall", details()).wasOk());
    ASSERT_TRUE (root().getChildFile ("Unused Presets/Dark Hall.qvor").existsAsFile());

    const auto afterSave = libraryView();
    EXPECT_FALSE (afterSave.presets.contains ("User/Dark Hall.qvor"));
    EXPECT_EQ (manager.getCachedTreeHash(), VelnorPresetManager::computeTreeHash (root()));

    rescanAndWait();
    const auto fresh = libraryView();
    EXPECT_EQ (afterSave.presets.joinIntoString (", "), fresh.presets.joinIntoString (", "));
    EXPECT_EQ (afterSave.results.joinIntoString (", "), fresh.results.joinIntoString (", "));
    EXPECT_EQ (afterSave.cached.joinIntoString (", "), fresh.presets.joinIntoString (", "));
    EXPECT_EQ (afterSave.cachedTreeHash, fresh.cachedTreeHash);
    EXPECT_EQ (manager.getCurrentPreset()->file, user().getChildFile ("Dark Hall.vlx"));
}

TEST_F (PresetSaverTest, SaveAsAppendsTheExtensionAndNeverReplacesOne)
{
    struct Row { const char* chosen; const char* written; const char* stem; };
    const Row rows[] = {
        { "Lead v1.2", "Lead v1.2.vlx", "Lead v1.vlx" },
        { "Pad.txt", "Pad.txt.vlx", "Pad.vlx" },
        { "Keys.vlx", "Keys.vlx", "Keys.vlx" },
    };

    for (const auto& row : rows)
        if (juce::String (row.stem) != row.written)
            writeFile ("User/" + juce::String (row.stem), -5.0f, 1, "Stem");
    rescanAndWait();

    for (const auto& row : rows)
    {
        const auto chosen = user().getChildFile (row.chosen);
        const auto target = PresetSaver::getSaveAsTarget (chosen);
        EXPECT_EQ (target, user().getChildFile (row.written)) << row.chosen;
        ASSERT_TRUE (saver.checkChosenTarget (target).wasOk()) << row.chosen;

        // The file chosen and the one written are the same, whichever the page passes on.
        for (const auto& given : { chosen, target })
        {
            const auto stemBefore = user().getChildFile (row.stem).loadFileAsString();
            ASSERT_TRUE (saver.save (given, details ("Ann", "Lead")).wasOk()) << row.chosen;
            EXPECT_TRUE (target.existsAsFile()) << row.chosen;
            EXPECT_EQ (manager.getCurrentPreset()->file.getFullPathName(), target.getFullPathName()) << row.chosen;
            EXPECT_EQ (entriesFor (target), 1) << row.chosen;
            if (juce::String (row.stem) != row.written)
            {
                EXPECT_EQ (user().getChildFile (row.stem).loadFileAsString(), stemBefore) << row.chosen;
                EXPECT_EQ (entriesFor (user().getChildFile (row.stem)), 1) << row.chosen;
            }
        }
        EXPECT_FALSE (chosen != target && chosen.exists()) << row.chosen;
    }
}

TEST_F (PresetSaverTest, ChosenFilesOutsideTheLibraryAreRefused)
{
    EXPECT_TRUE (saver.checkChosenTarget (root().getChildFile ("Mine/Deep.vlx")).wasOk());
    EXPECT_TRUE (saver.checkChosenTarget (root().getChildFile ("Deep.vlx")).wasOk());
    EXPECT_TRUE (saver.checkChosenTarget (folders.root.getChildFile ("Elsewhere/Deep.vlx")).failed());
    EXPECT_TRUE (saver.checkChosenTarget (root().getChildFile ("../Deep.vlx")).failed());
    EXPECT_TRUE (saver.checkChosenTarget (root().getChildFile (".default/Deep.vlx")).failed());
    EXPECT_TRUE (saver.checkChosenTarget (root().getChildFile ("Unused Presets/Deep.vlx")).failed());

    // A preset saved in a folder of its own is found again by a scan.
    const auto chosen = root().getChildFile ("Mine/Deep.vlx");
    ASSERT_TRUE (saver.save (chosen, details()).wasOk());
    manager.rescan();
    ASSERT_TRUE (waitForScan (manager));
    pump();
    EXPECT_EQ (entriesFor (chosen), 1);
}

TEST_F (PresetSaverTest, SetAsDefaultWritesTheDefaultPreset)
{
    set ("gain", -3.0f);
    ASSERT_TRUE (saver.setAsDefault().wasOk());
    const auto file = root().getChildFile (".default/default.vlx");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_NE (manager.getDefaultPreset(), nullptr);
    EXPECT_EQ (manager.getDefaultPreset()->file, file);
    EXPECT_EQ (manager.getCurrentPreset(), nullptr);
}

namespace
{
class StatelessProcessor : public LockableProcessor
{
public:
    juce::var getProcessorState() override
    {
        auto state = LockableProcessor::getProcessorState();
        state.getDynamicObject()->removeProperty (PresetKeys::pluginId);
        return state;
    }
};
} // namespace

TEST (PresetSaverWithoutPluginId, NothingIsWrittenAndTheReasonIsGiven)
{
    RedirectedFolders folders;
    StatelessProcessor processor;
    ASSERT_TRUE (waitForScan (processor.getPresetManager()));

    PresetSaver saver (processor);
    juce::File target;
    ASSERT_TRUE (saver.getUserTarget ("Warm", target).wasOk());
    const auto result = saver.save (target, {});
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("plug-in id"));
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (saver.setAsDefault().failed());
}
