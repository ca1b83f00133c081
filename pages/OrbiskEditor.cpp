#include "pages/OrbiskEditor.h"

#include "pages/main/OrbiskMainPageContainer.h"
#include "pages/main/OrbiskSettingsPage.h"
#include "pages/presets/VelnorNavBar.h"
#include "pages/main/OrbiskLookAndFeel.h"

OrbiskEditor::OrbiskEditor (OrbiskProcessor& p)
    : VelnorAudioProcessorEditor<OrbiskProcessor> (p, std::make_unique<OrbiskLookAndFeel> (p.uiscale))
{
}

OrbiskEditor::~OrbiskEditor() = default;

std::unique_ptr<VelnorPage> OrbiskEditor::createMainPage (bool usingOpenGL)
{
    return std::make_unique<OrbiskMainPageContainer> (*processor, this, usingOpenGL);
}

std::unique_ptr<VelnorPage> OrbiskEditor::createSettingsPage()
{
    return std::make_unique<OrbiskSettingsPage> (*processor, this);
}

std::unique_ptr<PageNavigationBar> OrbiskEditor::createNavigationBar (std::unique_ptr<VelnorPage> settingsPage,
                                                                      std::unique_ptr<VelnorPage> libraryPreview,
                                                                      std::unique_ptr<VelnorPage> savePreview)
{
    return std::make_unique<VelnorNavBar> (*processor, std::move (settingsPage), std::move (libraryPreview),
                                           std::move (savePreview), *this, processor->active);
}

void OrbiskEditor::registerEditorFactory() noexcept
{
    OrbiskProcessor::setEditorFactory ([] (OrbiskProcessor& p) -> juce::AudioProcessorEditor* { return new OrbiskEditor (p); });
}
