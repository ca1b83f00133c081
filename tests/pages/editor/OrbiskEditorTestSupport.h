#pragma once

#include "../../ui/EditorTestSupport.h"

#include "pages/OrbiskEditor.h"
#include "pages/presets/VelnorNavBar.h"
#include "processor/OrbiskProcessor.h"

#include <gtest/gtest.h>

#include <memory>

inline VelnorNavBar& navBarOf (OrbiskEditor& editor)
{
    return *dynamic_cast<VelnorNavBar*> (editor.getNavigationBar());
}

// The product processor in redirected folders, its start-up scan finished.
class OrbiskEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<OrbiskProcessor>();
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! processor->getPresetManager().isScanning(); }, 10000));
    }

    void TearDown() override
    {
        processor.reset();
        pumpMessagesFor (20);
    }

    // An editor with its pages built (software unless useOGL is on and it is on screen).
    std::unique_ptr<OrbiskEditor> makeEditor()
    {
        auto editor = std::make_unique<OrbiskEditor> (*processor);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->getNavigationBar() != nullptr; }, 3000));
        return editor;
    }

    RedirectedFolders folders;
    std::unique_ptr<OrbiskProcessor> processor;
};

// Puts a component on the desktop as a top-level window and waits until it is showing.
inline bool showOnDesktop (juce::Component& component, int timeoutMs = 3000)
{
    component.setTopLeftPosition (40, 40);
    component.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    component.setVisible (true);
    return pumpMessagesUntil ([&] { return component.isShowing() && component.getPeer() != nullptr; }, timeoutMs);
}
