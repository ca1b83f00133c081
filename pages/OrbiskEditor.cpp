#include "pages/OrbiskEditor.h"

#include "pages/presets/VelnorNavBar.h"
#include "ui/PlaceholderPage.h"
#include "ui/VelnorLookAndFeel.h"

OrbiskEditor::OrbiskEditor (OrbiskProcessor& p)
    : VelnorAudioProcessorEditor<OrbiskProcessor> (p, std::make_unique<VelnorLookAndFeel> (p.uiscale))
{
}

OrbiskEditor::~OrbiskEditor() = default;

std::unique_ptr<VelnorPage> OrbiskEditor::createMainPage (bool)
{
    return std::make_unique<PlaceholderPage> ("Main page", true, 188, productProcessor->uiscale);
}

std::unique_ptr<VelnorPage> OrbiskEditor::createSettingsPage()
{
    return std::make_unique<PlaceholderPage> ("Settings page", false, -1, productProcessor->uiscale);
}

std::unique_ptr<PageNavigationBar> OrbiskEditor::createNavigationBar (std::unique_ptr<VelnorPage> settingsPage,
                                                                      std::unique_ptr<VelnorPage> libraryPreview,
                                                                      std::unique_ptr<VelnorPage> savePreview)
{
    return std::make_unique<VelnorNavBar> (*productProcessor, std::move (settingsPage), std::move (libraryPreview),
                                           std::move (savePreview), *this, productProcessor->active);
}

void OrbiskEditor::registerEditorFactory() noexcept
{
    OrbiskProcessor::setEditorFactory ([] (OrbiskProcessor& p) -> juce::AudioProcessorEditor* { return new OrbiskEditor (p); });
}
