// Feeds arbitrary bytes to the preset readers (native and legacy) through a preset file,
// and applies whatever they accept to the product processor.

#include "FuzzSupport.h"

#include "presets/Preset.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::get().processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& support = FuzzSupport::get();
    const auto file = support.scratchFolder().getChildFile ("input.vlx");

    if (! file.replaceWithData (data, size))
        return 0;

    const Preset::XxHasher hasher;
    const Preset::IdValidator validator ("obk4");
    const bool respectLocks = size > 0 && (data[0] & 1) != 0;

    for (const bool legacy : { false, true })
    {
        try
        {
            std::unique_ptr<Preset> preset (legacy ? Preset::fromLegacyFile (file, hasher, &validator)
                                                   : Preset::fromFile (file, hasher, &validator));
            (void) preset->applyTo (support.processor(), respectLocks);
        }
        catch (const Preset::ReadError&)
        {
        }
    }

    FuzzSupport::endInput();
    return 0;
}
