#include "PresetTestSupport.h"

#include "presets/VelnorPresetManager.h"

#include <gtest/gtest.h>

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
