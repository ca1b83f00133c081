#include "presets/FactoryPresetSync.h"
#include "presets/FactorySyncLock.h"
#include "state/VelnorPaths.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <map>
#include <regex>
#include <thread>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
using Files = std::map<juce::String, juce::String>;

// Every file below folder (hidden ones included) with its content, keyed by relative path.
Files snapshot (const juce::File& folder)
{
    Files files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        files[entry.getFile().getRelativePathFrom (folder)] = entry.getFile().loadFileAsString();
    return files;
}

// A context whose file placement can be observed or broken from a test.
class HookedSync : public FactoryPresetSync
{
public:
    std::function<void (const juce::File& destination)> beforeReplace;

    bool replaceFileAtomically (const juce::File& source, const juce::File& destination, bool ifAbsent) override
    {
        if (beforeReplace)
            beforeReplace (destination);
        return FactoryPresetSync::replaceFileAtomically (source, destination, ifAbsent);
    }
};

class FactoryPresetSyncTest : public ::testing::Test
{
public:
    TemporaryFolder temp;
    juce::File staging = temp.get().getChildFile ("support/Application Support/Velnor Audio/Orbisk");
    juce::File docs = temp.get().getChildFile ("Music/Velnor Audio/Orbisk");
    juce::File root = docs.getChildFile ("Presets");
    juce::File tempFolder = temp.get().getChildFile ("tmp");
    juce::File outside = temp.get().getChildFile ("outside");

    FactoryPresetSyncTest()
    {
        tempFolder.createDirectory();
        outside.createDirectory();
        outside.getChildFile ("victim.txt").replaceWithText ("keep me");
        VelnorPaths::setOverride (VelnorPaths::Location::temp, tempFolder);
    }

    ~FactoryPresetSyncTest() override
    {
        VelnorPaths::setOverride (VelnorPaths::Location::temp, {});
    }

    static juce::File write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    juce::File stage (const juce::String& path, const juce::String& text) const
    {
        return write (staging.getChildFile (path), text);
    }

    // A manifest for "Orbisk"; members is appended inside the object.
    void writeManifest (const juce::String& members = {}, const juce::String& version = "1.2.0") const
    {
        write (staging.getChildFile ("payload.json"),
               R"({"folder_name": "Orbisk", "payload_version": )" + version.quoted()
                   + (members.isEmpty() ? juce::String() : ", " + members) + "}");
    }

    void fill (FactoryPresetSync& context) const
    {
        context.presetRoot = root;
        context.documentsFolder = docs;
        context.productName = "Orbisk";
        context.stagingFolder = staging;
        context.lockTimeoutMs = 3000;
    }

    SyncOutcome run (bool stop = false) const
    {
        FactoryPresetSync context;
        fill (context);
        return runContext (context, stop);
    }

    static SyncOutcome runContext (FactoryPresetSync& context, bool stop = false)
    {
        std::atomic<bool> stopRequest { stop };
        SyncOutcome outcome;
        outcome.code = 99;  // proves the outcome is overwritten
        FactoryPresetSync::run (outcome, context, stopRequest);
        return outcome;
    }

    juce::File longRoot;

    // A path below base of exactly length characters, in components of at most 200.
    static juce::File makeLongPath (juce::File base, int length)
    {
        while (base.getFullPathName().length() + 250 < length)
            base = base.getChildFile (juce::String::repeatedString ("d", 200));
        return base.getChildFile (juce::String::repeatedString ("f", length - base.getFullPathName().length() - 1));
    }

    juce::File stampFile() const { return root.getChildFile (".factory_synced-Orbisk"); }
    juce::File logFile() const { return root.getChildFile ("sync.log"); }

    juce::File fallbackLog() const
    {
        FactoryPresetSync context;
        fill (context);
        return context.getFallbackLogFile();
    }
};

int countOccurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;
    for (int i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
        ++count;
    return count;
}
} // namespace

//==============================================================================
TEST (SyncOutcomeTest, SupportCodesAndStatusWords)
{
    const std::pair<int, const char*> codes[] = { { 0, "" }, { 1, "VL-SYNC-01" }, { 6, "VL-SYNC-06" },
                                                  { 12, "VL-SYNC-12" }, { 123, "VL-SYNC-123" } };
    for (const auto& [code, expected] : codes)
        EXPECT_EQ (getSyncSupportCode (code), juce::String (expected)) << "code " << code;

    const char* words[] = { "idle", "skipped", "up to date", "synced", "failed", "" };
    for (int status = 0; status < 6; ++status)
        EXPECT_EQ (getSyncStatusWord (status), juce::String (words[status])) << "status " << status;
}

//==============================================================================
// One row per way a run can end. Each row prepares the folders and says what the outcome,
// the log and the stamp must be.
TEST_F (FactoryPresetSyncTest, OutcomeTable)
{
    struct Row
    {
        const char* name;
        std::function<void (FactoryPresetSyncTest&, FactoryPresetSync&)> prepare;
        int status, code;
        juce::String step;
        std::function<juce::String (FactoryPresetSyncTest&)> path;
        juce::String detail;
        bool logWritten;
        juce::String stamp;  // expected stamp bytes; empty: no stamp file
    };

    const auto stagingPath = [] (FactoryPresetSyncTest& t) { return t.staging.getFullPathName(); };
    const auto manifestPath = [] (FactoryPresetSyncTest& t) { return t.staging.getChildFile ("payload.json").getFullPathName(); };
    const auto rootPath = [] (FactoryPresetSyncTest& t) { return t.root.getFullPathName(); };
    const auto none = [] (FactoryPresetSyncTest&) { return juce::String(); };
    const auto oneFile = [] (FactoryPresetSyncTest& t)
    {
        t.stage ("Presets/Factory/Warm.vlx", "warm");
        t.writeManifest (R"("payload": [{"path": "Presets/Factory/Warm.vlx"}])");
    };

    const std::vector<Row> rows = {
        { "no staging folder", [] (auto&, auto&) {}, 1, 0, {}, none, {}, false, {} },
        { "staging folder is a file", [] (auto& t, auto&) { write (t.staging, "x"); }, 1, 0, {}, none, {}, false, {} },
        { "empty staging folder", [] (auto& t, auto&) { t.staging.createDirectory(); },
          4, 3, "payload", stagingPath, "staging folder exists but lists no content", true, {} },
        { "only a hidden file", [] (auto& t, auto&) { t.stage (".DS_Store", ""); },
          4, 4, "payload", manifestPath, "payload.json is missing", true, {} },
        { "manifest is a folder", [] (auto& t, auto&) { t.staging.getChildFile ("payload.json").createDirectory(); },
          4, 4, "payload", manifestPath, "payload.json is missing", true, {} },
        { "not JSON", [] (auto& t, auto&) { t.stage ("payload.json", "{\"folder_name\": "); },
          4, 4, "payload", manifestPath, "payload.json could not be parsed", true, {} },
        { "an array", [] (auto& t, auto&) { t.stage ("payload.json", "[1, 2]"); },
          4, 4, "payload", manifestPath, "payload.json could not be parsed", true, {} },
        { "nested too deep", [] (auto& t, auto&) { t.stage ("payload.json", "{\"a\":" + juce::String::repeatedString ("[", 40) + juce::String::repeatedString ("]", 40) + "}"); },
          4, 4, "payload", manifestPath, "payload.json could not be parsed", true, {} },
        { "folder name in other case", [] (auto& t, auto&) { t.stage ("payload.json", R"({"folder_name": "orbisk", "payload_version": "1"})"); },
          4, 4, "payload", manifestPath, R"(payload folder_name "orbisk" does not match "Orbisk")", true, {} },
        { "no version", [] (auto& t, auto&) { t.stage ("payload.json", R"({"folder_name": "Orbisk", "payload_version": ""})"); },
          4, 4, "payload", manifestPath, "payload.json carries no payload_version", true, {} },
        { "stamp equals version", [] (auto& t, auto&) { t.writeManifest(); write (t.stampFile(), "  1.2.0 \r\n"); },
          2, 0, {}, none, {}, false, "  1.2.0 \r\n" },
        { "no preset root", [] (auto& t, auto& c) { t.writeManifest(); c.presetRoot = juce::File(); },
          4, 1, "probe", none, "the system did not report a Documents folder", true, {} },
        { "preset root is a file", [] (auto& t, auto&) { t.writeManifest(); write (t.root, "x"); },
          4, 2, "probe", rootPath, "cannot create files in the preset folder", true, {} },
       #if JUCE_LINUX
        // The folder's path fits, the probe's does not (ENAMETOOLONG).
        { "probe cannot be written", [] (auto& t, auto& c)
          {
              t.writeManifest();
              t.longRoot = makeLongPath (t.root, PATH_MAX - 24);
              t.longRoot.createDirectory();
              c.presetRoot = t.longRoot;
          },
          4, 2, "probe", [] (auto& t) { return t.longRoot.getFullPathName(); }, "cannot create files in the preset folder", true, {} },
       #endif
        { "staged entry missing", [] (auto& t, auto&) { t.writeManifest (R"("payload": [{"path": "Presets/Gone.vlx"}])"); },
          4, 3, "copy", [] (auto& t) { return t.staging.getChildFile ("Presets/Gone.vlx").getFullPathName(); },
          "staged payload entry is missing", true, {} },
        { "user guide missing", [] (auto& t, auto&) { t.writeManifest (R"("user_guide": "Guide.pdf")"); },
          4, 3, "copy", [] (auto& t) { return t.staging.getChildFile ("Guide.pdf").getFullPathName(); },
          "staged payload entry is missing", true, {} },
        { "destination folder blocked by a file", [oneFile] (auto& t, auto&) { oneFile (t); write (t.root.getChildFile ("Factory"), "x"); },
          4, 6, "copy", [] (auto& t) { return t.root.getChildFile ("Factory").getFullPathName(); },
          "could not create destination folder", true, {} },
        { "temporary copy blocked", [oneFile] (auto& t, auto&) { oneFile (t); write (t.root.getChildFile ("Factory/Warm.vlx.vl_tmp/x"), "x"); },
          4, 6, "copy", [] (auto& t) { return t.root.getChildFile ("Factory/Warm.vlx").getFullPathName(); },
          "could not copy from " + staging.getChildFile ("Presets/Factory/Warm.vlx").getFullPathName(), true, {} },
        { "destination is a folder with content", [oneFile] (auto& t, auto&) { oneFile (t); write (t.root.getChildFile ("Factory/Warm.vlx/x"), "x"); },
          4, 6, "copy", [] (auto& t) { return t.root.getChildFile ("Factory/Warm.vlx").getFullPathName(); },
          "could not replace destination file", true, {} },
        { "stamp cannot be written", [oneFile] (auto& t, auto&) { oneFile (t); write (t.stampFile().getChildFile ("x"), "x"); },
          4, 7, "stamp", [] (auto& t) { return t.stampFile().getFullPathName(); },
          "sync succeeded but the version stamp could not be written", true, {} },
        { "synced", [oneFile] (auto& t, auto&) { oneFile (t); }, 3, 0, {}, none, {}, true, "1.2.0\r\n" },
        { "numeric version", [] (auto& t, auto&) { t.stage ("payload.json", R"({"folder_name": "Orbisk", "payload_version": 3})"); },
          3, 0, {}, none, {}, true, "3\r\n" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        temp.get().getChildFile ("support").deleteRecursively();
        temp.get().getChildFile ("Music").deleteRecursively();
        tempFolder.deleteRecursively();
        tempFolder.createDirectory();

        FactoryPresetSync context;
        fill (context);
        row.prepare (*this, context);
        const auto outcome = runContext (context);

        EXPECT_EQ (outcome.status, row.status);
        EXPECT_EQ (outcome.code, row.code);
        EXPECT_EQ (outcome.step, row.step);
        EXPECT_EQ (outcome.path, row.path (*this));
        EXPECT_EQ (outcome.detail, row.detail);
        EXPECT_EQ (outcome.logFile.isNotEmpty(), row.logWritten);
        EXPECT_TRUE (root.findChildFiles (juce::File::findFiles, false, ".vl_write_probe*").isEmpty());

        const auto stamp = stampFile();
        EXPECT_EQ (stamp.existsAsFile() ? stamp.loadFileAsString() : juce::String(), row.stamp);

        if (! row.logWritten)
        {
            EXPECT_FALSE (logFile().exists());
            EXPECT_FALSE (fallbackLog().exists());
            continue;
        }

        const auto text = juce::File (outcome.logFile).loadFileAsString();
        const auto firstLine = text.upToFirstOccurrenceOf ("\n", true, false).toStdString();
        auto header = juce::String ("==== Orbisk sync [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}([+-][0-9]{2}:[0-9]{2}|Z) result ")
                    + getSyncStatusWord (row.status);
        if (row.code != 0)
            header << " " << getSyncSupportCode (row.code);
        EXPECT_TRUE (std::regex_match (firstLine, std::regex ((header + "\r\n").toStdString()))) << firstLine;
        EXPECT_TRUE (text.contains (" staging: " + staging.getFullPathName() + "\r\n"));
        EXPECT_EQ (countOccurrences (text, "\n"), countOccurrences (text, "\r\n"));

        if (row.code != 0)
        {
            EXPECT_TRUE (text.contains ("FAILED " + getSyncSupportCode (row.code) + " at " + row.step + ": "
                                        + row.detail + " [" + row.path (*this) + "]"));
            EXPECT_EQ (countOccurrences (text, " probe "), 7);
        }
    }
}

//==============================================================================
TEST_F (FactoryPresetSyncTest, UpToDateRunTouchesNothing)
{
    writeManifest (R"("payload": [{"path": "Presets/A.vlx"}])");
    stage ("Presets/A.vlx", "new");
    write (root.getChildFile ("A.vlx"), "old");
    write (stampFile(), "1.2.0\n");
    const auto before = snapshot (docs.getParentDirectory());

    const auto outcome = run();

    EXPECT_EQ (outcome.status, SyncOutcome::upToDate);
    EXPECT_EQ (outcome.payloadVersion, "1.2.0");
    EXPECT_FALSE (outcome.presetsChanged);
    EXPECT_TRUE (outcome.logFile.isEmpty());
    EXPECT_EQ (snapshot (docs.getParentDirectory()), before);  // no probe, no lock file, no log
}

//==============================================================================
TEST_F (FactoryPresetSyncTest, PayloadPathsLandWhereTheyBelong)
{
    stage ("Presets/Root.vlx", "root");
    stage ("Presets/Bank/Deep/Hidden/.keep", "hidden");
    stage ("Presets/Sub/Bright.vlx", "bright");
    stage ("Presets/Bank2/Dark.vlx", "dark");
    stage ("Docs/Manual.txt", "manual");
    stage ("Guide.pdf", "guide");
    write (root.getChildFile ("Sub/Bright.vlx"), "old bright");
    write (root.getChildFile ("Mine.vlx"), "mine");
    writeManifest (R"("user_guide": "Guide.pdf", "payload": [
        {"path": "Presets"},
        {"path": "Presets\\Bank2\\Dark.vlx"},
        {"path": "Docs/Manual.txt"}])");

    const auto outcome = run();

    ASSERT_EQ (outcome.status, SyncOutcome::synced) << outcome.detail;
    EXPECT_TRUE (outcome.presetsChanged);

    auto actual = snapshot (docs);
    actual.erase ("Presets/sync.log");
    EXPECT_EQ (actual, (Files { { "Presets/Root.vlx", "root" },
                                { "Presets/Bank/Deep/Hidden/.keep", "hidden" },
                                { "Presets/Sub/Bright.vlx", "bright" },
                                { "Presets/Bank2/Dark.vlx", "dark" },
                                { "Presets/Mine.vlx", "mine" },
                                { "Presets/.factory_synced-Orbisk", "1.2.0\r\n" },
                                { "Docs/Manual.txt", "manual" },
                                { "Guide.pdf", "guide" } }));
}

// An entry without "path", or with an empty one, names the staging folder itself: its whole
// content, the manifest included, lands below the documents folder.
TEST_F (FactoryPresetSyncTest, PayloadEntryWithoutPathInstallsTheStagingFolder)
{
    for (const auto* entry : { R"({"policy": "always"})", R"({"path": ""})" })
    {
        SCOPED_TRACE (entry);
        docs.deleteRecursively();
        stage ("Presets/Root.vlx", "root");
        stage ("Docs/Manual.txt", "manual");
        writeManifest (juce::String (R"("payload": [)") + entry + "]");

        const auto outcome = run();

        ASSERT_EQ (outcome.status, SyncOutcome::synced) << outcome.detail;
        EXPECT_TRUE (outcome.presetsChanged);
        EXPECT_EQ (root.getChildFile ("Root.vlx").loadFileAsString(), "root");
        EXPECT_EQ (docs.getChildFile ("Docs/Manual.txt").loadFileAsString(), "manual");
        EXPECT_TRUE (docs.getChildFile ("payload.json").existsAsFile());
    }
}

TEST_F (FactoryPresetSyncTest, IfAbsentKeepsTheUsersFileAndAlwaysReplaces)
{
    stage ("Presets/Kept.vlx", "factory");
    stage ("Presets/Replaced.vlx", "factory");
    write (root.getChildFile ("Kept.vlx"), "user's");
    write (root.getChildFile ("Replaced.vlx"), "old");
    writeManifest (R"("payload": [{"path": "Presets/Kept.vlx", "policy": "if_absent"}])");

    auto outcome = run();
    ASSERT_EQ (outcome.status, SyncOutcome::synced);
    EXPECT_FALSE (outcome.presetsChanged);
    EXPECT_EQ (root.getChildFile ("Kept.vlx").loadFileAsString(), "user's");

    writeManifest (R"("payload": [{"path": "Presets/Replaced.vlx", "policy": "If_Absent"}])", "1.3");
    outcome = run();
    ASSERT_EQ (outcome.status, SyncOutcome::synced);
    EXPECT_TRUE (outcome.presetsChanged);
    EXPECT_EQ (root.getChildFile ("Replaced.vlx").loadFileAsString(), "factory");
    EXPECT_EQ (stampFile().loadFileAsString(), "1.3\r\n");
    EXPECT_TRUE (root.findChildFiles (juce::File::findFiles, true, "*.vl_tmp").isEmpty());
}

//==============================================================================
// A manifest that names anything outside the product's folders, or a whole root for
// removal, is rejected before anything is touched.
TEST_F (FactoryPresetSyncTest, UnsafeManifestPathsAreRejectedWhole)
{
    const std::pair<const char*, const char*> rows[] = {
        { "absolute payload", R"("payload": [{"path": "/etc/passwd"}])" },
        { "home payload", R"("payload": [{"path": "~/x"}])" },
        { "blank payload", R"("payload": [{"path": " "}])" },
        { "dot-dot payload", R"("payload": [{"path": "Presets/../../../outside/x"}])" },
        { "backslash dot-dot", R"("payload": [{"path": "Presets\\..\\..\\x"}])" },
        { "drive letter", R"("payload": [{"path": "C:/x"}])" },
        { "dots and spaces", R"("payload": [{"path": "Presets/.. /x"}])" },
        { "user guide out", R"("user_guide": "../../guide.pdf")" },
        { "delete preset root", R"("delete": ["Presets"])" },
        { "delete preset root slash", R"("delete": ["Presets/"])" },
        { "delete preset root by case", R"("delete": ["presets"])" },
        { "delete empty", R"("delete": [""])" },
        { "delete documents", R"("delete": ["."])" },
        { "cleanup absolute", R"("cleanup": ["/tmp"])" },
        { "cleanup dot-dot", R"("cleanup": ["Presets/../../Orbisk"])" },
        { "item dot-dot", R"("migrate": {"items": ["../Presets"]})" },
        { "item root", R"("migrate": {"items": ["."]})" },
        { "trigger out", R"("migrate": {"trigger": "../../outside/victim.txt"})" },
    };

    stage ("Presets/A.vlx", "a");
    write (root.getChildFile ("Mine.vlx"), "mine");
    write (root.getChildFile ("00 Default Preset"), "legacy");

    for (const auto& [name, members] : rows)
    {
        SCOPED_TRACE (name);
        writeManifest (members);
        const auto before = snapshot (temp.get());

        const auto outcome = run();

        EXPECT_EQ (outcome.status, SyncOutcome::failed);
        EXPECT_EQ (outcome.code, 4);
        EXPECT_EQ (outcome.step, "payload");
        EXPECT_TRUE (outcome.detail.startsWith ("payload.json names an unsafe path \"")) << outcome.detail;
        EXPECT_FALSE (outcome.presetsChanged);

        auto after = snapshot (temp.get());
        after.erase (logFile().getRelativePathFrom (temp.get()));
        auto expected = before;
        expected.erase (logFile().getRelativePathFrom (temp.get()));
        EXPECT_EQ (after, expected);
    }
}

#if ! JUCE_WINDOWS
TEST_F (FactoryPresetSyncTest, LinksLeadingOutAreNeitherWrittenNorDeletedThrough)
{
    root.createDirectory();
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Factory"), true));
    stage ("Presets/Factory/Warm.vlx", "warm");
    const auto before = snapshot (outside);

    writeManifest (R"("delete": ["Presets/Factory/victim.txt"], "cleanup": ["Presets/Factory"])");
    auto outcome = run();
    EXPECT_EQ (outcome.status, SyncOutcome::synced);
    EXPECT_EQ (snapshot (outside), before);
    EXPECT_TRUE (logFile().loadFileAsString().contains ("delete: refused "));
    EXPECT_FALSE (root.getChildFile ("Factory").exists());  // the link itself is ours to remove

    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Factory"), true));
    writeManifest (R"("payload": [{"path": "Presets/Factory/Warm.vlx"}])", "2");
    outcome = run();
    EXPECT_EQ (outcome.code, 6);
    EXPECT_EQ (outcome.detail, "destination lies outside the product's folders");
    EXPECT_EQ (snapshot (outside), before);
}
#endif

//==============================================================================
TEST_F (FactoryPresetSyncTest, DeleteListsRemoveEntriesAndTheirEmptiedParent)
{
    write (root.getChildFile ("Old Bank/Only.vlx"), "x");
    write (root.getChildFile ("Shared/A.vlx"), "a");
    write (root.getChildFile ("Shared/B.vlx"), "b");
    write (root.getChildFile ("Top.vlx"), "top");
    write (docs.getChildFile ("Manual v1.pdf"), "pdf");
    writeManifest (R"("delete": ["Presets/Old Bank/Only.vlx", "Presets/Shared/A.vlx", "Presets/Nothing.vlx", "Presets/Top.vlx"],
                      "cleanup": ["Manual v1.pdf"])");

    const auto outcome = run();

    ASSERT_EQ (outcome.status, SyncOutcome::synced);
    EXPECT_TRUE (outcome.presetsChanged);
    EXPECT_FALSE (root.getChildFile ("Old Bank").exists());     // emptied parent goes
    EXPECT_TRUE (root.getChildFile ("Shared/B.vlx").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("Top.vlx").exists());
    EXPECT_TRUE (root.isDirectory());                           // a root is never removed
    EXPECT_TRUE (docs.isDirectory());
    EXPECT_FALSE (docs.getChildFile ("Manual v1.pdf").exists());

    const auto text = logFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("delete: removed " + root.getChildFile ("Shared/A.vlx").getFullPathName()));
    EXPECT_TRUE (text.contains ("cleanup: removed " + docs.getChildFile ("Manual v1.pdf").getFullPathName()));
    EXPECT_FALSE (text.contains ("Nothing.vlx"));
}

//==============================================================================
TEST_F (FactoryPresetSyncTest, MigrationBacksUpEverythingAndKeepsTheUsersPresets)
{
    const Files legacy = {
        { "00 Default Preset", "trigger" },
        { "Mine.qvor", "mine" },
        { "LOUD.QVOR", "loud" },
        { ".hidden.qvor", "hidden" },
        { "Notes.txt", "notes" },
        { "Factory/Deep.qvor", "deep" },
        { "Factory/Sub/Deeper.qvor", "deeper" },
        { "Remove.qvor", "listed" },
        { ".cache", "{}" },
        { ".favorites", "[]" },
        { ".default/Default.vlx", "default" },
    };
    for (const auto& [path, text] : legacy)
        write (root.getChildFile (path), text);

    // An earlier backup must survive untouched.
    write (docs.getChildFile ("Old Presets/Earlier.qvor"), "earlier");

    stage ("Presets/Factory/New.vlx", "new");
    writeManifest (R"("migrate": {"items": ["Remove.qvor", "Factory"]}, "payload": [{"path": "Presets"}])");

    const auto outcome = run();

    ASSERT_EQ (outcome.status, SyncOutcome::synced) << outcome.detail;
    EXPECT_TRUE (outcome.presetsChanged);

    EXPECT_EQ (snapshot (docs.getChildFile ("Old Presets")), (Files { { "Earlier.qvor", "earlier" } }));
    EXPECT_EQ (snapshot (docs.getChildFile ("Old Presets 2")), legacy);

    auto now = snapshot (root);
    now.erase ("sync.log");
    EXPECT_EQ (now, (Files { { "User/Mine.qvor", "mine" },
                             { "User/LOUD.QVOR", "loud" },
                             { "User/.hidden.qvor", "hidden" },
                             { "Factory/New.vlx", "new" },
                             { ".factory_synced-Orbisk", "1.2.0\r\n" } }));

    EXPECT_FALSE (docs.getChildFile ("Presets.migrating").exists());
    EXPECT_EQ (docs.findChildFiles (juce::File::findDirectories, false, "Presets.replaced*").size(), 0);
    EXPECT_TRUE (logFile().loadFileAsString().contains ("legacy layout detected (trigger \"00 Default Preset\"); migrating"));
    EXPECT_TRUE (logFile().loadFileAsString().contains ("legacy layout migrated; backup in "
                                                       + docs.getChildFile ("Old Presets 2").getFullPathName()));
}

TEST_F (FactoryPresetSyncTest, MigrationWithoutTriggerChangesNothing)
{
    write (root.getChildFile ("Mine.qvor"), "mine");
    writeManifest (R"("migrate": {"trigger": "Legacy Marker", "user_glob": "Mine.qvor"})");

    const auto outcome = run();

    EXPECT_EQ (outcome.status, SyncOutcome::synced);
    EXPECT_FALSE (outcome.presetsChanged);
    EXPECT_TRUE (root.getChildFile ("Mine.qvor").existsAsFile());
    EXPECT_FALSE (docs.getChildFile ("Old Presets").exists());
}

#if JUCE_LINUX
// A file whose path fits below the preset root but not below "Old Presets" (four
// characters longer) makes the backup fail for real, with ENAMETOOLONG.
TEST_F (FactoryPresetSyncTest, FailedBackupKeepsPresetsWithholdsStampAndFirstFailureWins)
{
    const int target = PATH_MAX - 3;  // below the limit here, at or above it in the backup
    const auto deep = makeLongPath (root, target);
    ASSERT_EQ (deep.getFullPathName().length(), target);
    ASSERT_TRUE (deep.getParentDirectory().createDirectory().wasOk());
    {
        juce::FileOutputStream stream (deep);
        ASSERT_TRUE (stream.openedOk());
        stream.writeText ("long", false, false, nullptr);
    }
    write (root.getChildFile ("00 Default Preset"), "trigger");
    write (root.getChildFile ("Mine.qvor"), "mine");
    const auto before = snapshot (root);

    stage ("Presets/Factory/New.vlx", "new");
    writeManifest (R"("migrate": {}, "payload": [{"path": "Presets/Factory/New.vlx"}, {"path": "Presets/Missing.vlx"}])");

    auto outcome = run();

    EXPECT_EQ (outcome.status, SyncOutcome::failed);
    EXPECT_EQ (outcome.code, 5);
    EXPECT_EQ (outcome.step, "migrate");
    EXPECT_EQ (outcome.path, docs.getChildFile ("Old Presets").getFullPathName());
    EXPECT_EQ (outcome.detail, "backup before migration failed; presets left untouched");
    EXPECT_TRUE (outcome.systemError.startsWith (juce::String (ENAMETOOLONG) + " ")) << outcome.systemError;
    EXPECT_TRUE (outcome.presetsChanged);  // the payload was still installed

    auto after = snapshot (root);
    after.erase ("sync.log");
    after.erase ("Factory/New.vlx");
    EXPECT_EQ (after, before);
    EXPECT_EQ (root.getChildFile ("Factory/New.vlx").loadFileAsString(), "new");
    EXPECT_FALSE (stampFile().exists());
    EXPECT_FALSE (docs.getChildFile ("Old Presets").exists());  // no partial backup stays

    const auto text = logFile().loadFileAsString();
    EXPECT_EQ (countOccurrences (text, "FAILED "), 1);
    EXPECT_TRUE (text.contains ("result failed VL-SYNC-05"));

    // The next start migrates and installs again.
    deep.deleteFile();
    stage ("Presets/Missing.vlx", "found");
    outcome = run();
    EXPECT_EQ (outcome.status, SyncOutcome::synced) << outcome.detail;
    EXPECT_EQ (docs.getChildFile ("Old Presets/Mine.qvor").loadFileAsString(), "mine");
    EXPECT_EQ (root.getChildFile ("User/Mine.qvor").loadFileAsString(), "mine");
}
#endif

TEST_F (FactoryPresetSyncTest, FirstFailureWinsInTheOutcomeAndTheLog)
{
    FactoryPresetSync context;
    fill (context);

    errno = 0;
    context.fail (3, "copy", "/a", "first");
    errno = EACCES;
    context.fail (6, "copy", "/b", "second");

    EXPECT_EQ (context.outcome.code, 3);
    EXPECT_EQ (context.outcome.path, "/a");
    EXPECT_EQ (context.outcome.detail, "first");
    EXPECT_TRUE (context.outcome.systemError.isEmpty());
    EXPECT_EQ (context.logLines.size(), 8);  // FAILED line and seven probe lines
    EXPECT_EQ (countOccurrences (context.logLines.joinIntoString ("\n"), "FAILED "), 1);
}

//==============================================================================
TEST_F (FactoryPresetSyncTest, StopRequestEndsAFolderEntryWithoutStamp)
{
    stage ("Presets/Bank/A.vlx", "a");
    stage ("Presets/Bank/B.vlx", "b");
    stage ("Presets/Single.vlx", "single");
    write (root.getChildFile ("00 Default Preset"), "trigger");
    writeManifest (R"("migrate": {}, "payload": [{"path": "Presets/Single.vlx"}, {"path": "Presets/Bank"}])");

    auto outcome = run (true);
    EXPECT_EQ (outcome.status, SyncOutcome::idle);
    EXPECT_EQ (outcome.code, 0);
    EXPECT_EQ (root.getChildFile ("Single.vlx").loadFileAsString(), "single");  // single files are not interrupted
    EXPECT_FALSE (root.getChildFile ("Bank").exists());
    EXPECT_FALSE (docs.getChildFile ("Old Presets").exists());  // no migration after a stop
    EXPECT_FALSE (stampFile().exists());
    EXPECT_TRUE (logFile().loadFileAsString().contains ("result idle\r\n"));

    // Stopped in the middle of the walk.
    root.getChildFile ("00 Default Preset").deleteFile();
    writeManifest (R"("payload": [{"path": "Presets/Bank"}])");
    HookedSync context;
    fill (context);
    std::atomic<bool> stop { false };
    int placed = 0;
    context.beforeReplace = [&] (const juce::File&) { if (++placed == 1) stop = true; };
    SyncOutcome result;
    FactoryPresetSync::run (result, context, stop);
    EXPECT_EQ (result.status, SyncOutcome::idle);
    EXPECT_EQ (placed, 1);
    EXPECT_EQ (root.getChildFile ("Bank").getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_FALSE (stampFile().exists());
}

TEST_F (FactoryPresetSyncTest, ExceptionIsReportedReleasesTheLockAndIsLogged)
{
    stage ("Presets/A.vlx", "a");
    writeManifest (R"("payload": [{"path": "Presets/A.vlx"}])");

    HookedSync context;
    fill (context);
    context.beforeReplace = [] (const juce::File&) { throw std::runtime_error ("disk vanished"); };
    const auto outcome = runContext (context);

    EXPECT_EQ (outcome.status, SyncOutcome::failed);
    EXPECT_EQ (outcome.code, 6);
    EXPECT_EQ (outcome.step, "unexpected");
    EXPECT_EQ (outcome.path, staging.getFullPathName());
    EXPECT_EQ (outcome.detail, "unhandled exception during sync");
    EXPECT_TRUE (logFile().loadFileAsString().contains ("FAILED VL-SYNC-06 at unexpected"));

    FactorySyncLock lock (context.getLockFile());
    EXPECT_EQ (lock.enter (0), FactorySyncLock::Result::acquired);
}

//==============================================================================
TEST_F (FactoryPresetSyncTest, LogIsAppendedAndRestartedPastTheCap)
{
    writeManifest (R"("payload": [{"path": "Presets/Missing.vlx"}])");
    root.createDirectory();

    for (const juce::int64 size : { juce::int64 (131072), juce::int64 (131073) })
    {
        SCOPED_TRACE (size);
        const juce::String filler = juce::String::repeatedString ("x", static_cast<int> (size));
        write (logFile(), filler);

        const auto outcome = run();
        ASSERT_EQ (outcome.logFile, logFile().getFullPathName());

        const auto text = logFile().loadFileAsString();
        const bool restarted = size > 131072;
        EXPECT_EQ (text.startsWith (filler), ! restarted);
        EXPECT_EQ (text.fromFirstOccurrenceOf (filler, false, false).startsWith ("==== Orbisk sync "), ! restarted);
        EXPECT_EQ (text.startsWith ("==== Orbisk sync "), restarted);
        EXPECT_EQ (countOccurrences (text, "==== "), 1);
    }
}

#if ! JUCE_WINDOWS
TEST_F (FactoryPresetSyncTest, LogNeverFollowsAPlantedLink)
{
    writeManifest (R"("payload": [{"path": "Presets/Missing.vlx"}])");
    root.createDirectory();
    const auto victim = outside.getChildFile ("victim.txt");
    ASSERT_TRUE (victim.createSymbolicLink (logFile(), true));

    // A link at "sync.log" sends the log to this user's private temporary folder.
    auto outcome = run();
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    ASSERT_EQ (outcome.logFile, fallbackLog().getFullPathName());
    EXPECT_TRUE (fallbackLog().loadFileAsString().contains ("FAILED VL-SYNC-03"));

    struct stat info {};
    ASSERT_EQ (::lstat (fallbackLog().getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // A link planted at the fallback name is not followed either.
    fallbackLog().deleteFile();
    ASSERT_TRUE (victim.createSymbolicLink (fallbackLog(), true));
    outcome = run();
    EXPECT_EQ (victim.loadFileAsString(), "keep me");

    // A private folder that is open to others is not used.
    fallbackLog().deleteFile();
    ::chmod (fallbackLog().getParentDirectory().getFullPathName().toRawUTF8(), 0777);
    outcome = run();
    EXPECT_FALSE (fallbackLog().exists());
}
#endif

TEST_F (FactoryPresetSyncTest, UnusablePresetRootLogsToTheTemporaryFolder)
{
    write (root, "a file where the preset folder should be");
    writeManifest();

    const auto outcome = run();

    EXPECT_EQ (outcome.code, 2);
    EXPECT_EQ (outcome.logFile, fallbackLog().getFullPathName());
    EXPECT_TRUE (fallbackLog().isAChildOf (tempFolder));
    EXPECT_TRUE (fallbackLog().loadFileAsString().contains ("FAILED VL-SYNC-02 at probe"));
}

//==============================================================================
// Installation lock: two runs in one process, and other processes.

TEST_F (FactoryPresetSyncTest, TwoRunsInOneProcessAreSerialised)
{
    for (int i = 0; i < 6; ++i)
        stage ("Presets/Bank/P" + juce::String (i) + ".vlx", "p" + juce::String (i));
    writeManifest (R"("payload": [{"path": "Presets/Bank"}])");

    std::atomic<int> inside { 0 }, mostInside { 0 };
    SyncOutcome outcomes[2];

    auto worker = [&] (SyncOutcome& result)
    {
        HookedSync context;
        fill (context);
        context.lockTimeoutMs = 20000;
        context.beforeReplace = [&] (const juce::File&)
        {
            const auto now = ++inside;
            mostInside = juce::jmax (mostInside.load(), now);
            juce::Thread::sleep (20);
            --inside;
        };
        std::atomic<bool> stop { false };
        FactoryPresetSync::run (result, context, stop);
    };

    std::thread first (worker, std::ref (outcomes[0]));
    std::thread second (worker, std::ref (outcomes[1]));
    first.join();
    second.join();

    EXPECT_EQ (mostInside.load(), 1);
    const int synced = (outcomes[0].status == SyncOutcome::synced) + (outcomes[1].status == SyncOutcome::synced);
    const int upToDate = (outcomes[0].status == SyncOutcome::upToDate) + (outcomes[1].status == SyncOutcome::upToDate);
    EXPECT_EQ (synced, 1);
    EXPECT_EQ (upToDate, 1) << outcomes[0].status << " " << outcomes[0].detail << " / " << outcomes[1].status << " " << outcomes[1].detail;
    EXPECT_EQ (root.getChildFile ("Bank").getNumberOfChildFiles (juce::File::findFiles), 6);
}

#if ! JUCE_WINDOWS
namespace
{
// The helper process is this test binary running one disabled test; it takes its orders
// from the environment, which the child inherits.
constexpr const char* childLockVariable = "ORBISK_SYNC_CHILD_LOCK";
constexpr const char* childReadyVariable = "ORBISK_SYNC_CHILD_READY";
constexpr const char* childHoldVariable = "ORBISK_SYNC_CHILD_HOLD_MS";
constexpr const char* childStampVariable = "ORBISK_SYNC_CHILD_STAMP";

class LockHolder
{
public:
    LockHolder (const juce::File& lockFile, const juce::File& ready, int holdMs, const juce::File& stamp = {})
        : readyFile (ready)
    {
        ::setenv (childLockVariable, lockFile.getFullPathName().toRawUTF8(), 1);
        ::setenv (childReadyVariable, ready.getFullPathName().toRawUTF8(), 1);
        ::setenv (childHoldVariable, juce::String (holdMs).toRawUTF8(), 1);
        ::setenv (childStampVariable, stamp.getFullPathName().toRawUTF8(), 1);

        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        started = child.start (juce::StringArray { self, "--gtest_also_run_disabled_tests",
                                                   "--gtest_filter=FactorySyncLockChild.DISABLED_HoldLock" }, 0);

        for (const auto* name : { childLockVariable, childReadyVariable, childHoldVariable, childStampVariable })
            ::unsetenv (name);
    }

    ~LockHolder()
    {
        if (child.isRunning())
            child.kill();
    }

    bool waitUntilHeld()
    {
        for (int i = 0; started && i < 1000 && ! readyFile.exists(); ++i)
            juce::Thread::sleep (10);
        return readyFile.exists();
    }

    juce::ChildProcess child;

private:
    juce::File readyFile;
    bool started = false;
};
} // namespace

TEST (FactorySyncLockChild, DISABLED_HoldLock)
{
    const auto lockPath = juce::SystemStats::getEnvironmentVariable (childLockVariable, {});
    if (lockPath.isEmpty())
        GTEST_SKIP() << "runs only as the helper process of the lock tests";

    FactorySyncLock lock { juce::File (lockPath) };
    ASSERT_EQ (lock.enter (10000), FactorySyncLock::Result::acquired);
    juce::File (juce::SystemStats::getEnvironmentVariable (childReadyVariable, {})).create();

    const auto holdMs = juce::SystemStats::getEnvironmentVariable (childHoldVariable, "0").getIntValue();
    juce::Thread::sleep (juce::jlimit (0, 60000, holdMs));

    const auto stamp = juce::SystemStats::getEnvironmentVariable (childStampVariable, {});
    if (stamp.isNotEmpty())
        juce::File (stamp).replaceWithText ("1.2.0\n");
}

TEST_F (FactoryPresetSyncTest, AnotherProcessHoldingTheLockMakesTheRunSkipThenReleasesOnExit)
{
    stage ("Presets/A.vlx", "a");
    writeManifest (R"("payload": [{"path": "Presets/A.vlx"}])");
    root.createDirectory();

    FactoryPresetSync probe;
    fill (probe);
    LockHolder holder (probe.getLockFile(), temp.get().getChildFile ("ready"), 60000);
    ASSERT_TRUE (holder.waitUntilHeld());

    FactoryPresetSync context;
    fill (context);
    context.lockTimeoutMs = 300;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto outcome = runContext (context);
    const auto waited = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_EQ (outcome.status, SyncOutcome::skipped);
    EXPECT_EQ (outcome.code, 0);
    EXPECT_GE (waited, 290.0);
    EXPECT_LT (waited, 5000.0);
    EXPECT_FALSE (root.getChildFile ("A.vlx").exists());
    const auto text = logFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("result skipped\r\n"));
    EXPECT_TRUE (text.contains ("lock timeout; skipping sync this session"));

    // A holder that dies releases the lock: the next run installs.
    holder.child.kill();
    holder.child.waitForProcessToFinish (5000);
    outcome = run();
    EXPECT_EQ (outcome.status, SyncOutcome::synced);
    EXPECT_EQ (root.getChildFile ("A.vlx").loadFileAsString(), "a");
}

// A plug-in that closes while its installation waits for another instance's lock ends
// the run at once, as stopped (idle) rather than skipped, and installs nothing.
TEST_F (FactoryPresetSyncTest, StopDuringTheLockWaitEndsIdle)
{
    stage ("Presets/A.vlx", "a");
    writeManifest (R"("payload": [{"path": "Presets/A.vlx"}])");
    root.createDirectory();

    FactoryPresetSync context;
    fill (context);
    context.lockTimeoutMs = 20000;
    FactorySyncLock held (context.getLockFile());
    context.getLockFile().getParentDirectory().createDirectory();
    ASSERT_EQ (held.enter (0), FactorySyncLock::Result::acquired);

    std::atomic<bool> stop { false };
    SyncOutcome outcome;
    std::thread installer ([&] { FactoryPresetSync::run (outcome, context, stop); });
    juce::Thread::sleep (200);
    const auto stoppedAt = juce::Time::getMillisecondCounterHiRes();
    stop = true;
    installer.join();

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - stoppedAt, 5000.0);
    EXPECT_EQ (outcome.status, SyncOutcome::idle);
    EXPECT_EQ (outcome.code, 0);
    EXPECT_FALSE (root.getChildFile ("A.vlx").exists());
    EXPECT_FALSE (context.getStampFile().exists());
    EXPECT_TRUE (logFile().loadFileAsString().contains ("result idle\r\n"));
}

TEST_F (FactoryPresetSyncTest, WaiterInAnotherProcessFindsTheInstallationDone)
{
    stage ("Presets/A.vlx", "a");
    writeManifest (R"("payload": [{"path": "Presets/A.vlx"}])");
    root.createDirectory();

    FactoryPresetSync probe;
    fill (probe);
    LockHolder holder (probe.getLockFile(), temp.get().getChildFile ("ready"), 500, stampFile());
    ASSERT_TRUE (holder.waitUntilHeld());

    const auto outcome = run();

    EXPECT_EQ (outcome.status, SyncOutcome::upToDate);
    EXPECT_FALSE (outcome.presetsChanged);
    EXPECT_FALSE (root.getChildFile ("A.vlx").exists());
    EXPECT_TRUE (holder.child.waitForProcessToFinish (10000));
    EXPECT_EQ (holder.child.getExitCode(), 0u);
}

TEST_F (FactoryPresetSyncTest, LinkAtTheLockNameIsRefused)
{
    writeManifest();
    root.createDirectory();

    FactoryPresetSync context;
    fill (context);
    ASSERT_TRUE (outside.getChildFile ("victim.txt").createSymbolicLink (context.getLockFile(), true));

    const auto outcome = runContext (context);

    EXPECT_EQ (outcome.status, SyncOutcome::skipped);
    EXPECT_FALSE (stampFile().exists());
    EXPECT_TRUE (logFile().loadFileAsString().contains ("skipping sync this session"));
    EXPECT_EQ (outside.getChildFile ("victim.txt").loadFileAsString(), "keep me");
}
#endif
