#include "tests/plugin/PluginTestSupport.h"

#include <elf.h>

#include <cstring>
#include <set>
#include <string>

using namespace orbisk::test;

namespace
{
// Names of the symbols a shared object exports: defined, global or weak, default visibility.
std::set<std::string> exportedSymbols (const juce::File& sharedObject, juce::String& error)
{
    juce::MemoryBlock file;
    std::set<std::string> names;

    if (! sharedObject.loadFileAsData (file) || file.getSize() < sizeof (Elf64_Ehdr))
    {
        error = "cannot read " + sharedObject.getFullPathName();
        return names;
    }

    const auto* base = static_cast<const char*> (file.getData());
    const auto size = file.getSize();
    Elf64_Ehdr header;
    std::memcpy (&header, base, sizeof (header));

    if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shoff + static_cast<size_t> (header.e_shnum) * sizeof (Elf64_Shdr) > size)
    {
        error = "not a 64-bit ELF file";
        return names;
    }

    const auto section = [&] (size_t index)
    {
        Elf64_Shdr s;
        std::memcpy (&s, base + header.e_shoff + index * sizeof (Elf64_Shdr), sizeof (s));
        return s;
    };

    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        const auto symbols = section (i);

        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header.e_shnum)
            continue;

        const auto strings = section (symbols.sh_link);

        if (symbols.sh_offset + symbols.sh_size > size || strings.sh_offset + strings.sh_size > size)
        {
            error = "truncated symbol table";
            return names;
        }

        for (size_t offset = 0; offset + sizeof (Elf64_Sym) <= symbols.sh_size; offset += sizeof (Elf64_Sym))
        {
            Elf64_Sym sym;
            std::memcpy (&sym, base + symbols.sh_offset + offset, sizeof (sym));
            const auto binding = ELF64_ST_BIND (sym.st_info);

            if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strings.sh_size
                || ELF64_ST_VISIBILITY (sym.st_other) != STV_DEFAULT
                || (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE))
                continue;

            names.insert (std::string (base + strings.sh_offset + sym.st_name));
        }
    }

    return names;
}

juce::String joined (const std::set<std::string>& names)
{
    juce::StringArray list;
    for (const auto& n : names)
        list.add (n);
    return list.joinIntoString (", ");
}
} // namespace

TEST (Bundle, LoadsAndDescribesItselfAsTheStereoEffect)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    const auto version = juce::File (ORBISK_TEST_DATA_DIR).getSiblingFile ("..").getChildFile ("VERSION")
                             .loadFileAsString().trim();
    const auto& d = host->getDescription();

    EXPECT_EQ (host->getName(), "Orbisk");
    EXPECT_EQ (d.name, "Orbisk");
    EXPECT_EQ (d.manufacturerName, "Velnor");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.version, version);
    EXPECT_FALSE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;

    // A host that asks nothing of the bus layout gets stereo in and stereo out.
    EXPECT_EQ (host->getInstance().getTotalNumInputChannels(), 2);
    EXPECT_EQ (host->getInstance().getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (host->getInstance().acceptsMidi());
    EXPECT_FALSE (host->getInstance().producesMidi());
}

TEST (Bundle, AcceptsMonoAndStereoLayoutsAndRendersThem)
{
    struct Row { int ins, outs; };
    constexpr Row rows[] { { 2, 2 }, { 1, 2 }, { 1, 1 } };

    for (const auto& row : rows)
    {
        const auto setup = makeSetup (48000.0, 256, row.ins, row.outs);
        SCOPED_TRACE (describe (setup).toStdString());

        auto host = loadPrepared (setup);
        ASSERT_NE (host, nullptr);
        EXPECT_EQ (host->getInstance().getTotalNumInputChannels(), row.ins);
        EXPECT_EQ (host->getInstance().getTotalNumOutputChannels(), row.outs);

        const auto out = host->render (makeTestSignal (row.ins, 4800, setup.sampleRate, 7), 256);
        EXPECT_EQ (out.getNumChannels(), row.outs);
        EXPECT_EQ (out.getNumSamples(), 4800);
        EXPECT_EQ (orbisk::host::countNonFinite (out), 0);
    }
}

TEST (Bundle, ExposesTheWrappersBypassParameter)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    auto* bypass = host->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (64), "Bypass");
    EXPECT_EQ (bypass->getDefaultValue(), 0.0f);
    EXPECT_FALSE (host->isBypassed());

    // Hosts store automation of the bypass under the wrapper's fixed id 'byps'.
    const auto parameters = host->getParameters();
    const auto found = std::find_if (parameters.begin(), parameters.end(), [] (const auto& p) { return p.isBypass; });
    ASSERT_NE (found, parameters.end());
    EXPECT_EQ (found->id, juce::String (0x62797073u));
    EXPECT_EQ (std::count_if (parameters.begin(), parameters.end(), [] (const auto& p) { return p.isBypass; }), 1);

    EXPECT_TRUE (host->setBypassed (true));
    EXPECT_TRUE (host->isBypassed());
    EXPECT_EQ (host->getText ("Bypass"), bypass->getText (1.0f, 64));
}

TEST (Bundle, ExportsOnlyTheVst3EntryPoints)
{
    // Anything else exported, above all the replaced allocation operators, would stand in
    // for the host's own symbols once the bundle is loaded.
    juce::String error;
    const auto exported = exportedSymbols (bundleBinary(), error);
    ASSERT_TRUE (error.isEmpty()) << error;

    const std::set<std::string> expected { "GetPluginFactory", "ModuleEntry", "ModuleExit" };
    EXPECT_EQ (exported, expected) << "exported: " << joined (exported);

    for (const auto* allocator : { "_Znwm", "_Znam", "_ZdlPv", "_ZdlPvm", "_ZdaPv", "malloc", "free" })
        EXPECT_EQ (exported.count (allocator), 0u) << allocator;
}
