#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Walks the preset files (native and legacy extension) below a root folder, hidden ones
// included, following links to folders but never round a cycle. Only the types of the
// folder entries are read, not every file's attributes, which keeps a walk over a large
// library short. Safe on any thread; the order of the files is the file system's.
class PresetFileWalker
{
public:
    // relativePath: "/"-separated below the root (root.getChildFile gives the file);
    // progress: 0 to 1, estimated from the share of folders done. Returning false stops
    // the walk.
    using Visitor = std::function<bool (const juce::String& relativePath, float progress)>;

    // False when the visitor stopped the walk.
    static bool walk (const juce::File& root, const Visitor& visit);

    // Whether a file name carries one of the preset extensions (ignoring case where the
    // platform's file names do).
    static bool isPresetFileName (const juce::String& name);
};
