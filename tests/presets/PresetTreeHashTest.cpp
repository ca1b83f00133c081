#include "PresetTestSupport.h"

#include "presets/VelnorPresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Golden values, computed apart from this code base: the folding of the tree hash done by
// hand (sort by code point, one group per run of equal folders) with every group text hashed
// by `xxhsum -H3` and the leading zeros of its hex digits dropped.
struct TreeCase
{
    const char* name;
    std::vector<const char*> files;     // UTF-8
    const char* expected;
};

const TreeCase treeCases[] = {
    { "no preset files", {}, "2d06800538d394c2" },
    { "one file in the root", { "a.vlx" }, "a.vlx" },
    { "one file in a bank", { "Bank/x.vlx" }, "45626b1687d5321" },
    { "library", { "b.vlx", "Factory/a.vlx", "Factory/Pads/p.qvor", "Factory/Pads/q.vlx", "User/u.vlx" }, "2b1b9caf8d02fcb2" },
    { "library, one file renamed", { "b.vlx", "Factory/a.vlx", "Factory/Pads/p.qvor", "Factory/Pads/r.vlx", "User/u.vlx" }, "56f798bb36c74a9a" },
    { "library, one file moved", { "b.vlx", "Factory/a.vlx", "Factory/Pads/p.qvor", "User/q.vlx", "User/u.vlx" }, "3efa1362b0697c72" },
    { "names beyond ASCII", { "B\xc3\xa4nke/Gr\xc3\xb6\xc3\x9f" "e.vlx", "B\xc3\xa4nke/a.vlx" }, "138f99b1060f355" },
};
} // namespace

TEST (PresetTreeHash, GoldenValues)
{
    for (const auto& c : treeCases)
    {
        TemporaryFolder root;
        for (const auto& path : c.files)
            root.write (juce::String::fromUTF8 (path), "{}");

        EXPECT_EQ (VelnorPresetManager::computeTreeHash (root.get()), c.expected) << c.name;
    }
}

TEST (PresetTreeHash, IgnoresContentsOtherFilesAndExcludedFolders)
{
    TemporaryFolder root;
    root.write ("a.vlx", "{}");

    // Paths that merely begin with the excluded names are excluded too.
    for (const auto* path : { ".default/default.vlx", ".default/default.qvor", ".defaultish.vlx", "Unused Presets/x.vlx",
                              "Unused Presets 2/y.vlx", "Factory/readme.txt", ".cache", "Factory/.a.vlx.part" })
        root.write (path, "{}");

    EXPECT_EQ (VelnorPresetManager::computeTreeHash (root.get()), "a.vlx");

    root.write ("a.vlx", R"({"changed": true})");
    EXPECT_EQ (VelnorPresetManager::computeTreeHash (root.get()), "a.vlx") << "contents are not hashed";

    std::atomic<bool> stop { true };
    EXPECT_EQ (VelnorPresetManager::computeTreeHash (root.get(), &stop), "") << "a stop request gives no hash";
}

TEST (PresetTreeHash, FollowsLinkedFoldersButNeverRoundACycle)
{
    TemporaryFolder outside;
    outside.write ("x.vlx", "{}");

    TemporaryFolder root;
    root.write ("Bank/a.vlx", "{}");
    ASSERT_TRUE (root.get().getChildFile ("Bank").createSymbolicLink (root.get().getChildFile ("Bank/Again"), true));
    ASSERT_TRUE (outside.get().createSymbolicLink (root.get().getChildFile ("Linked"), true));

    // "Bank/a.vlx" once (the link back into Bank is a cycle) and the linked bank's file.
    const auto expected = VelnorPresetManager::hashPresetPaths ({ "Bank/a.vlx", "Linked/x.vlx" });
    EXPECT_EQ (VelnorPresetManager::computeTreeHash (root.get()), expected);
}

TEST (PresetTreeHash, AFolderLinkedTwiceIsWalkedTwice)
{
    TemporaryFolder root;
    root.write ("Real/a.vlx", "{}");
    ASSERT_TRUE (root.get().getChildFile ("Real").createSymbolicLink (root.get().getChildFile ("Alias"), true));

    // Whichever of the two the folder lists first, both paths count.
    EXPECT_EQ (VelnorPresetManager::computeTreeHash (root.get()),
               VelnorPresetManager::hashPresetPaths ({ "Alias/a.vlx", "Real/a.vlx" }));
}

namespace
{
// The folding as first written, on the framework's texts, kept as the reference for the
// byte-wise one.
juce::String referenceHash (std::vector<juce::String> entries)
{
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
} // namespace

TEST (PresetTreeHash, FoldingMatchesTheReferenceOnRandomTrees)
{
    const auto seed = juce::Random::getSystemRandom().nextInt64();
    juce::Random random (seed);

    // Components from every plane, with characters that sort around "/" and each other.
    static const juce::juce_wchar pool[] = { 'a', 'B', 'z', '0', '9', ' ', '.', '-', '~', 0x7f, 0xe4, 0xe9, 0x3b1, 0x20ac,
                                             0xfffd, 0x1f600, 0x10348 };
    const auto component = [&]
    {
        juce::String text;
        for (int i = 1 + random.nextInt (4); --i >= 0;)
            text += juce::String::charToString (pool[random.nextInt (static_cast<int> (std::size (pool)))]);
        return text;
    };

    for (int tree = 0; tree < 300; ++tree)
    {
        std::vector<juce::String> folders { {} };
        for (int f = random.nextInt (6); --f >= 0;)
        {
            const auto& parent = folders[static_cast<size_t> (random.nextInt (static_cast<int> (folders.size())))];
            folders.push_back (parent.isEmpty() ? component() : parent + "/" + component());
        }

        std::vector<juce::String> paths;
        for (int p = random.nextInt (12); --p >= 0;)
        {
            const auto& folder = folders[static_cast<size_t> (random.nextInt (static_cast<int> (folders.size())))];
            const auto name = component() + ".vlx";
            paths.push_back (folder.isEmpty() ? name : folder + "/" + name);
        }

        ASSERT_EQ (VelnorPresetManager::hashPresetPaths (paths), referenceHash (paths))
            << juce::StringArray (paths.data(), static_cast<int> (paths.size())).joinIntoString (" | ") << ", seed " << seed;
    }
}
