#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class OrbiskEditor;

namespace orbisk::snapshot
{
// One named picture: prepares a freshly built editor (its pages exist, the main page is on
// show) and returns the component to capture, normally the editor itself. A target that
// shows a component of its own builds it into `keepAlive`, which lives until the capture.
struct Target
{
    juce::String name;
    juce::String description;
    std::function<juce::Component* (OrbiskEditor& editor, std::unique_ptr<juce::Component>& keepAlive)> prepare;
};

// Every target, in the order the snapshot script renders them. To add a page or a
// component, append an entry in SnapshotTargets.cpp.
const std::vector<Target>& getTargets();

const Target* findTarget (const juce::String& name);
} // namespace orbisk::snapshot
