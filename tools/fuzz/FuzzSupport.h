#pragma once

#include "processor/OrbiskProcessor.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>

// libFuzzer's entry points, defined by each target.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Process-wide set-up shared by the fuzz targets: the framework initialised, every
// file-system location redirected into a private temporary folder (removed at exit),
// logging silenced, and one product processor built once.
class FuzzSupport
{
public:
    static FuzzSupport& get();

    OrbiskProcessor& processor() { return *orbisk; }
    juce::File scratchFolder() const { return root.getChildFile ("Scratch"); }

    // Delivers every pending message, so queued notifications never pile up.
    static void dispatchPendingMessages();

private:
    FuzzSupport();

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File root;
    std::unique_ptr<juce::Logger> silentLogger;
    std::unique_ptr<OrbiskProcessor> orbisk;
};
