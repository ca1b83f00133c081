// The fuzz gate's source of new inputs: libFuzzer's mutations of a target's stored inputs,
// from a fixed seed, written to numbered files in $ORBISK_FUZZ_INPUTS. Nothing here depends
// on what the inputs do in the target, so the same seed gives the same files on every machine;
// the targets themselves finish work on timers and threads, and would steer libFuzzer to
// different inputs from one run to the next.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const char* const folder = std::getenv ("ORBISK_FUZZ_INPUTS");
    static unsigned long count = 0;

    if (folder == nullptr)
        return 0;

    char name[4096];
    std::snprintf (name, sizeof (name), "%s/%09lu", folder, ++count);

    auto* file = std::fopen (name, "wb");
    if (file == nullptr || std::fwrite (data, 1, size, file) != size || std::fclose (file) != 0)
    {
        std::perror (name);
        std::abort();
    }

    return 0;
}
