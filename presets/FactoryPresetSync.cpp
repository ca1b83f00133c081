#include "presets/FactoryPresetSync.h"

#include "presets/FactorySyncLock.h"
#include "state/JsonHelpers.h"
#include "state/VelnorPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
constexpr juce::int64 maxLogBytes = 131072;
constexpr juce::int64 maxStampBytes = 65536;
constexpr int systemMessageBytes = 127;

const char* const manifestFileName = "payload.json";
const char* const probeFileName = ".vl_write_probe";
const char* const logFileName = "sync.log";
const char* const temporarySuffix = ".vl_tmp";

// The manifest comes from outside: a generous cap for a list of paths, and shallow nesting.
const JsonLimits manifestLimits { 1024 * 1024, 16 };

int countEntries (const juce::File& folder)
{
    return folder.isDirectory() ? folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") : 0;
}

juce::String getText (const juce::var& object, const char* key, const juce::String& fallback = {})
{
    const auto value = object.getProperty (key, {});
    return value.isVoid() ? fallback : value.toString();
}

const juce::Array<juce::var>* getArray (const juce::var& object, const char* key)
{
    return object.getProperty (key, {}).getArray();
}

// A path from the manifest may only name something below its base: not empty, not absolute
// (also not "~", a drive or a network share), and no component made only of dots and spaces
// besides "." (Windows strips trailing dots and spaces, so "... " can mean "..").
bool isSafeRelativePath (const juce::String& text)
{
    const auto path = text.replaceCharacter ('\\', '/');

    if (path.trim().isEmpty() || path.startsWithChar ('/') || path.startsWithChar ('~'))
        return false;

    if (path.length() >= 2 && path[1] == ':')
        return false;

    for (const auto& component : juce::StringArray::fromTokens (path, "/", {}))
        if (component.isNotEmpty() && component != "." && component.removeCharacters (". ").isEmpty())
            return false;

    return true;
}

juce::String getSystemErrorText (int error)
{
    if (error == 0)
        return {};

    const auto message = std::generic_category().message (error);
    const auto length = juce::jmin (message.size(), static_cast<size_t> (systemMessageBytes));
    return juce::String (error) + " " + juce::String::fromUTF8 (message.data(), static_cast<int> (length));
}

// The path with every link resolved; empty when it cannot be resolved.
juce::String getRealPath (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return {};

   #if JUCE_WINDOWS
    return file.exists() ? file.getFullPathName() : juce::String();
   #else
    char buffer[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) == nullptr)
        return {};
    return juce::String::fromUTF8 (buffer);
   #endif
}

bool isSameOrBelow (const juce::String& path, const juce::String& base)
{
    if (path.isEmpty() || base.isEmpty())
        return false;

    const auto separator = juce::File::getSeparatorString();
    return path == base || path.startsWith (base.endsWith (separator) ? base : base + separator);
}

bool isSameOrAbove (const juce::File& candidate, const juce::File& folder)
{
    const auto path = candidate.getFullPathName().toLowerCase();
    const auto below = folder.getFullPathName().toLowerCase();
    return path.isNotEmpty() && below.isNotEmpty() && isSameOrBelow (below, path);
}

bool matchesGlob (const juce::String& name, const juce::String& glob)
{
    if (glob.startsWithChar ('*'))
        return name.endsWithIgnoreCase (glob.substring (1));

    return name.equalsIgnoreCase (glob);
}

// Creates folder with its parents. Another instance may create any of them at the same
// moment, which is no failure, so each level is tested again after its own attempt.
bool ensureFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    const auto parent = folder.getParentDirectory();
    if (parent == folder || ! ensureFolder (parent))
        return false;

    return folder.createDirectory().wasOk() || folder.isDirectory();
}

// The file itself when nothing is there (not even a dangling link), else the first free
// "<name> 2", "<name> 3"...
juce::File getUnusedSibling (const juce::File& file)
{
    auto isFree = [] (const juce::File& f) { return ! f.exists() && ! f.isSymbolicLink(); };

    auto candidate = file;
    for (int n = 2; ! isFree (candidate); ++n)
        candidate = file.getSiblingFile (file.getFileName() + " " + juce::String (n));

    return candidate;
}

// JUCE's copy reports success before its buffered stream is flushed, so the copy is compared.
bool copyFileVerified (const juce::File& source, const juce::File& target)
{
    return source.copyFileTo (target) && source.hasIdenticalContentTo (target);
}

#if ! JUCE_WINDOWS
// A folder that only this user can enter; refused when it is a link or someone else's.
bool ensurePrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;

    struct stat info {};
    return ::lstat (path.toRawUTF8(), &info) == 0
        && S_ISDIR (info.st_mode)
        && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}
#endif

// Appends bytes to a log file without following a link at its name, restarting it when it
// has grown past the cap.
bool appendToLogFile (const juce::File& file, const std::string& bytes, bool privateFile)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (privateFile);
    if (file.getSize() > maxLogBytes)
        file.deleteFile();

    juce::FileOutputStream stream (file, 16384);
    if (! stream.openedOk())
        return false;

    stream.write (bytes.data(), bytes.size());
    stream.flush();
    return ! stream.getStatus().failed();
   #else
    const int handle = ::open (file.getFullPathName().toRawUTF8(),
                               O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                               privateFile ? 0600 : 0644);
    if (handle < 0)
        return false;

    struct stat info {};
    bool ok = ::fstat (handle, &info) == 0
           && S_ISREG (info.st_mode)
           && (! privateFile || info.st_uid == ::geteuid());

    if (ok && info.st_size > maxLogBytes)
        ok = ::ftruncate (handle, 0) == 0;

    for (size_t written = 0; ok && written < bytes.size();)
    {
        const auto n = ::write (handle, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;

        ok = n > 0;
        if (ok)
            written += static_cast<size_t> (n);
    }

    ::close (handle);
    return ok;
   #endif
}

juce::String getPrivateFolderName()
{
   #if JUCE_WINDOWS
    return "VelnorAudio";
   #else
    return "VelnorAudio-" + juce::String (static_cast<juce::int64> (::geteuid()));
   #endif
}
} // namespace

//==============================================================================
void FactoryPresetSync::run (SyncOutcome& result, FactoryPresetSync& context, const std::atomic<bool>& stopRequest)
{
    context.outcome = {};
    context.logLines.clear();

    try
    {
        context.perform (stopRequest);
    }
    catch (...)
    {
        try
        {
            errno = 0;
            context.fail (6, "unexpected", context.stagingFolder.getFullPathName(), "unhandled exception during sync");
        }
        catch (...) {}
    }

    const auto& o = context.outcome;
    if (! (o.status == SyncOutcome::upToDate || (o.status == SyncOutcome::skipped && context.logLines.isEmpty())))
    {
        try
        {
            context.writeLog();
        }
        catch (...) {}
    }

    result = context.outcome;
}

juce::File FactoryPresetSync::getDefaultStagingFolder (const juce::String& productName)
{
    return VelnorPaths::getSupportFolder()
        .getChildFile ("Application Support")
        .getChildFile ("Velnor Audio")
        .getChildFile (productName);
}

void FactoryPresetSync::perform (const std::atomic<bool>& stopRequest)
{
    const auto stagingPath = stagingFolder.getFullPathName();
    if (stagingPath.isEmpty() || ! stagingFolder.isDirectory())
    {
        outcome.status = SyncOutcome::skipped;
        return;
    }

    log ("staging: " + stagingPath);
    log ("preset root: " + presetRoot.getFullPathName());
    log ("docs folder: " + documentsFolder.getFullPathName());

    if (! acceptManifest (stagingFolder.getChildFile (manifestFileName)))
        return;

    if (readStamp() == payloadVersion)
    {
        outcome.status = SyncOutcome::upToDate;
        return;
    }

    for (const auto* folder : { &presetRoot, &documentsFolder })
    {
        if (! juce::File::isAbsolutePath (folder->getFullPathName()))
        {
            errno = 0;
            fail (1, "probe", folder->getFullPathName(), "the system did not report a Documents folder");
            return;
        }
    }

    errno = 0;
    if (! ensureFolder (presetRoot))
    {
        fail (2, "probe", presetRoot.getFullPathName(), "cannot create files in the preset folder");
        return;
    }

    // Its own name per run: instances that start together probe at the same moment, and
    // one's delete would otherwise break the other's write.
    const auto probe = presetRoot.getChildFile (probeFileName + juce::String ("-")
                                                + juce::String::toHexString (juce::Random().nextInt64()));
    errno = 0;
    const bool probeWritten = probe.replaceWithText ("probe", false, false, "\r\n");
    const auto probeError = errno;
    probe.deleteFile();

    if (! probeWritten)
    {
        errno = probeError;
        fail (2, "probe", presetRoot.getFullPathName(), "cannot create files in the preset folder");
        return;
    }

    FactorySyncLock lock (getLockFile());
    ensureFolder (getLockFile().getParentDirectory());
    const auto lockResult = lock.enter (lockTimeoutMs, &stopRequest);

    if (lockResult == FactorySyncLock::Result::stopped)
    {
        // The plug-in is closing: nothing was concluded, so the next start tries again.
        log ("stopped while waiting for the lock");
        outcome.status = SyncOutcome::idle;
        return;
    }

    if (lockResult != FactorySyncLock::Result::acquired)
    {
        // Installing without the lock could interleave with another instance's installation.
        log (lockResult == FactorySyncLock::Result::timedOut
                 ? juce::String ("lock timeout; skipping sync this session")
                 : "lock unavailable (" + lock.getError() + "); skipping sync this session");
        outcome.status = SyncOutcome::skipped;
        return;
    }

    runLocked (stopRequest);
}

bool FactoryPresetSync::acceptManifest (const juce::File& manifestFile)
{
    const auto manifestPath = manifestFile.getFullPathName();

    if (! manifestFile.existsAsFile())
    {
        errno = 0;
        if (countEntries (stagingFolder) == 0)
            fail (3, "payload", stagingFolder.getFullPathName(), "staging folder exists but lists no content");
        else
            fail (4, "payload", manifestPath, "payload.json is missing");
        return false;
    }

    errno = 0;
    const auto manifest = readJsonFileWithinLimits (manifestFile, manifestLimits);
    if (! manifest.isObject() || manifest.isArray())
    {
        fail (4, "payload", manifestPath, "payload.json could not be parsed");
        return false;
    }

    errno = 0;
    const auto folderName = getText (manifest, "folder_name");
    if (folderName != productName)
    {
        fail (4, "payload", manifestPath,
              "payload folder_name " + folderName.quoted() + " does not match " + productName.quoted());
        return false;
    }

    payloadVersion = getText (manifest, "payload_version");
    if (payloadVersion.isEmpty())
    {
        fail (4, "payload", manifestPath, "payload.json carries no payload_version");
        return false;
    }

    payload = manifest;
    juce::String unsafe;
    const bool hasUnsafeEntry = findUnsafeEntry (unsafe);

    if (hasUnsafeEntry)
    {
        payload = juce::var();
        fail (4, "payload", manifestPath, "payload.json names an unsafe path " + unsafe.quoted());
        return false;
    }

    log ("payload version: " + payloadVersion);
    outcome.payloadVersion = payloadVersion;
    return true;
}

// Every path of the manifest is checked before anything is touched, so a manifest that
// tries to leave the product's folders changes nothing at all.
bool FactoryPresetSync::findUnsafeEntry (juce::String& unsafe) const
{
    auto refuse = [&unsafe] (const juce::String& text)
    {
        unsafe = text;
        return true;
    };

    // An entry without a path names the staging folder itself, installed into the
    // documents folder: it stays inside the product's folders.
    if (const auto* entries = getArray (payload, "payload"))
        for (const auto& entry : *entries)
            if (const auto path = getText (entry, "path"); path.isNotEmpty() && ! isSafeRelativePath (path))
                return refuse (path);

    const auto guide = getText (payload, "user_guide");
    if (guide.isNotEmpty() && ! isSafeRelativePath (guide))
        return refuse (guide);

    for (const auto* key : { "delete", "cleanup" })
        if (const auto* entries = getArray (payload, key))
            for (const auto& entry : *entries)
            {
                const auto text = entry.toString();
                if (! isSafeRelativePath (text) || ! isBelowRootsByName (resolveDestination (text)))
                    return refuse (text);
            }

    const auto migrate = payload.getProperty ("migrate", {});
    if (migrate.isObject())
    {
        if (migrate.hasProperty ("trigger") && ! isSafeRelativePath (getText (migrate, "trigger")))
            return refuse (getText (migrate, "trigger"));

        if (const auto* items = getArray (migrate, "items"))
            for (const auto& item : *items)
            {
                const auto text = item.toString();
                if (! isSafeRelativePath (text) || ! isBelowRootsByName (presetRoot.getChildFile (text)))
                    return refuse (text);
            }
    }

    return false;
}

void FactoryPresetSync::runLocked (const std::atomic<bool>& stopRequest)
{
    // Another instance may have finished the installation while this one waited.
    if (readStamp() == payloadVersion)
    {
        outcome.status = SyncOutcome::upToDate;
        return;
    }

    const bool migrationOk = migrateLegacyLayout (stopRequest);
    applyDeleteLists();

    if (! installPayload (stopRequest))
        return;

    if (outcome.presetsChanged)
        presetRoot.getChildFile (".cache").deleteFile();

    if (stopRequest.load() || ! migrationOk)
        return;

    errno = 0;
    if (writeStamp())
        outcome.status = SyncOutcome::synced;
    else
        fail (7, "stamp", getStampFile().getFullPathName(), "sync succeeded but the version stamp could not be written");
}

//==============================================================================
void FactoryPresetSync::fail (int code, const juce::String& step, const juce::String& path, const juce::String& detail)
{
    const auto error = errno;

    if (outcome.status == SyncOutcome::failed)
        return;

    outcome.status = SyncOutcome::failed;
    outcome.code = code;
    outcome.step = step;
    outcome.path = path;
    outcome.detail = detail;
    outcome.systemError = getSystemErrorText (error);

    auto line = "FAILED " + getSyncSupportCode (code) + " at " + step + ": " + detail + " [" + path + "]";
    if (outcome.systemError.isNotEmpty())
        line << " os: " << outcome.systemError;
    log (line);

    const auto rootPath = presetRoot.getFullPathName();
    auto yesNo = [] (bool b) { return juce::String (b ? "yes" : "no"); };

    log ("probe docs path: " + (rootPath.isEmpty() ? juce::String ("(empty)") : rootPath));
    log ("probe docs is UNC: " + yesNo (rootPath.startsWith ("\\\\")));
    log ("probe docs mentions OneDrive: " + yesNo (rootPath.containsIgnoreCase ("OneDrive")));
    log ("probe docs exists: " + yesNo (rootPath.isNotEmpty() && presetRoot.exists()));
    log ("probe staging exists: " + yesNo (stagingFolder.exists()));
    log ("probe staging readable: " + yesNo (countEntries (stagingFolder) > 0));
    log ("probe payload version: " + payloadVersion);
}

void FactoryPresetSync::log (const juce::String& text)
{
    logLines.add (juce::Time::getCurrentTime().toISO8601 (true) + " " + text);
}

juce::File FactoryPresetSync::getStampFile() const
{
    if (presetRoot.getFullPathName().isEmpty())
        return {};

    return presetRoot.getChildFile (".factory_synced-" + productName);
}

juce::String FactoryPresetSync::readStamp() const
{
    const auto stamp = getStampFile();
    if (stamp.getFullPathName().isEmpty() || ! stamp.existsAsFile() || stamp.getSize() > maxStampBytes)
        return {};

    return stamp.loadFileAsString().trim();
}

bool FactoryPresetSync::writeStamp()
{
    const auto stamp = getStampFile();
    return stamp.getFullPathName().isNotEmpty()
        && stamp.replaceWithText (payloadVersion + "\n", false, false, "\r\n");
}

juce::File FactoryPresetSync::resolveDestination (const juce::String& payloadPath) const
{
    const auto path = payloadPath.replaceCharacter ('\\', '/');

    if (path == "Presets")
        return presetRoot;

    if (path.startsWith ("Presets/"))
        return presetRoot.getChildFile (path.fromFirstOccurrenceOf ("Presets/", false, false));

    return documentsFolder.getChildFile (path);
}

juce::File FactoryPresetSync::getLockFile() const
{
    return documentsFolder.getParentDirectory().getChildFile (".VL_FactorySync_" + productName + ".lock");
}

juce::File FactoryPresetSync::getFallbackLogFile() const
{
    return VelnorPaths::getTempFolder()
        .getChildFile (getPrivateFolderName())
        .getChildFile ("VelnorAudio-" + productName + "-sync.log");
}

bool FactoryPresetSync::isBelowRootsByName (const juce::File& target) const
{
    bool below = false;

    for (const auto* root : { &presetRoot, &documentsFolder })
    {
        if (isSameOrAbove (target, *root))
            return false;

        below = below || target.isAChildOf (*root);
    }

    return below;
}

bool FactoryPresetSync::isInsideUserFolders (const juce::File& target) const
{
    if (! isBelowRootsByName (target))
        return false;

    // The target itself is never followed (it is renamed over or unlinked); the folders on
    // the way to it are, so the deepest one that exists must resolve inside a root.
    auto ancestor = target.getParentDirectory();
    while (! ancestor.exists())
    {
        const auto parent = ancestor.getParentDirectory();
        if (parent == ancestor)
            return false;
        ancestor = parent;
    }

    const auto real = getRealPath (ancestor);
    for (const auto* root : { &presetRoot, &documentsFolder })
        if (isSameOrBelow (real, getRealPath (*root)))
            return true;

    return false;
}

//==============================================================================
bool FactoryPresetSync::copyFolderVerified (const juce::File& from, const juce::File& to, juce::File& failedPath)
{
    failedPath = to;
    if (to.createDirectory().failed())
        return false;

    // Linked folders are not entered: what they hold lives elsewhere and is never deleted.
    for (const auto& entry : juce::RangedDirectoryIterator (from, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        const auto target = to.getChildFile (file.getRelativePathFrom (from));
        failedPath = target;

        if (entry.isDirectory())
        {
            if (target.createDirectory().failed())
                return false;
            continue;
        }

        if (file.isSymbolicLink() && ! file.exists())
            continue;

        if (! copyFileVerified (file, target))
            return false;
    }

    return true;
}

bool FactoryPresetSync::migrateLegacyLayout (const std::atomic<bool>& stopRequest)
{
    const auto migrate = payload.getProperty ("migrate", {});
    if (! migrate.isObject() || stopRequest.load())
        return true;

    const auto trigger = getText (migrate, "trigger", "00 Default Preset");
    const auto glob = getText (migrate, "user_glob", "*.qvor");

    if (! presetRoot.getChildFile (trigger).exists())
        return true;

    log ("legacy layout detected (trigger " + trigger.quoted() + "); migrating");

    // A backup never merges into an earlier one, and it is compared byte for byte before
    // anything of the preset root goes.
    const auto backup = getUnusedSibling (presetRoot.getSiblingFile ("Old Presets"));

    juce::File failedPath;
    errno = 0;
    if (! copyFolderVerified (presetRoot, backup, failedPath))
    {
        const auto error = errno;
        backup.deleteRecursively();
        errno = error;
        fail (5, "migrate", backup.getFullPathName(), "backup before migration failed; presets left untouched");
        return false;
    }

    outcome.presetsChanged = true;

    if (const auto* items = getArray (migrate, "items"))
        for (const auto& item : *items)
        {
            const auto target = presetRoot.getChildFile (item.toString());
            if (isInsideUserFolders (target))
                target.deleteRecursively();
        }

    const auto migration = presetRoot.getSiblingFile (presetRoot.getFileName() + ".migrating");
    const auto userFolder = migration.getChildFile ("User");

    auto abandon = [&] (const juce::File& path, const juce::String& detail)
    {
        const auto error = errno;
        migration.deleteRecursively();
        errno = error;
        fail (5, "migrate", path.getFullPathName(), detail);
        return false;
    };

    migration.deleteRecursively();
    errno = 0;
    if (userFolder.createDirectory().failed())
        return abandon (migration, "could not create the migration folder; presets left in place");

    // The user's presets are copied and compared; the originals go only with the old tree.
    for (const auto& file : presetRoot.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
    {
        if (! matchesGlob (file.getFileName(), glob))
            continue;

        errno = 0;
        if (! copyFileVerified (file, userFolder.getChildFile (file.getFileName())))
            return abandon (file, "could not copy a user preset for migration; presets left in place");
    }

    const auto replaced = getUnusedSibling (presetRoot.getSiblingFile (presetRoot.getFileName() + ".replaced"));

    errno = 0;
    if (! presetRoot.moveFileTo (replaced))
        return abandon (presetRoot, "could not move the legacy preset folder aside; presets left in place");

    errno = 0;
    if (! migration.moveFileTo (presetRoot))
    {
        const auto error = errno;
        replaced.moveFileTo (presetRoot);
        errno = error;
        return abandon (presetRoot, "could not put the migrated preset folder in place; presets left in place");
    }

    replaced.deleteRecursively();
    log ("legacy layout migrated; backup in " + backup.getFullPathName());
    return true;
}

void FactoryPresetSync::applyDeleteLists()
{
    for (const auto* key : { "delete", "cleanup" })
    {
        const auto* entries = getArray (payload, key);
        if (entries == nullptr)
            continue;

        for (const auto& entry : *entries)
        {
            const auto target = resolveDestination (entry.toString());

            if (target.getFullPathName().isEmpty() || ! target.exists())
                continue;

            // Checked again here: a link may have appeared since the manifest was accepted.
            if (! isInsideUserFolders (target))
            {
                log (juce::String (key) + ": refused " + target.getFullPathName());
                continue;
            }

            if (! target.deleteRecursively())
                continue;

            outcome.presetsChanged = true;
            log (juce::String (key) + ": removed " + target.getFullPathName());

            const auto parent = target.getParentDirectory();
            const auto parentPath = parent.getFullPathName();

            if (! parentPath.equalsIgnoreCase (presetRoot.getFullPathName())
                && ! parentPath.equalsIgnoreCase (documentsFolder.getFullPathName())
                && isInsideUserFolders (parent)
                && parent.isDirectory()
                && countEntries (parent) == 0)
                parent.deleteFile();
        }
    }
}

bool FactoryPresetSync::installPayload (const std::atomic<bool>& stopRequest)
{
    if (const auto* entries = getArray (payload, "payload"))
    {
        for (const auto& entry : *entries)
        {
            const auto path = getText (entry, "path");
            const bool ifAbsent = getText (entry, "policy") == "if_absent";

            // Backslashes separate folders in the source too, so a manifest written on Windows
            // names the same staged item everywhere.
            const auto source = stagingFolder.getChildFile (path.replaceCharacter ('\\', '/'));
            if (! copyEntry (source, resolveDestination (path), ifAbsent, stopRequest))
                return false;
        }
    }

    const auto guide = getText (payload, "user_guide");
    if (guide.isNotEmpty()
        && ! copyEntry (stagingFolder.getChildFile (guide), documentsFolder.getChildFile (guide), false, stopRequest))
        return false;

    return true;
}

bool FactoryPresetSync::copyEntry (const juce::File& source, const juce::File& destination, bool ifAbsent,
                                   const std::atomic<bool>& stopRequest)
{
    errno = 0;
    if (source.getFullPathName().isEmpty() || ! source.exists())
    {
        fail (3, "copy", source.getFullPathName(), "staged payload entry is missing");
        return false;
    }

    if (! source.isDirectory())
        return replaceFileAtomically (source, destination, ifAbsent);

    for (const auto& entry : juce::RangedDirectoryIterator (source, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
    {
        if (stopRequest.load())
            return false;

        const auto file = entry.getFile();
        if (! replaceFileAtomically (file, destination.getChildFile (file.getRelativePathFrom (source)), ifAbsent))
            return false;
    }

    return true;
}

bool FactoryPresetSync::replaceFileAtomically (const juce::File& source, const juce::File& destination, bool ifAbsent)
{
    if (ifAbsent && destination.exists())
        return true;

    const auto destinationPath = destination.getFullPathName();

    if (! isInsideUserFolders (destination))
    {
        errno = 0;
        fail (6, "copy", destinationPath, "destination lies outside the product's folders");
        return false;
    }

    const auto parent = destination.getParentDirectory();
    errno = 0;
    if (! ensureFolder (parent))
    {
        fail (6, "copy", parent.getFullPathName(), "could not create destination folder");
        return false;
    }

    auto failAndClean = [&] (const juce::File& temporary, const juce::String& detail)
    {
        const auto error = errno;
        temporary.deleteFile();
        errno = error;
        fail (6, "copy", destinationPath, detail);
        return false;
    };

    const auto temporary = parent.getChildFile (destination.getFileName() + temporarySuffix);
    temporary.deleteFile();

    errno = 0;
    if (! copyFileVerified (source, temporary))
        return failAndClean (temporary, "could not copy from " + source.getFullPathName());

    errno = 0;
    const bool placed = (! destination.exists() || destination.isDirectory()) ? temporary.moveFileTo (destination)
                                                                              : temporary.replaceFileIn (destination);
    if (! placed)
        return failAndClean (temporary, "could not replace destination file");

    outcome.presetsChanged = true;
    return true;
}

//==============================================================================
void FactoryPresetSync::writeLog()
{
    auto text = "==== " + productName + " sync " + juce::Time::getCurrentTime().toISO8601 (true)
              + " result " + getSyncStatusWord (outcome.status);

    if (outcome.code != 0)
        text << " " << getSyncSupportCode (outcome.code);

    text << "\n" << logLines.joinIntoString ("\n") << "\n";

    const auto bytes = text.replace ("\n", "\r\n").toStdString();

    const auto primary = presetRoot.getChildFile (logFileName);
    if (presetRoot.getFullPathName().isNotEmpty() && presetRoot.isDirectory()
        && appendToLogFile (primary, bytes, false))
    {
        outcome.logFile = primary.getFullPathName();
        return;
    }

    // The temporary folder may be shared with other users: the log goes into a folder of our
    // own there, never to a fixed name that someone else could have planted.
    const auto fallback = getFallbackLogFile();
   #if JUCE_WINDOWS
    fallback.getParentDirectory().createDirectory();
    appendToLogFile (fallback, bytes, true);
   #else
    if (ensurePrivateFolder (fallback.getParentDirectory()))
        appendToLogFile (fallback, bytes, true);
   #endif
    outcome.logFile = fallback.getFullPathName();
}
