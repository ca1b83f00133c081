#include "presets/PresetFileWalker.h"

#include "presets/Preset.h"

#include <filesystem>
#include <algorithm>
#include <vector>

namespace
{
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

// Deeper folders than this are not entered: no preset library nests so deep, and links
// between folders could otherwise multiply the walk without forming a cycle.
constexpr size_t maxDepth = 32;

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

    Walk walk { visit, {} };
    return walk.folder (toPath (root), {}, 0.0f, 1.0f);
}
