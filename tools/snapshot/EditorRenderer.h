#pragma once

#include "tools/snapshot/SnapshotTargets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrbiskEditor;
class OrbiskProcessor;

// Builds the real editor in-process and paints a target through the software renderer.
// Shared by orbisk-snapshot and the reference-picture tests, so that both show the pages
// set up the same way.
namespace orbisk::snapshot
{
// The colour schemes by name, in the order of the processor's scheme parameter.
const juce::StringArray& getSchemeNames();

// Dispatches messages on the message thread until done() holds or the time runs out.
// Returns done().
bool pumpUntil (const std::function<bool()>& done, int timeoutMs);

// Dispatches what is pending, and whatever arrives within the given time.
void pumpFor (int milliseconds);

// Dispatches messages until none is pending (at most timeoutMs). Returns false on a
// queue that never empties.
bool pumpUntilIdle (int timeoutMs);

// The look a picture is taken in: colour scheme (index into getSchemeNames()), UI scale and
// whether the editor may draw through OpenGL. Set as a host sets parameters.
void configure (OrbiskProcessor& processor, int scheme, float scale, bool openGL);

// A freshly built editor on the processor, with its pages, as a host shows it.
class EditorSession
{
public:
    // With onScreen the editor is also put on the desktop (needs a display).
    explicit EditorSession (OrbiskProcessor& processor, bool onScreen = false);
    ~EditorSession();

    // False when the editor built no pages in time.
    bool hasPages() const;

    OrbiskEditor& getEditor() noexcept { return *editor; }

    // Prepares the target, lets the updates it queued run (settleMs at least) and returns
    // the component to capture.
    juce::Component& show (const Target& target, int settleMs);

    // The shown component, painted through the software renderer at its own size.
    juce::Image paint() const;

    EditorSession (const EditorSession&) = delete;
    EditorSession& operator= (const EditorSession&) = delete;

private:
    std::unique_ptr<OrbiskEditor> editor;
    std::unique_ptr<juce::Component> keepAlive;
    juce::Component* shown = nullptr;
};

// Writes the image as PNG, replacing the file and creating its folder.
juce::Result writePng (const juce::Image& image, const juce::File& file);
} // namespace orbisk::snapshot
