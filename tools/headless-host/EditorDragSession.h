#pragma once

#include "tools/headless-host/HeadlessHost.h"
#include "tools/headless-host/SignalAnalysis.h"

#include <span>
#include <vector>

namespace orbisk::host
{
// A press, a move and a release of the real pointer over the plug-in's editor.
struct EditorDrag
{
    juce::String parameter;       // the parameter the control edits (any key findParameter takes)
    juce::Point<int> start;       // in the plug-in view's pixels, from its top-left corner
    juce::Point<int> offset;      // pointer travel while the button is held, in pixels
};

// One parameter event as the host's component handler delivered it.
struct ParameterEvent
{
    char kind = 0;                // 'b' begin gesture, 's' value set, 'e' end gesture
    float value = 0.0f;           // normalised, for 's'
};

struct DragResult
{
    EditorDrag drag;
    juce::String error;                        // empty when the drag could be made
    std::vector<ParameterEvent> events;        // for the dragged parameter, in order
    juce::StringArray otherParameters;         // ids of other parameters that saw events
    float valueBefore = 0.0f, valueAfter = 0.0f;
    juce::String textBefore, textAfter;

    // The same signal rendered from a fresh start before and after the drag, and once more
    // before it, so that a difference can be told from the plug-in's own variation.
    std::vector<ChannelLevels> levelsBefore, levelsAfter;
    float difference = 0.0f;                   // largest sample difference, before vs after
    float repeatDifference = 0.0f;             // largest sample difference, before vs before

    // "b", then one "s" or more, then "e", and nothing else.
    bool hasCompleteGesture() const;
    juce::String eventKinds() const;
};

struct DragSession
{
    bool opened = false;
    juce::Rectangle<int> viewBounds;           // the plug-in view in screen pixels
    juce::String error;
    std::vector<DragResult> drags;
};

struct DragSessionOptions
{
    int settleMs = 600;                        // after the window shows, before the first drag
    int holdMs = 0;                            // extra time with the editor open at the end
    double sampleRate = 48000.0;
    double renderSeconds = 3.0;
};

// Opens the plug-in's editor in a top-level window (needs a display with the XTEST
// extension), performs each drag with the server's real pointer, listens to the
// parameter callbacks that the plug-in makes through the host's component handler and
// renders the demo signal around each drag; then closes the editor. Message thread.
DragSession runEditorDrags (HeadlessHost& host, std::span<const EditorDrag> drags,
                            const DragSessionOptions& options = {});
} // namespace orbisk::host
