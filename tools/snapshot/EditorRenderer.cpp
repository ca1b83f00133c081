#include "tools/snapshot/EditorRenderer.h"

#include "pages/OrbiskEditor.h"
#include "processor/OrbiskProcessor.h"
#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "state/VelnorIds.h"

#include <juce_events/juce_events.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace orbisk::snapshot
{
const juce::StringArray& getSchemeNames()
{
    static const juce::StringArray names { "velnor", "modern", "bravolt" };
    return names;
}

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return done();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

bool pumpUntilIdle (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (juce::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

    return true;
}

void configure (OrbiskProcessor& processor, int scheme, float scale, bool openGL)
{
    processor.useOGL->setValueNotifyingHost (openGL ? 1.0f : 0.0f);
    processor.colorscheme->setValueNotifyingHost (processor.colorscheme->convertTo0to1 (static_cast<float> (scheme)));
    processor.uiscale->setPlainValueNotifyingHost (scale);
}

EditorSession::EditorSession (OrbiskProcessor& processor, bool onScreen)
    : editor (std::make_unique<OrbiskEditor> (processor))
{
    if (onScreen)
    {
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
    }

    // The pages are built from a message the constructor posts.
    if (! pumpUntil ([this] { return editor->getNavigationBar() != nullptr; }, 5000))
        return;

    // As the host would: no display limit applies to a scale the host sets.
    editor->actionListenerCallback (VelnorIds::uiScaleChanged);
}

EditorSession::~EditorSession()
{
    keepAlive.reset();
    editor.reset();
    pumpFor (10);
}

bool EditorSession::hasPages() const
{
    return editor->getNavigationBar() != nullptr;
}

juce::Component& EditorSession::show (const Target& target, int settleMs)
{
    keepAlive.reset();
    shown = target.prepare (*editor, keepAlive);
    pumpUntilIdle (5000);
    pumpFor (settleMs);
    return *shown;
}

juce::Image EditorSession::paint() const
{
    jassert (shown != nullptr);
    return shown->createComponentSnapshot (shown->getLocalBounds(), true, 1.0f);
}

juce::Result writePng (const juce::Image& image, const juce::File& file)
{
    if (file.getParentDirectory().createDirectory().failed())
        return juce::Result::fail ("cannot create " + file.getParentDirectory().getFullPathName());

    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return juce::Result::fail ("cannot write " + file.getFullPathName());

    return juce::Result::ok();
}
} // namespace orbisk::snapshot
