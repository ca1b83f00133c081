#include "presets/Preset.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// Faults found by fuzzing the preset writer and reader together: a preset that the reader
// accepts is saved and read back to the same values.

namespace
{
const Preset::XxHasher hasher;

std::unique_ptr<Preset> read (const juce::File& file)
{
    return std::unique_ptr<Preset> (Preset::fromFile (file, hasher, nullptr));
}

// Saves a copy of the preset read from file, as the save page does, and reads it back.
std::unique_ptr<Preset> saveAndReadBack (const Preset& preset, const juce::File& file, const juce::File& copyFile)
{
    const auto root = juce::JSON::parse (file.loadFileAsString());
    std::unique_ptr<Preset> copy (Preset::create (copyFile, preset.pluginId, preset.author, preset.authorUrl, preset.category,
                                                  preset.subcategory, preset.tags, preset.description,
                                                  root["processor_state"], hasher));
    EXPECT_TRUE (copy->saveToFile (root["processor_state"], root["midi_mappings"]).wasOk());
    return read (copy->file);
}

juce::String fileWithAuthorUrl (const juce::String& url)
{
    return R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": "obk4", "dry": -6.0},
               "creator": {"author": "Ann", "author_url": ")" + url + R"("}})";
}
} // namespace

TEST (PresetRoundTrip, AuthorAddressSurvivesSaving)
{
    TemporaryFolder folder;

    struct Case { const char* name; juce::String stored; juce::String address; };
    const Case cases[] = {
        { "plain address",                 "https://example.com/ann",            "https://example.com/ann" },
        { "query is not kept",             "https://example.com/ann?x=1&y=2",    "https://example.com/ann" },
        { "spaces before the query",       "https://example.com/ann  ?x=1",      "https://example.com/ann" },
        { "tab before the anchor",         "example.com/ann\\t#top",             "http://example.com/ann" },
        { "only a query",                  " ?x=1",                              "http://" },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.write ("in.vlx", fileWithAuthorUrl (c.stored));
        const auto original = read (file);
        ASSERT_NE (original, nullptr) << c.name;
        EXPECT_EQ (original->authorUrl.toString (false), c.address) << c.name;

        const auto back = saveAndReadBack (*original, file, folder.get().getChildFile ("copy.vlx"));
        ASSERT_NE (back, nullptr) << c.name;
        EXPECT_EQ (back->authorUrl.toString (false), c.address) << c.name;
        EXPECT_EQ (back->hash, original->hash) << c.name;
    }
}

TEST (PresetRoundTrip, NumbersBeyondTheDoubleRangeAreRefused)
{
    // An infinity has no JSON form: saved, it would come back as null.
    TemporaryFolder folder;
    const auto file = folder.write ("in.vlx", R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": 1491e308}})");

    try
    {
        read (file);
        FAIL() << "accepted";
    }
    catch (const Preset::ReadError& e)
    {
        EXPECT_STREQ (e.what(), "not a valid preset file");
    }
}
