// Feeds arbitrary bytes to the native preset reader; whatever it accepts is written with the
// preset writer and read back, and must come back with the same values. Writing the record
// read back once more must give the same bytes: the writer is a fixed point.

#include "FuzzSupport.h"

#include "presets/Preset.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const Preset::XxHasher hasher;

[[noreturn]] void fault (const char* what, const juce::String& first, const juce::String& second)
{
    std::fprintf (stderr, "preset round trip: %s differs:\n%s\n----\n%s\n", what, first.toRawUTF8(), second.toRawUTF8());
    std::abort();
}

juce::var readRoot (const juce::File& file)
{
    return readJsonFileWithinLimits (file, Preset::getFileLimits());
}

juce::String asText (const juce::var& value)
{
    return juce::JSON::toString (value, true, 15);
}

// The address that reading a saved preset gives back. The query part is never written, and
// a written file always has "author_url" inside "creator", where an empty one reads as
// "http://" (a file without "creator" reads as an empty address).
juce::String writtenAddress (const juce::URL& url)
{
    const auto address = url.toString (false);
    return address.isEmpty() ? juce::String ("http://") : address;
}

// b is a itself, saved and read back.
void expectSame (const Preset& a, const Preset& b)
{
    const auto check = [] (const char* what, const juce::String& x, const juce::String& y)
    {
        if (x != y)
            fault (what, x, y);
    };

    check ("plug-in id", a.pluginId, b.pluginId);
    check ("author", a.author, b.author);
    check ("author URL", writtenAddress (a.authorUrl), b.authorUrl.toString (false));
    check ("category", a.category, b.category);
    check ("subcategory", a.subcategory, b.subcategory);
    check ("tags", a.tags.joinIntoString ("\n"), b.tags.joinIntoString ("\n"));
    check ("description", a.description, b.description);
    check ("hash", a.hash, b.hash);

    if (a.legacy || b.legacy)
        fault ("legacy flag", juce::String ((int) a.legacy), juce::String ((int) b.legacy));
}

// Reads a file that must be accepted.
std::unique_ptr<Preset> readBack (const juce::File& file)
{
    try
    {
        return std::unique_ptr<Preset> (Preset::fromFile (file, hasher, nullptr));
    }
    catch (const Preset::ReadError& e)
    {
        fault ("acceptance", "written file refused: " + juce::String (e.what()), file.loadFileAsString());
    }
}

std::unique_ptr<Preset> copyOf (const Preset& preset, const juce::File& file, const juce::var& state)
{
    return std::unique_ptr<Preset> (Preset::create (file, preset.pluginId, preset.author, preset.authorUrl, preset.category,
                                                    preset.subcategory, preset.tags, preset.description, state, hasher));
}

void save (Preset& preset, const juce::var& root)
{
    const auto result = preset.saveToFile (root[PresetKeys::processorState], root[PresetKeys::midiMappings]);
    if (result.failed())
        fault ("save", "written", result.getErrorMessage());
}

void roundTrip (const uint8_t* data, size_t size)
{
    const auto folder = FuzzSupport::get().scratchFolder();
    const auto input = folder.getChildFile ("input.vlx");

    if (! input.replaceWithData (data, size))
        return;

    std::unique_ptr<Preset> original;
    try
    {
        original.reset (Preset::fromFile (input, hasher, nullptr));
    }
    catch (const Preset::ReadError&)
    {
        return;
    }

    // Saved under another extension, as the save page may: the writer gives it the native one.
    const auto root = readRoot (input);
    auto copy = copyOf (*original, folder.getChildFile ("copy.txt"), root[PresetKeys::processorState]);
    save (*copy, root);

    if (copy->file != folder.getChildFile ("copy.vlx"))
        fault ("file", folder.getChildFile ("copy.vlx").getFullPathName(), copy->file.getFullPathName());

    auto readCopy = readBack (copy->file);
    expectSame (*original, *readCopy);
    expectSame (*copy, *readCopy);

    const auto writtenRoot = readRoot (copy->file);
    for (const auto* key : { PresetKeys::processorState, PresetKeys::midiMappings })
        if (asText (root[key]) != asText (writtenRoot[key]))
            fault (key, asText (root[key]), asText (writtenRoot[key]));

    // Saving what was read back writes the same bytes again. The one value that a first save
    // may still change is an empty author address, which the written file gives as "http://".
    auto again = copyOf (*readCopy, folder.getChildFile ("again.vlx"), writtenRoot[PresetKeys::processorState]);
    save (*again, writtenRoot);

    auto previous = copy->file;
    if (original->authorUrl.toString (false).isEmpty())
    {
        const auto readAgain = readBack (again->file);
        expectSame (*readCopy, *readAgain);

        const auto againRoot = readRoot (again->file);
        auto third = copyOf (*readAgain, folder.getChildFile ("third.vlx"), againRoot[PresetKeys::processorState]);
        save (*third, againRoot);

        previous = again->file;
        again = std::move (third);
    }

    juce::MemoryBlock first, second;
    previous.loadFileAsData (first);
    again->file.loadFileAsData (second);
    if (first != second)
        fault ("second save", first.toString(), second.toString());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    roundTrip (data, size);
    FuzzSupport::endInput();
    return 0;
}
