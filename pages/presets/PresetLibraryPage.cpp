#include "pages/presets/PresetLibraryPage.h"

PresetLibraryPage::PresetLibraryPage (VelnorAudioProcessor&, std::unique_ptr<VelnorPage> previewPage, VelnorParameterBool*,
                                      VelnorParameterFloat* uiScale, ManagedTimerSource&)
    : PlaceholderPage ("Library page", true, 240, uiScale), preview (std::move (previewPage))
{
}

PresetLibraryPage::~PresetLibraryPage() = default;
