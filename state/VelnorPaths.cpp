#include "state/VelnorPaths.h"

#include <array>
#include <mutex>

namespace
{
struct Overrides
{
    std::mutex mutex;
    std::array<juce::File, 3> folders;
};

Overrides& overrides()
{
    static Overrides o;
    return o;
}

const char* environmentName (VelnorPaths::Location location)
{
    switch (location)
    {
        case VelnorPaths::Location::music:   return "ORBISK_MUSIC_DIR";
        case VelnorPaths::Location::support: return "ORBISK_SUPPORT_DIR";
        case VelnorPaths::Location::temp:    return "ORBISK_TEMP_DIR";
    }
    return "";
}

juce::File systemDefault (VelnorPaths::Location location)
{
    switch (location)
    {
        case VelnorPaths::Location::music:
            return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        case VelnorPaths::Location::support:
            return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
        case VelnorPaths::Location::temp:
            return juce::File::getSpecialLocation (juce::File::tempDirectory);
    }
    return {};
}
} // namespace

juce::File VelnorPaths::get (Location location)
{
    {
        auto& o = overrides();
        std::lock_guard<std::mutex> lock (o.mutex);
        const auto& folder = o.folders[static_cast<size_t> (location)];
        if (folder != juce::File())
            return folder;
    }

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (environmentName (location), {});
    if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);

    return systemDefault (location);
}

void VelnorPaths::setOverride (Location location, const juce::File& folder)
{
    auto& o = overrides();
    std::lock_guard<std::mutex> lock (o.mutex);
    o.folders[static_cast<size_t> (location)] = folder;
}

juce::File getMakerFolder()
{
    return VelnorPaths::getMusicFolder().getChildFile ("Velnor Audio");
}
