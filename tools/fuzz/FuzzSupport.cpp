#include "FuzzSupport.h"

#include "state/VelnorPaths.h"

#include <cstdlib>
#include <string>

namespace juce
{
// The framework's own single-message dispatch on Linux (modal loops are disabled).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
struct SilentLogger : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

// A folder of its own for every process: the jobs of a long run share one temporary folder,
// and a name picked as not yet existing could be picked by two of them at once.
juce::File makeRoot()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orbisk-fuzz-XXXXXX")
                       .getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        std::abort();
    return juce::File (juce::String (pattern));
}
} // namespace

FuzzSupport& FuzzSupport::get()
{
    // Never destroyed: libFuzzer may leave through exit() from any input.
    static auto* support = new FuzzSupport();
    return *support;
}

FuzzSupport::FuzzSupport()
    : root (makeRoot()),
      silentLogger (std::make_unique<SilentLogger>())
{
    static juce::File rootToRemove;
    rootToRemove = root;
    std::atexit ([] { rootToRemove.deleteRecursively(); });

    for (auto [location, name] : { std::pair { VelnorPaths::Location::music, "Music" },
                                   std::pair { VelnorPaths::Location::support, "Support" },
                                   std::pair { VelnorPaths::Location::temp, "Temp" } })
    {
        root.getChildFile (name).createDirectory();
        VelnorPaths::setOverride (location, root.getChildFile (name));
    }

    scratchFolder().createDirectory();
    juce::Logger::setCurrentLogger (silentLogger.get());
}

OrbiskProcessor& FuzzSupport::processor()
{
    if (orbisk == nullptr)
    {
        orbisk = std::make_unique<OrbiskProcessor>();
        dispatchPendingMessages();
    }

    return *orbisk;
}

void FuzzSupport::dispatchPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void FuzzSupport::endInput()
{
    dispatchPendingMessages();
    juce::StringPool::getGlobalPool().garbageCollect();
}
