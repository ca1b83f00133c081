#include "presets/PresetFileWalker.h"

#include "presets/Preset.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#if JUCE_WINDOWS
 #include <filesystem>
#else
 #include <dirent.h>
 #include <sys/stat.h>
#endif

namespace
{
// Deeper folders than this are not entered: no preset library nests so deep, and links
// between folders could otherwise multiply the walk without forming a cycle.
constexpr size_t maxDepth = 32;

#if JUCE_WINDOWS
namespace fs = std::filesystem;

juce::String toJuceString (const fs::path& path)
{
    const auto text = path.u8string();
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text.c_str()), static_cast<int> (text.size()));
}

fs::path toPath (const juce::File& file)
{
    return fs::path (reinterpret_cast<const char8_t*> (file.getFullPathName().toRawUTF8()));
}

struct Walk
{
    const PresetFileWalker::Visitor& visit;
    std::vector<fs::path> openFolders;      // canonical paths of the folders being walked

    // False when the visitor stopped the walk.
    bool folder (const fs::path& path, const juce::String& relativeFolder, float progressStart, float progressSpan)
    {
        // A folder that is one of its own ancestors (through a link) closes a cycle. Other
        // folders reached twice through links are walked twice, as the framework does, so
        // that what is found does not depend on the order of the folder entries.
        std::error_code error;
        auto identity = fs::canonical (path, error);
        if (error || openFolders.size() >= maxDepth
            || std::find (openFolders.begin(), openFolders.end(), identity) != openFolders.end())
            return true;

        openFolders.push_back (std::move (identity));
        const auto completed = walkEntries (path, relativeFolder, progressStart, progressSpan);
        openFolders.pop_back();
        return completed;
    }

    bool walkEntries (const fs::path& path, const juce::String& relativeFolder, float progressStart, float progressSpan)
    {
        std::error_code error;

        std::vector<fs::directory_entry> children;
        for (fs::directory_iterator it (path, fs::directory_options::skip_permission_denied, error), end;
             ! error && it != end; it.increment (error))
            children.push_back (*it);

        const auto count = static_cast<float> (children.size());

        for (size_t i = 0; i < children.size(); ++i)
        {
            const auto& child = children[i];
            const auto name = toJuceString (child.path().filename());
            const auto relative = relativeFolder.isEmpty() ? name : relativeFolder + "/" + name;
            const auto start = progressStart + progressSpan * static_cast<float> (i) / count;

            if (child.is_directory (error))
            {
                if (! folder (child.path(), relative, start, progressSpan / count))
                    return false;
            }
            else if (! error && child.is_regular_file (error) && PresetFileWalker::isPresetFileName (name))
            {
                if (! visit (relative, start))
                    return false;
            }
        }

        return true;
    }
};

bool walkFrom (const juce::File& root, const PresetFileWalker::Visitor& visit)
{
    return walkFrom (root, visit);
}
#else
// The folder entries are read with the system's own calls: their types come with the
// entries, so only links (and entries of unknown type) cost a look at their target, and
// no path object is built and split into components for every file.
struct Walk
{
    const PresetFileWalker::Visitor& visit;
    std::vector<std::string> openFolders;   // canonical paths of the folders being walked

    // False when the visitor stopped the walk.
    bool folder (const std::string& path, const juce::String& relativeFolder, float progressStart, float progressSpan)
    {
        // A folder that is one of its own ancestors (through a link) closes a cycle. Other
        // folders reached twice through links are walked twice, as the framework does, so
        // that what is found does not depend on the order of the folder entries.
        char* resolved = ::realpath (path.c_str(), nullptr);
        if (resolved == nullptr)
            return true;

        std::string identity (resolved);
        std::free (resolved);

        if (openFolders.size() >= maxDepth || std::find (openFolders.begin(), openFolders.end(), identity) != openFolders.end())
            return true;

        openFolders.push_back (std::move (identity));
        const auto completed = walkEntries (path, relativeFolder, progressStart, progressSpan);
        openFolders.pop_back();
        return completed;
    }

    enum class Kind { folder, file, other };

    struct Child
    {
        std::string name;
        Kind kind;
    };

    static Kind kindOf (const std::string& path, unsigned char type)
    {
        if (type == DT_DIR)  return Kind::folder;
        if (type == DT_REG)  return Kind::file;

        if (type == DT_LNK || type == DT_UNKNOWN)
        {
            // A link counts as what it points to; a broken one as nothing.
            struct stat info;
            if (::stat (path.c_str(), &info) != 0)
                return Kind::other;
            if (S_ISDIR (info.st_mode))  return Kind::folder;
            if (S_ISREG (info.st_mode))  return Kind::file;
        }

        return Kind::other;
    }

    bool walkEntries (const std::string& path, const juce::String& relativeFolder, float progressStart, float progressSpan)
    {
        std::vector<Child> children;

        if (auto* listing = ::opendir (path.c_str()))
        {
            while (const auto* entry = ::readdir (listing))
            {
                const std::string name (entry->d_name);
                if (name == "." || name == "..")
                    continue;

                const auto kind = kindOf (path + "/" + name, entry->d_type);
                children.push_back ({ name, kind });
            }

            ::closedir (listing);
        }

        const auto count = static_cast<float> (children.size());

        for (size_t i = 0; i < children.size(); ++i)
        {
            const auto& child = children[i];
            if (child.kind == Kind::other)
                continue;

            const auto name = juce::String::fromUTF8 (child.name.data(), static_cast<int> (child.name.size()));
            if (child.kind == Kind::file && ! PresetFileWalker::isPresetFileName (name))
                continue;

            const auto relative = relativeFolder.isEmpty() ? name : relativeFolder + "/" + name;
            const auto start = progressStart + progressSpan * static_cast<float> (i) / count;

            if (child.kind == Kind::folder)
            {
                if (! folder (path + "/" + child.name, relative, start, progressSpan / count))
                    return false;
            }
            else if (! visit (relative, start))
            {
                return false;
            }
        }

        return true;
    }
};

bool walkFrom (const juce::File& root, const PresetFileWalker::Visitor& visit)
{
    Walk walk { visit, {} };
    return walk.folder (root.getFullPathName().toStdString(), {}, 0.0f, 1.0f);
}
#endif
} // namespace

bool PresetFileWalker::isPresetFileName (const juce::String& name)
{
    static const auto native = juce::String (".") + Preset::fileExtension;
    static const auto legacy = juce::String (".") + Preset::legacyFileExtension;

    if (juce::File::areFileNamesCaseSensitive())
        return name.endsWith (native) || name.endsWith (legacy);

    return name.endsWithIgnoreCase (native) || name.endsWithIgnoreCase (legacy);
}

bool PresetFileWalker::walk (const juce::File& root, const Visitor& visit)
{
    if (root.getFullPathName().isEmpty() || ! root.isDirectory())
        return true;

    return walkFrom (root, visit);
}
