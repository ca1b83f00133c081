#include "presets/AtomicFileWrite.h"
#include "presets/Preset.h"
#include "state/JsonHelpers.h"

#include "PresetTestSupport.h"

#include <functional>

#include <gtest/gtest.h>

namespace
{
const Preset::XxHasher hasher;
const Preset::IdValidator validator ("obk4");

// Runs the native or legacy reader and returns the error text, or "" when it succeeded.
juce::String readError (const juce::File& file, bool legacyReader, const Preset::Validator* v = &validator)
{
    try
    {
        std::unique_ptr<Preset> preset (legacyReader ? Preset::fromLegacyFile (file, hasher, v)
                                                     : Preset::fromFile (file, hasher, v));
        return {};
    }
    catch (const Preset::ReadError& e)
    {
        return e.what();
    }
}

std::unique_ptr<Preset> readNative (const juce::File& file)
{
    return std::unique_ptr<Preset> (Preset::fromFile (file, hasher, &validator));
}

juce::String nested (int depth)
{
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}
} // namespace

TEST (PresetReader, RefusesBadFilesWithTheirMessage)
{
    TemporaryFolder folder;

    struct Case { const char* name; juce::String text; bool legacy; const char* message; };
    const juce::String state = R"("processor_state": {"plugin_id": "obk4", "gain": 0.5})";

    const Case cases[] = {
        { "empty file",               "", false, "not a valid preset file" },
        { "not json",                 "preset?", false, "not a valid preset file" },
        { "top-level array",          "[1, 2]", false, "not a valid preset file" },
        { "no version",               "{" + state + "}", false, "not a valid preset file" },
        { "version 1.0 text",         R"({"preset_version": "1.0", )" + state + "}", false, "unsupported preset version" },
        { "version number 1",         R"({"preset_version": 1, )" + state + "}", false, "unsupported preset version" },
        { "no processor state",       R"({"preset_version": "1.0.0"})", false, "missing processor state" },
        { "state is a string",        R"({"preset_version": "1.0.0", "processor_state": "obk4"})", false, "missing plug-in id field" },
        { "state without plugin id",  R"({"preset_version": "1.0.0", "processor_state": {"gain": 1}})", false, "missing plug-in id field" },
        { "foreign plug-in",          R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": "OBK4"}})", false, "preset validation failed" },
        { "nested too deep",          R"({"preset_version": "1.0.0", "x": )" + nested (40) + ", " + state + "}", false, "not a valid preset file" },
        { "hostile nesting",          nested (2000000), false, "not a valid preset file" },
        { "legacy not an object",     "[]", true, "not a valid preset file" },
        { "legacy without pluginID",  R"({"plugin_id": "obk4"})", true, "missing plug-in id field" },
        { "legacy foreign plug-in",   R"({"pluginID": "abcd"})", true, "preset validation failed" },
        { "legacy nested too deep",   R"({"pluginID": "obk4", "x": )" + nested (40) + "}", true, "not a valid preset file" },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.write ("case.vlx", c.text);
        EXPECT_EQ (readError (file, c.legacy), c.message) << c.name;
    }

    EXPECT_EQ (readError (folder.get().getChildFile ("missing.vlx"), false), "not a valid preset file");
    EXPECT_EQ (readError (folder.get(), false), "not a valid preset file") << "a folder";

    // Nesting within the limit is fine, brackets inside strings do not count.
    const auto deepButAllowed = folder.write ("ok.vlx", R"({"preset_version": "1.0.0", "x": )" + nested (20)
                                                            + R"(, "y": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"[[[[", )"
                                                            + state + "}");
    EXPECT_EQ (readError (deepButAllowed, false), "");

    // Larger than any preset: refused before it is parsed.
    const auto padding = juce::String::repeatedString (" ", static_cast<int> (Preset::getFileLimits().maxBytes));
    const auto large = folder.write ("large.vlx", R"({"preset_version": "1.0.0", )" + state + padding + "}");
    EXPECT_EQ (readError (large, false), "not a valid preset file");

    // Without a validator any plug-in id is accepted.
    const auto foreign = folder.write ("foreign.vlx", R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": "abcd"}})");
    EXPECT_EQ (readError (foreign, false, nullptr), "");
}

TEST (PresetReader, ReadsCreatorMetadata)
{
    TemporaryFolder folder;

    struct Case { const char* name; const char* creator; const char* author; const char* url; const char* category;
                  juce::StringArray tags; };

    const Case cases[] = {
        { "no creator",          nullptr, "", "", "", {} },
        { "creator without url", R"({"author": "Ann"})", "Ann", "http://", "", {} },
        { "url without scheme",  R"({"author_url": "  www.example.com  "})", "", "http://www.example.com", "", {} },
        { "https stays",         R"({"author_url": "https://example.com/a"})", "", "https://example.com/a", "", {} },
        { "upper-case scheme",   R"({"author_url": "HTTP://EXAMPLE.COM"})", "", "http://HTTP://EXAMPLE.COM", "", {} },
        { "number as author",    R"({"author": 42})", "42", "http://", "", {} },
        { "creator not object",  R"("someone")", "", "http://", "", {} },
        { "tags as one string",  R"({"tags": "deep bass"})", "", "http://", "", {} },
        { "title case",          R"({"category": "lead synth", "tags": ["deep bass", "EDM", 7]})", "", "http://", "Lead Synth",
                                 { "Deep Bass", "Edm", "7" } },
        // The framework would give "Object 0x..." with a memory address.
        { "objects and arrays",  R"({"author": {"a": 1}, "author_url": [], "category": ["x"], "tags": ["x", {}]})", "",
                                 "http://", "", { "X", "" } },
    };

    for (const auto& c : cases)
    {
        juce::String text = R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": "obk4"}, "extra": 1)";
        if (c.creator != nullptr)
            text << R"(, "creator": )" << c.creator;
        text << "}";

        const auto preset = readNative (folder.write ("Some Name.vlx", text));
        EXPECT_EQ (preset->getName(), "Some Name") << c.name;
        EXPECT_EQ (preset->pluginId, "obk4") << c.name;
        EXPECT_EQ (preset->author, c.author) << c.name;
        EXPECT_EQ (preset->authorUrl.toString (true), c.url) << c.name;
        EXPECT_EQ (preset->category, c.category) << c.name;
        EXPECT_EQ (preset->tags, c.tags) << c.name;
        EXPECT_FALSE (preset->legacy) << c.name;
    }
}

TEST (PresetReader, PluginIdThatIsNoTextReadsAsEmptyText)
{
    TemporaryFolder folder;

    for (const auto* id : { R"({"nested": [1, "two"]})", "[]" })
    {
        const auto file = folder.write ("Odd Id.vlx", juce::String (R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": )")
                                                          + id + "}}");
        const std::unique_ptr<Preset> first (Preset::fromFile (file, hasher, nullptr));
        const std::unique_ptr<Preset> second (Preset::fromFile (file, hasher, nullptr));
        EXPECT_EQ (first->pluginId, "") << id;
        EXPECT_EQ (second->pluginId, first->pluginId) << id;
        EXPECT_EQ (readError (file, false), "preset validation failed") << id;
    }
}

TEST (PresetReader, LegacyFileKeepsNoMetadataAndHashesTheWholeObject)
{
    TemporaryFolder folder;
    const auto file = folder.write ("Old.qvor", R"({"pluginID": "obk4", "mix": 0.25, "author": "ignored"})");

    std::unique_ptr<Preset> preset (Preset::fromLegacyFile (file, hasher, &validator));
    EXPECT_TRUE (preset->legacy);
    EXPECT_EQ (preset->pluginId, "obk4");
    EXPECT_TRUE (preset->author.isEmpty());
    EXPECT_TRUE (preset->authorUrl.isEmpty());
    EXPECT_TRUE (preset->tags.isEmpty());
    EXPECT_EQ (preset->hash, hasher.hashState (parseJsonText (R"({"mix": 0.25, "pluginID": "obk4", "author": "ignored"})")));
}

TEST (PresetText, TitleCaseKeepsEverySpace)
{
    const std::pair<const char*, const char*> cases[] = {
        { "deep  BASS", "Deep  Bass" }, { "EDM", "Edm" }, { "lo-fi", "Lo-fi" }, { "", "" },
        { " lead", " Lead" }, { "say \"HELLO world\" x", "Say \"hello world\" X" },
        { "Deep  Bass", "Deep  Bass" }, { "Say \"Hello World\" X", "Say \"hello world\" X" }, { "Lo-Fi", "Lo-fi" },
    };

    for (const auto& [input, expected] : cases)
    {
        const auto text = juce::String::fromUTF8 (input);
        EXPECT_EQ (Preset::toTitleCase (text), juce::String::fromUTF8 (expected)) << "input: " << input;
        EXPECT_EQ (Preset::toTitleCase (juce::String::fromUTF8 (expected)), juce::String::fromUTF8 (expected)) << "again: " << expected;
    }
}

TEST (PresetText, NamesNeverLeaveTheirFolder)
{
    TemporaryFolder folder;

    const std::pair<juce::String, bool> cases[] = {
        { "Warm Pad 2", true }, { "Lead (old) #3", true }, { juce::String::fromUTF8 ("\xc3\x9c" "n" "\xc3\xaf" "code"), true },
        { "", false }, { ".", false }, { "..", false }, { "../up", false }, { "a..b", true },
        { "sub/name", false }, { "sub\\name", false }, { "/abs", false }, { ".hidden", false },
        { "c:drive", false }, { "tab\there", false }, { "new\nline", false },
    };

    for (const auto& [name, valid] : cases)
    {
        EXPECT_EQ (Preset::isValidName (name), valid) << "name: " << name;

        const auto file = Preset::getFileForName (folder.get(), name);
        if (valid)
            EXPECT_EQ (file, folder.get().getChildFile (name + ".vlx")) << "name: " << name;
        else
            EXPECT_EQ (file, juce::File()) << "name: " << name;
    }

    EXPECT_FALSE (Preset::isValidName (juce::String::repeatedString ("a", 201)));
}

// Beyond path safety a name is refused only where the file would be hidden or could not be
// carried to another system: each class, with a name just inside it and one just outside.
TEST (PresetText, NamesStayUsableOnOtherSystems)
{
    const auto twoByte = juce::String::fromUTF8 ("\xc3\xa9");
    struct Row { const char* why; juce::String name; bool valid; };
    const Row rows[] = {
        { "leading dot hides the file", ".Warm", false },
        { "a dot further on is fine", "Warm.2", true },
        { "Windows forbids :", "Pad: soft", false },
        { "Windows forbids *", "Pad*", false },
        { "Windows forbids ?", "Pad?", false },
        { "Windows forbids \"", "\"Pad\"", false },
        { "Windows forbids <", "<Pad", false },
        { "Windows forbids >", "Pad>", false },
        { "Windows forbids |", "Pad|Lead", false },
        { "Windows forbids control characters", juce::String ("Pad") + juce::String::charToString (0x01), false },
        { "the escape character too", juce::String ("Pad") + juce::String::charToString (0x1b), false },
        { "DEL is a legal file name character", juce::String ("Pad") + juce::String::charToString (0x7f), true },
        { "other punctuation is fine", "Pad #2 (old), [v1] & more!", true },
        { "200 bytes fit", juce::String::repeatedString ("a", 200), true },
        { "201 bytes do not", juce::String::repeatedString ("a", 201), false },
        { "bytes count, not characters: 100 two-byte letters", juce::String::repeatedString (twoByte, 100), true },
        { "101 two-byte letters are 202 bytes", juce::String::repeatedString (twoByte, 101), false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (Preset::isValidName (row.name), row.valid) << row.why;
}

//==============================================================================
TEST (PresetHash, MatchesReferenceVectors)
{
    // References: xxhsum -H3 of the one-line JSON text in the comment.
    struct Case { const char* name; const char* state; const char* expected; };
    const Case cases[] = {
        { "keys sorted",            R"({"b": "x", "a": 1})", "f21cfbae11ca0723" },               // {"a": 1, "b": "x"}
        { "capitals sort first",    R"({"z": {"b": 1, "a": 2}, "A": true})", "30823944de75a5a6" }, // {"A": true, "z": {"b": 1, "a": 2}}
        { "arrays, null, doubles",  R"({"b": null, "a": [1, 2], "Z": 0.25})", "6e871e841934c0fa" }, // {"Z": 0.25, "a": [1, 2], "b": null}
        { "no leading zeros",       R"({"k": 6})", "c4da116595f8061" },                           // {"k": 6} -> 0c4da116595f8061
    };

    for (const auto& c : cases)
        EXPECT_EQ (hasher.hashState (parseJsonText (c.state)), c.expected) << c.name;

    EXPECT_EQ (Preset::XxHasher::hashBytes (nullptr, 0), "2d06800538d394c2");
}

TEST (PresetHash, DependsOnTopLevelContentOnly)
{
    const auto a = hasher.hashState (parseJsonText (R"({"plugin_id": "obk4", "gain": 1, "eq": {"lo": 1, "hi": 2}})"));
    const auto reordered = hasher.hashState (parseJsonText (R"({"eq": {"lo": 1, "hi": 2}, "gain": 1, "plugin_id": "obk4"})"));
    const auto nestedReordered = hasher.hashState (parseJsonText (R"({"plugin_id": "obk4", "gain": 1, "eq": {"hi": 2, "lo": 1}})"));
    const auto changed = hasher.hashState (parseJsonText (R"({"plugin_id": "obk4", "gain": 1.5, "eq": {"lo": 1, "hi": 2}})"));

    EXPECT_EQ (a, reordered);
    EXPECT_NE (a, nestedReordered);
    EXPECT_NE (a, changed);

    // Name, folder and metadata do not enter the hash.
    TemporaryFolder folder;
    const auto one = readNative (folder.write ("One.vlx", R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": "obk4", "gain": 1}, "creator": {"author": "A"}})"));
    const auto two = readNative (folder.write ("sub/Two.vlx", R"({"creator": {"author": "B", "tags": ["x"]}, "processor_state": {"gain": 1, "plugin_id": "obk4"}, "preset_version": "1.0.0"})"));
    EXPECT_EQ (one->hash, two->hash);
}

TEST (PresetHash, HashesFileBytes)
{
    TemporaryFolder folder;
    const auto empty = folder.write ("empty.vlx", "");
    const auto text = folder.write ("text.vlx", R"({"a": 1, "b": "x"})");

    EXPECT_EQ (hasher.hashFile (empty), "2d06800538d394c2");
    EXPECT_EQ (hasher.hashFile (folder.get().getChildFile ("missing")), "2d06800538d394c2");
    EXPECT_EQ (hasher.hashFile (folder.get()), "2d06800538d394c2");
    EXPECT_EQ (hasher.hashFile (text), "f21cfbae11ca0723");
}

//==============================================================================
TEST (PresetWriter, WritesTheNativeLayoutAndReadsBack)
{
    TemporaryFolder folder;
    const auto state = parseJsonText (R"({"plugin_id": "obk4", "plugin_version": "1.3.2", "gain": 0.123456789012345678, "on": true})");

    std::unique_ptr<Preset> preset (Preset::create (folder.get().getChildFile ("Warm Pad.vlx"), "obk4", "Ann",
                                                    juce::URL ("https://example.com/ann?ref=x&y=1"), "lead synth", "bright",
                                                    { "deep bass", "EDM" }, "Line one\nline two", state, hasher));
    ASSERT_TRUE (preset->saveToFile (state, {}).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (preset->file.loadFileAsData (bytes));
    const auto text = bytes.toString();

    // Multi-line JSON with CR LF line ends only.
    EXPECT_TRUE (text.startsWith ("{\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
    EXPECT_GT (text.indexOf ("\r\n"), 0);

    // Keys in writing order; the URL loses its query part; no MIDI mappings is null.
    const char* order[] = { "\"preset_version\": \"1.0.0\"", "\"processor_state\"", "\"plugin_id\"", "\"plugin_version\"",
                            "\"gain\"", "\"on\"", "\"midi_mappings\": null", "\"creator\"", "\"author\": \"Ann\"",
                            "\"author_url\": \"https://example.com/ann\"", "\"category\": \"Lead Synth\"",
                            "\"subcategory\": \"Bright\"", "\"tags\"", "\"Deep Bass\"", "\"Edm\"", "\"description\"" };
    int previous = -1;
    for (const auto* key : order)
    {
        const auto at = text.indexOf (key);
        EXPECT_GT (at, previous) << key;
        previous = at;
    }

    const auto back = readNative (preset->file);
    EXPECT_EQ (back->hash, preset->hash);
    EXPECT_EQ (back->author, "Ann");
    EXPECT_EQ (back->authorUrl.toString (true), "https://example.com/ann");
    EXPECT_EQ (back->category, "Lead Synth");
    EXPECT_EQ (back->subcategory, "Bright");
    EXPECT_EQ (back->tags, juce::StringArray ({ "Deep Bass", "Edm" }));
    EXPECT_EQ (back->description, "Line one\nline two");

    // Nothing else is left in the folder.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (PresetWriter, SmallValuesKeepTheirHashAcrossSaves)
{
    // The writer gives magnitudes below 1e-3 in fixed notation with many zeros after the
    // point; reading that back must give the same values, so the hash stays the preset's.
    TemporaryFolder folder;
    const auto state = parseJsonText (R"({"plugin_id": "obk4", "plugin_version": -70e-6, "a": 170e-6, "b": 0.000123456789012345})");

    std::unique_ptr<Preset> preset (Preset::create (folder.get().getChildFile ("Small.vlx"), "obk4", {}, {}, {}, {}, {}, {},
                                                    state, hasher));
    ASSERT_TRUE (preset->saveToFile (state, {}).wasOk());
    const auto once = readNative (preset->file);
    EXPECT_EQ (once->hash, preset->hash);

    const auto root = readJsonFileWithinLimits (preset->file, Preset::getFileLimits());
    std::unique_ptr<Preset> again (Preset::create (folder.get().getChildFile ("Again.vlx"), "obk4", {}, {}, {}, {}, {}, {},
                                                   root["processor_state"], hasher));
    ASSERT_TRUE (again->saveToFile (root["processor_state"], {}).wasOk());
    EXPECT_EQ (readNative (again->file)->hash, preset->hash);
    EXPECT_EQ (again->file.loadFileAsString().fromFirstOccurrenceOf ("\"processor_state\"", false, false),
               preset->file.loadFileAsString().fromFirstOccurrenceOf ("\"processor_state\"", false, false));
}

TEST (PresetWriter, GivesTheNativeExtensionAndReplacesWholeFiles)
{
    TemporaryFolder folder;
    const auto state = parseJsonText (R"({"plugin_id": "obk4", "gain": 1})");

    const auto other = folder.write ("Bass.txt", "keep me");
    std::unique_ptr<Preset> preset (Preset::create (other, "obk4", {}, {}, {}, {}, {}, {}, state, hasher));
    ASSERT_TRUE (preset->saveToFile (state, {}).wasOk());
    EXPECT_EQ (preset->file, folder.get().getChildFile ("Bass.vlx"));
    EXPECT_EQ (other.loadFileAsString(), "keep me");

    std::unique_ptr<Preset> bare (Preset::create (folder.get().getChildFile ("Bare"), "obk4", {}, {}, {}, {}, {}, {}, state, hasher));
    ASSERT_TRUE (bare->saveToFile (state, {}).wasOk());
    EXPECT_EQ (bare->file, folder.get().getChildFile ("Bare.vlx"));

    // Saving over a longer file leaves exactly the new content.
    const auto reference = preset->file.loadFileAsString();
    folder.write ("Bass.vlx", reference + juce::String::repeatedString ("garbage ", 1000));
    ASSERT_TRUE (preset->saveToFile (state, {}).wasOk());
    EXPECT_EQ (preset->file.loadFileAsString(), reference);
    EXPECT_NE (readNative (preset->file), nullptr);
}

TEST (PresetWriter, ReportsFailuresAndKeepsTheOldFile)
{
    TemporaryFolder folder;
    const auto state = parseJsonText (R"({"plugin_id": "obk4"})");

    std::unique_ptr<Preset> inMissingFolder (Preset::create (folder.get().getChildFile ("gone/X.vlx"), "obk4", {}, {}, {}, {},
                                                             {}, {}, state, hasher));
    EXPECT_TRUE (inMissingFolder->saveToFile (state, {}).failed());
    EXPECT_FALSE (folder.get().getChildFile ("gone").exists());

    folder.get().getChildFile ("Dir.vlx").createDirectory();
    std::unique_ptr<Preset> overFolder (Preset::create (folder.get().getChildFile ("Dir.vlx"), "obk4", {}, {}, {}, {}, {}, {},
                                                        state, hasher));
    EXPECT_TRUE (overFolder->saveToFile (state, {}).failed());
    EXPECT_TRUE (folder.get().getChildFile ("Dir.vlx").isDirectory());

    // A write that breaks off half-way never touches the existing file.
    const auto existing = folder.write ("Keep.vlx", "old content");
    const auto result = writeFileAtomically (existing, [] (juce::OutputStream& out)
    {
        out << "partial new content";
        return false;
    });
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (existing.loadFileAsString(), "old content");

    // Only the files made above remain: no temporary file is left behind.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

//==============================================================================
TEST (JsonHelpers, GetAndSetProperties)
{
    auto object = parseJsonText (R"({"a": 1, "b": 2})");

    EXPECT_EQ (getJsonProperty (object, "a", 9), juce::var (1));
    EXPECT_EQ (getJsonProperty (object, "zz", 9), juce::var (9));
    EXPECT_EQ (getJsonProperty ({}, "a", 9), juce::var (9));
    EXPECT_EQ (getJsonProperty (juce::var ("text"), "a", 9), juce::var (9));
    EXPECT_EQ (getJsonProperty (parseJsonText ("[1]"), "a", 9), juce::var (9));

    setJsonProperty (object, "a", "replaced");
    setJsonProperty (object, "c", juce::var());
    EXPECT_EQ (juce::JSON::toString (object, true), R"({"a": "replaced", "b": 2, "c": null})");
}

TEST (JsonHelpers, CloneIsDeepAndFlattenUsesTheParentName)
{
    const auto original = parseJsonText (R"({"a": 1, "g": {"b": 2, "list": [1, 2]}})");
    auto clone = cloneJsonObject (original);
    EXPECT_EQ (juce::JSON::toString (clone, true), juce::JSON::toString (original, true));

    clone["g"].getDynamicObject()->setProperty ("b", 99);
    clone["g"]["list"].getArray()->add (3);
    EXPECT_EQ (juce::JSON::toString (original, true), R"({"a": 1, "g": {"b": 2, "list": [1, 2]}})");

    EXPECT_EQ (juce::JSON::toString (cloneJsonObject (juce::var (5)), true), "{}");

    const auto flat = flattenJsonObject (parseJsonText (R"({"a": 1, "g": {"b": 2, "h": {"c": 3}}, "arr": [1, {"x": 1}]})"));
    EXPECT_EQ (juce::JSON::toString (flat, true), R"({"a": 1, "gb": 2, "hc": 3, "arr": [1, {"x": 1}]})");
    EXPECT_EQ (juce::JSON::toString (flattenJsonObject ({}), true), "{}");
}
