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
// logging silenced, and one product processor built on first use.
class FuzzSupport
{
public:
    static FuzzSupport& get();

    OrbiskProcessor& processor();
    juce::File scratchFolder() const { return root.getChildFile ("Scratch"); }

    // Delivers every pending message, so queued notifications never pile up.
    static void dispatchPendingMessages();

    // Called at the end of every input: delivers pending messages and drops the pooled
    // identifiers that the input's keys added. Otherwise most inputs end with more
    // allocations than releases, and libFuzzer runs each of them again to look for a leak.
    static void endInput();

private:
    FuzzSupport();

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File root;
    std::unique_ptr<juce::Logger> silentLogger;
    std::unique_ptr<OrbiskProcessor> orbisk;
};
