#include "PresetTestSupport.h"

#include "state/FlatJsonReader.h"
#include "presets/PresetIndex.h"

#include <gtest/gtest.h>

namespace
{
int sign (int value) { return (value > 0) - (value < 0); }

juce::String randomText (juce::Random& random, const char* alphabet, int maxLength)
{
    const auto alphabetSize = static_cast<int> (std::strlen (alphabet));
    juce::String text;
    for (int i = random.nextInt (maxLength + 1); --i >= 0;)
        text += juce::String::charToString (static_cast<juce::juce_wchar> (alphabet[random.nextInt (alphabetSize)]));
    return text;
}

// Any character but zero, from every plane, escapes and controls included.
juce::String randomUnicode (juce::Random& random, int maxLength)
{
    static const juce::juce_wchar pool[] = { 'a', 'Z', '0', '9', ' ', '"', '\\', '/', '\n', '\t', '\a', 0x01, 0x1f, 0x7f,
                                             0xe9, 0x3b1, 0x20ac, 0xfffd, 0x1f600, 0x10348 };
    juce::String text;
    for (int i = random.nextInt (maxLength + 1); --i >= 0;)
        text += juce::String::charToString (pool[random.nextInt (static_cast<int> (std::size (pool)))]);
    return text;
}
} // namespace

TEST (PresetIndex, NaturalOrderIsTheFrameworks)
{
    const auto seed = juce::Random::getSystemRandom().nextInt64();
    juce::Random random (seed);

    // Digits, zeros, spaces and punctuation exercise every branch of the comparison.
    for (int i = 0; i < 20000; ++i)
    {
        const auto a = randomText (random, "aAbZz0019 _-.~(", 10);
        const auto b = random.nextInt (4) == 0 ? a + randomText (random, "a0 ", 2) : randomText (random, "aAbZz0019 _-.~(", 10);

        ASSERT_EQ (sign (PresetIndex::compareNatural (a, b)), sign (a.compareNatural (b)))
            << "'" << a << "' vs '" << b << "', seed " << seed;
    }

    EXPECT_LT (PresetIndex::compareNatural (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"), "zed"), 0) << "other text takes the framework's way";
}

TEST (PresetIndex, PhraseIsFoundWithinOneTextOnly)
{
    TemporaryFolder root;
    const auto preset = std::make_shared<Preset> (root.get().getChildFile ("Bank/Warm Pad.vlx"), "obk4", "Ann",
                                                  juce::URL(), "pad", "", juce::StringArray { "Deep" },
                                                  juce::String::fromUTF8 ("Gro\xc3\x9f" "e \xc3\x9c" "berraschung"), "1", false);
    PresetIndex index;
    index.update ({ preset }, {}, root.get());
    const auto& entry = index.getEntries().front();

    const std::pair<const char*, bool> cases[] = {
        { "warm p", true }, { "PAD", true }, { "bank", true }, { "ann", true }, { "deep", true },
        { "\xc3\x9c" "berr", true }, { "pad\nann", false }, { "padann", false }, { "pad deep", false }, { "vlx", false },
    };

    for (const auto& [text, expected] : cases)
    {
        const auto phrase = juce::String::fromUTF8 (text);
        EXPECT_EQ (PresetIndex::matchesPhrase (entry, phrase, phrase.toLowerCase().toStdString()), expected) << text;
    }
}

TEST (FlatJsonReader, ReadsFlatObjectsAndRefusesTheRest)
{
    struct Case { const char* name; const char* text; bool accepted; const char* members; };
    const Case cases[] = {
        { "every kind", R"( {"s": "a\"b\\c\/d\n", "t": true, "f": false, "n": null, "x": -1.5e3, "a": ["x", "y"], "e": []} )", true,
          "s=a\"b\\c/d\n t=1 f=0 n= x=-1.5e3 a=x|y e=" },
        { "empty object",          "{}",                        true,  "" },
        { "basic plane escape",    R"({"u": "\u00e9\u20ac"})",  true,  "u=\xc3\xa9\xe2\x82\xac" },
        { "surrogate pair",        R"({"u": "\ud83d\ude00"})",  false, nullptr },
        { "zero escape",           R"({"u": "a\u0000"})",       false, nullptr },
        { "raw byte beyond ASCII", "{\"u\": \"\xc3\xa9\"}",     false, nullptr },
        { "raw control",           "{\"u\": \"a\tb\"}",         false, nullptr },
        { "nested object",         R"({"o": {"a": 1}})",        false, nullptr },
        { "array of numbers",      R"({"a": [1, 2]})",          false, nullptr },
        { "trailing text",         R"({"a": "b"} x)",           false, nullptr },
        { "single quotes",         R"({'a': 'b'})",             false, nullptr },
        { "unknown escape",        R"({"a": "\q"})",            false, nullptr },
        { "cut short",             R"({"a": "b)",               false, nullptr },
        { "an array",              R"(["a"])",                  false, nullptr },
        { "numbers of the grammar", R"({"a": 0, "b": -0.5, "c": 12E+2, "d": 3e-7})", true, "a=0 b=-0.5 c=12E+2 d=3e-7" },
        { "a lone minus",          R"({"a": -})",               false, nullptr },
        { "a minus before space",  "{\"a\": -\t, \"b\": 1}",   false, nullptr },
        { "two signs",             R"({"a": --1})",             false, nullptr },
        { "inner minus",           R"({"a": 1-2})",             false, nullptr },
        { "leading zero",          R"({"a": 01})",              false, nullptr },
        { "bare point",            R"({"a": .5})",              false, nullptr },
        { "point without digits",  R"({"a": 1.})",              false, nullptr },
        { "exponent alone",        R"({"a": e5})",              false, nullptr },
        { "exponent cut short",    R"({"a": 1e})",              false, nullptr },
        { "integer of 18 digits",  R"({"a": -123456789012345678})", true, "a=-123456789012345678" },
        { "integer of 19 digits",  R"({"a": 1234567890123456789})", false, nullptr },
        { "exponent of 10 digits", R"({"a": 1e1234567890})",       false, nullptr },
        { "empty member name",     R"({"": 1})",                false, nullptr },
        { "letters after",         R"({"a": 1x})",              false, nullptr },
    };

    for (const auto& c : cases)
    {
        juce::StringArray members;
        const auto accepted = FlatJsonReader::readObject (juce::String::fromUTF8 (c.text), [&] (const juce::String& name, FlatJsonReader::Value& v)
        {
            using Type = FlatJsonReader::Value::Type;
            const auto value = v.type == Type::stringArray ? v.strings.joinIntoString ("|")
                             : v.type == Type::boolean ? juce::String (v.flag ? 1 : 0) : v.text;
            members.add (name + "=" + value);
        });

        EXPECT_EQ (accepted, c.accepted) << c.name;
        if (c.accepted)
        {
            EXPECT_EQ (members.joinIntoString (" "), juce::String::fromUTF8 (c.members)) << c.name;
        }
    }
}

TEST (FlatJsonReader, ReadsWhatTheFrameworkWritesAsTheFrameworkReadsIt)
{
    const auto seed = juce::Random::getSystemRandom().nextInt64();
    juce::Random random (seed);
    int accepted = 0;

    for (int i = 0; i < 3000; ++i)
    {
        juce::var object (new juce::DynamicObject());
        object.getDynamicObject()->setProperty ("text", randomUnicode (random, 12));
        object.getDynamicObject()->setProperty ("tags", juce::Array<juce::var> { randomUnicode (random, 4), randomUnicode (random, 4) });
        const auto json = juce::JSON::toString (object, true);
        const auto reference = juce::JSON::parse (json);

        juce::String text;
        juce::StringArray tags;
        const auto read = FlatJsonReader::readObject (json, [&] (const juce::String& name, FlatJsonReader::Value& v)
        {
            if (name == "text")
                text = v.text;
            else
                tags = v.strings;
        });

        // Text the reader refuses goes to the framework; text it reads must read alike.
        if (! read)
            continue;

        ++accepted;
        ASSERT_EQ (text, reference["text"].toString()) << json << ", seed " << seed;
        ASSERT_EQ (tags, (juce::StringArray { reference["tags"][0].toString(), reference["tags"][1].toString() })) << json << ", seed " << seed;
    }

    EXPECT_GT (accepted, 100) << "seed " << seed;
}

// The index derives names and lower-cased keys its own way: they must be what the framework
// gives, and the preset order must be the natural order of those names, favourites first.
TEST (PresetIndex, NamesKeysAndOrderAreTheFrameworks)
{
    const juce::File root ("/tmp/orbisk-index-root");
    const char* files[] = {
        "Pad 10.vlx", "pad 2.vlx", "Pad 02.vlx", "Bank/.hidden.vlx", "Bank/.vlx", "Bank/a.b.c.vlx", "Bank/no extension",
        "Bank/trailing dot.", "Bank/Sub/ Lead.qvor", "Bank/Sub/lead.vlx", "B\xc3\xa4nke/\xc3\x89t\xc3\xa9 3.vlx",
        "B\xc3\xa4nke/ete 3.vlx", "User/Zed~.vlx", "User/zed_.vlx", "x.y/plain",
    };
    const char* texts[] = { "Ambient", "AMBIENT", "ambient", "", "Author 7", "\xc3\x84rger \xc3\x9c", "MiXeD cAsE", "tab\there", "~Tilde" };

    PresetVector list;
    std::unordered_set<juce::String> favourites;
    int i = 0;

    for (const auto* path : files)
    {
        const auto text = [&] (int offset) { return juce::String::fromUTF8 (texts[(i + offset) % static_cast<int> (std::size (texts))]); };
        const juce::StringArray tags { text (2), text (5), text (7) };
        auto preset = std::make_shared<Preset> (root.getChildFile (juce::String::fromUTF8 (path)), "obk4", text (1), juce::URL(),
                                                text (0), "", tags, "", juce::String (i), false);
        if (i % 5 == 0)
            favourites.insert (preset->hash);
        list.push_back (std::move (preset));
        ++i;
    }

    PresetIndex index;
    index.update (list, favourites, root);

    for (const auto& entry : index.getEntries())
    {
        const auto& preset = *entry.preset;
        EXPECT_EQ (entry.name, preset.file.getFileNameWithoutExtension()) << preset.file.getFullPathName();
        EXPECT_EQ (entry.categoryKey, preset.category.toLowerCase());
        EXPECT_EQ (entry.authorKey, preset.author.toLowerCase());
        for (int t = 0; t < preset.tags.size(); ++t)
            EXPECT_EQ (entry.tagKeys[t], preset.tags[t].toLowerCase());
    }

    // Values are counted ignoring case, named by their first preset.
    EXPECT_EQ (index.getCategories().find ("ambient"), index.getCategories().find ("AMBIENT"));

    const auto& entries = index.getEntries();
    const auto& sorted = index.getSortedIndices();
    ASSERT_EQ (sorted.size(), entries.size());

    for (size_t k = 1; k < sorted.size(); ++k)
    {
        const auto& a = entries[sorted[k - 1]];
        const auto& b = entries[sorted[k]];
        const auto aFavourite = favourites.count (a.preset->hash) != 0, bFavourite = favourites.count (b.preset->hash) != 0;

        EXPECT_TRUE (aFavourite == bFavourite ? a.preset->getName().compareNatural (b.preset->getName()) <= 0 : aFavourite)
            << a.preset->getName() << " before " << b.preset->getName();
    }
}
