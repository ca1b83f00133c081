#pragma once

#include "processor/OrbiskProcessor.h"
#include "ui/VelnorAudioProcessorEditor.h"

// The product's editor: the scalable multi-page shell with Orbisk's pages and the
// navigation bar of the preset browser. Built by OrbiskProcessor::createEditor once
// registerEditorFactory has run; the host owns and deletes it.
class OrbiskEditor : public VelnorAudioProcessorEditor<OrbiskProcessor>
{
public:
    explicit OrbiskEditor (OrbiskProcessor& processor);
    ~OrbiskEditor() override;

    std::unique_ptr<VelnorPage> createMainPage (bool usingOpenGL) override;
    std::unique_ptr<VelnorPage> createSettingsPage() override;
    std::unique_ptr<PageNavigationBar> createNavigationBar (std::unique_ptr<VelnorPage> settingsPage,
                                                            std::unique_ptr<VelnorPage> libraryPreview,
                                                            std::unique_ptr<VelnorPage> savePreview) override;

    // Makes OrbiskProcessor::createEditor build this editor. Idempotent.
    static void registerEditorFactory() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskEditor)
};
