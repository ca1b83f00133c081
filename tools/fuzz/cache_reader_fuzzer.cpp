// Feeds arbitrary bytes to the readers of the index cache, which comes from the preset root
// and so from outside:
// - the flat JSON reader claims to accept only what the guarded parser (the framework's, behind
//   checks of the raw text) reads alike, so whatever it accepts must give that parser's
//   values, member by member;
// - bytes that form one number of JSON's grammar, as the value of a member, are taken by the
//   flat reader exactly when the guarded parser takes them: it may refuse other texts the
//   guarded parser reads, but no number the cache could hold;
// - the bytes as ".cache": every preset read must lie below the root, and writing the list
//   read and reading it again must give the same list and tree hash.

#include "FuzzSupport.h"

#include "presets/PresetLibrary.h"
#include "state/FlatJsonReader.h"
#include "state/JsonHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
[[noreturn]] void fault (const char* what, const juce::String& first, const juce::String& second)
{
    std::fprintf (stderr, "cache reader: %s differs:\n%s\n----\n%s\n", what, first.toRawUTF8(), second.toRawUTF8());
    std::abort();
}

// A member as the flat reader saw it, with texts decoded.
struct Member
{
    FlatJsonReader::Value::Type type;
    juce::String text;
    bool flag = false;
    juce::StringArray strings;
};

juce::String fromUtf8 (std::string_view bytes)
{
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

// Duplicate names: the framework keeps the last value, so the map does too.
void expectFrameworkValues (const std::map<juce::String, Member>& members, const char* data, size_t size)
{
    using Type = FlatJsonReader::Value::Type;

    const auto text = juce::String::fromUTF8 (data, static_cast<int> (size));
    const auto parsed = parseJsonWithinLimits (text);
    auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        fault ("acceptance", "flat reader accepted, the guarded parser refused", text);

    const auto& properties = object->getProperties();
    if (properties.size() != static_cast<int> (members.size()))
        fault ("member count", juce::String (properties.size()), juce::String (members.size()));

    for (const auto& entry : members)
    {
        const auto& name = entry.first;
        const auto& member = entry.second;
        if (! properties.contains (juce::Identifier (name)))
            fault ("member name", name, text);

        const auto& value = properties[juce::Identifier (name)];
        const auto same = [&]
        {
            switch (member.type)
            {
                case Type::string:  return value.isString() && value.toString() == member.text;
                case Type::boolean: return value.isBool() && static_cast<bool> (value) == member.flag;
                case Type::null:    return value.isVoid();
                // Number texts are not read by any caller: only the kind is held to.
                case Type::number:  return value.isInt() || value.isInt64() || value.isDouble();
                case Type::stringArray:
                {
                    const auto* array = value.getArray();
                    if (array == nullptr || array->size() != member.strings.size())
                        return false;
                    for (int i = 0; i < array->size(); ++i)
                        if (! array->getReference (i).isString() || array->getReference (i).toString() != member.strings[i])
                            return false;
                    return true;
                }
            }
            return false;
        }();

        if (! same)
            fault ("value", name + ": " + member.text + member.strings.joinIntoString ("|"), juce::JSON::toString (value, true));
    }
}

void checkFlatReader (const char* data, size_t size)
{
    std::map<juce::String, Member> decoded, raw;

    const auto decodedRead = FlatJsonReader::readObject (data, size, [&] (const juce::String& name, FlatJsonReader::Value& value)
    {
        decoded[name] = { value.type, value.text, value.flag, value.strings };
    });

    const auto rawRead = FlatJsonReader::readMembers (data, size, [&] (std::string_view name, FlatJsonReader::Value& value)
    {
        Member member { value.type, value.type == FlatJsonReader::Value::Type::string ? fromUtf8 (value.utf8) : value.text,
                        value.flag, {} };
        for (const auto& s : value.utf8Strings)
            member.strings.add (fromUtf8 (s));
        raw[fromUtf8 (name)] = std::move (member);
    });

    if (decodedRead != rawRead)
        fault ("acceptance of the two forms", juce::String ((int) decodedRead), juce::String ((int) rawRead));

    if (! decodedRead)
        return;

    expectFrameworkValues (decoded, data, size);
    expectFrameworkValues (raw, data, size);
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber (const char* p, const char* end)
{
    const auto digits = [&]
    {
        const auto* first = p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        return p - first;
    };

    if (p != end && *p == '-')
        ++p;
    if (p != end && *p == '0')
        ++p;
    else if (digits() == 0)
        return false;
    if (p != end && *p == '.' && (++p, digits() == 0))
        return false;
    if (p != end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (digits() == 0)
            return false;
    }
    return p == end;
}

void checkNumber (const char* data, size_t size)
{
    if (! isJsonNumber (data, data + size))
        return;

    const auto text = "{\"n\": " + std::string (data, size) + "}";
    const auto flat = FlatJsonReader::readMembers (text.data(), text.size(), [] (std::string_view, FlatJsonReader::Value&) {});
    const auto guarded = parseJsonWithinLimits (juce::String (text)).isObject();

    if (flat != guarded)
        fault ("verdict on a number", flat ? "flat reader accepted, the guarded parser refused"
                                           : "flat reader refused, the guarded parser accepted", juce::String (text));
}

juce::String describe (const Preset& p)
{
    return juce::StringArray { p.file.getFullPathName(), p.pluginId, p.author, p.authorUrl.toString (false), p.category,
                               p.subcategory, p.tags.joinIntoString ("|"), p.description, p.hash, juce::String ((int) p.legacy) }
        .joinIntoString ("\n");
}

void checkCacheFile (const juce::File& root, const uint8_t* data, size_t size)
{
    if (! root.getChildFile (".cache").replaceWithData (data, size))
        return;

    Preset::XxHasher hasher;
    const PresetLibrary library (root, hasher, nullptr, nullptr);

    PresetVector list;
    juce::String treeHash;
    if (! library.readCache (list, treeHash))
        return;

    for (const auto& preset : list)
        if (! preset->file.isAChildOf (root))
            fault ("place", "a preset outside the root", preset->file.getFullPathName());

    library.writeCache (list, treeHash);

    PresetVector again;
    juce::String hashAgain;
    if (! library.readCache (again, hashAgain))
        fault ("acceptance", "written cache refused", root.getChildFile (".cache").loadFileAsString());

    if (hashAgain != treeHash)
        fault ("tree hash", treeHash, hashAgain);
    if (again.size() != list.size())
        fault ("entry count", juce::String (list.size()), juce::String (again.size()));

    for (size_t i = 0; i < list.size(); ++i)
        if (describe (*list[i]) != describe (*again[i]))
            fault ("entry", describe (*list[i]), describe (*again[i]));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::get().scratchFolder().getChildFile ("CacheRoot").createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    checkFlatReader (reinterpret_cast<const char*> (data), size);
    checkNumber (reinterpret_cast<const char*> (data), size);
    checkCacheFile (FuzzSupport::get().scratchFolder().getChildFile ("CacheRoot"), data, size);

    FuzzSupport::endInput();
    return 0;
}
