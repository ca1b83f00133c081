#pragma once

#include "tools/headless-host/HeadlessHost.h"

#include <functional>

namespace orbisk::host
{
// What one open / resize / close cycle of a plug-in's editor saw.
struct EditorCycle
{
    bool opened = false;
    juce::Rectangle<int> openedBounds;   // the host window as the plug-in first sized it
    juce::Rectangle<int> resizedBounds;  // after the plug-in resized itself to the new UI scale
    juce::String error;
};

// Opens the plug-in's editor through its VST3 view in a top-level window (needs a display),
// keeps it open for `milliseconds` while serving messages, makes the plug-in resize its view
// by setting its "uiscale" parameter to `resizeScale` (when it has one, and then back), and
// closes it by deleting the editor, as a DAW does: the embedded view is never taken off the
// desktop first. Message thread.
EditorCycle runEditorCycle (HeadlessHost& host, int milliseconds, float resizeScale);

// The process's resident memory in bytes (Linux), 0 when unknown.
juce::int64 getResidentMemoryBytes();
} // namespace orbisk::host
