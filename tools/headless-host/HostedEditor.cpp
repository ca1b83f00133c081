#include "tools/headless-host/HostedEditor.h"

#include <fstream>
#include <memory>
#include <unistd.h>

namespace orbisk::host
{
EditorCycle runEditorCycle (HeadlessHost& host, int milliseconds, float resizeScale)
{
    EditorCycle cycle;
    auto& instance = host.getInstance();

    if (! instance.hasEditor())
    {
        cycle.error = "the plug-in has no editor";
        return cycle;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
    {
        cycle.error = "the plug-in created no editor";
        return cycle;
    }

    editor->setTopLeftPosition (60, 60);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    if (! HeadlessHost::pumpMessagesUntil ([&] { return editor->isShowing() && ! editor->getBounds().isEmpty(); }, HeadlessHost::showTimeoutMs))
    {
        cycle.error = "the editor window never showed";
        return cycle;
    }

    cycle.opened = true;
    HeadlessHost::pumpMessages (juce::jmin (milliseconds, 200));
    cycle.openedBounds = editor->getBounds();

    // The plug-in sizes its view from its UI scale: a change of it must reach this window
    // through the view's resize request.
    if (const auto before = host.getText ("uiscale"); before.isNotEmpty())
    {
        const auto originalValue = host.getNormalised ("uiscale");
        host.setText ("uiscale", juce::String (resizeScale));
        const auto expectedWidth = static_cast<int> (1000.0f * resizeScale);
        HeadlessHost::pumpMessagesUntil ([&] { return editor->getWidth() == expectedWidth; }, HeadlessHost::showTimeoutMs);
        cycle.resizedBounds = editor->getBounds();

        if (originalValue)
            host.setNormalised ("uiscale", *originalValue);
    }

    HeadlessHost::pumpMessages (juce::jmax (0, milliseconds - 200));

    // Deleting the editor detaches and releases the plug-in's view.
    editor.reset();
    HeadlessHost::pumpMessages (20);
    return cycle;
}

juce::int64 getResidentMemoryBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long long size = 0, resident = 0;

    if (! (statm >> size >> resident))
        return 0;

    return static_cast<juce::int64> (resident) * static_cast<juce::int64> (sysconf (_SC_PAGESIZE));
}
} // namespace orbisk::host
