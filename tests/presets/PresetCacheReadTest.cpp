#include "PresetTestSupport.h"

#include "presets/PresetLibrary.h"

#include <gtest/gtest.h>

// The cache reader joins the root and an entry's path itself instead of asking the framework
// for the child file: the files it gives must be exactly those the framework would give.
TEST (PresetCacheRead, EntryFilesAreTheFrameworksChildFiles)
{
    TemporaryFolder root;
    Preset::XxHasher hasher;
    Preset::IdValidator validator ("obk4");
    PresetLibrary library (root.get(), hasher, &validator, &validator);

    const char* paths[] = {
        "a.vlx", "Bank/x.vlx", "Bank/Sub/Deeper/y.qvor", "Bank./dot.vlx", "Bank/.hidden.vlx", "Bank/a..b.vlx",
        "With Space/ lead.vlx", "back\\slash.vlx", "B\xc3\xa4nke/Gr\xc3\xb6\xc3\x9f" "e.vlx",
        // Refused: empty, absolute (a leading "~" names a home folder), "." or ".." components.
        "", "/abs.vlx", "~tilde/t.vlx", "../out.vlx", "Bank/../../out.vlx", "./a.vlx", "Bank//x.vlx", "Bank/x.vlx/",
    };

    juce::StringArray entries;
    for (const auto* path : paths)
    {
        juce::var entry (new juce::DynamicObject());
        entry.getDynamicObject()->setProperty ("path", juce::String::fromUTF8 (path));
        entry.getDynamicObject()->setProperty ("hash", "1");
        entries.add (juce::JSON::toString (entry, true));
    }

    juce::Array<juce::var> texts;
    for (const auto& text : entries)
        texts.add (text);

    juce::var cache (new juce::DynamicObject());
    cache.getDynamicObject()->setProperty ("root_hash", "h");
    cache.getDynamicObject()->setProperty ("presets", texts);
    root.write (".cache", juce::JSON::toString (cache, true));

    PresetVector list;
    juce::String treeHash;
    ASSERT_TRUE (library.readCache (list, treeHash));
    EXPECT_EQ (treeHash, "h");

    juce::StringArray expected, read;
    for (const auto* path : { "a.vlx", "Bank/x.vlx", "Bank/Sub/Deeper/y.qvor", "Bank./dot.vlx", "Bank/.hidden.vlx", "Bank/a..b.vlx",
                              "With Space/ lead.vlx", "back\\slash.vlx", "B\xc3\xa4nke/Gr\xc3\xb6\xc3\x9f" "e.vlx" })
        expected.add (root.get().getChildFile (juce::String::fromUTF8 (path)).getFullPathName());

    for (const auto& preset : list)
    {
        read.add (preset->file.getFullPathName());
        EXPECT_EQ (preset->file, juce::File (preset->file.getFullPathName())) << "the path is in the framework's own form";
    }

    EXPECT_EQ (read.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}
