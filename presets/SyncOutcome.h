#pragma once

#include <juce_core/juce_core.h>

// The result of one factory-preset installation: kept by the preset manager and shown by
// the editor's sync-error overlay. A plain value.
struct SyncOutcome
{
    // The status words are the ones the installation log prints.
    enum Status : juce::int32
    {
        idle     = 0,   // stopped before it concluded
        skipped  = 1,   // no staging folder, or the installation lock was not had in time
        upToDate = 2,
        synced   = 3,
        failed   = 4    // see code
    };

    juce::int32 status = idle;
    juce::int32 code = 0;           // failure code 1 to 7; 0 when none
    juce::String step;              // "payload", "probe", "migrate", "copy", "stamp" or "unexpected"
    juce::String path;
    juce::String systemError;       // "<errno> <message>", or empty
    juce::String detail;
    juce::String payloadVersion;
    juce::String logFile;           // empty when the run wrote no log
    bool presetsChanged = false;
};

// "VL-SYNC-" and the code as at least two digits; empty for 0.
inline juce::String getSyncSupportCode (int code)
{
    if (code == 0)
        return {};

    return "VL-SYNC-" + juce::String (code).paddedLeft ('0', 2);
}

// "idle", "skipped", "up to date", "synced" or "failed"; empty for any other status.
inline juce::String getSyncStatusWord (int status)
{
    switch (status)
    {
        case SyncOutcome::idle:     return "idle";
        case SyncOutcome::skipped:  return "skipped";
        case SyncOutcome::upToDate: return "up to date";
        case SyncOutcome::synced:   return "synced";
        case SyncOutcome::failed:   return "failed";
        default:                    return {};
    }
}
