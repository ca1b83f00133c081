#pragma once

#include <juce_core/juce_core.h>

// The file-system locations the plug-in uses. Each can be redirected, first by a
// process-wide override (tests) and then by an environment variable, so that nothing
// but a real host session ever writes to the user's folders.
//   music:   ORBISK_MUSIC_DIR    (the user's Music folder; per-product data lives below it)
//   support: ORBISK_SUPPORT_DIR  (system-wide application support, where installers stage files)
//   temp:    ORBISK_TEMP_DIR     (temporary files)
struct VelnorPaths
{
    enum class Location { music, support, temp };

    static juce::File get (Location location);

    static juce::File getMusicFolder()   { return get (Location::music); }
    static juce::File getSupportFolder() { return get (Location::support); }
    static juce::File getTempFolder()    { return get (Location::temp); }

    // An empty file removes the override. Call from the message thread before use.
    static void setOverride (Location location, const juce::File& folder);
};

// The maker's folder ("Velnor Audio") inside the (redirectable) Music folder. Creates nothing.
juce::File getMakerFolder();
