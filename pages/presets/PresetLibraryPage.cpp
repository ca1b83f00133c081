#include "pages/presets/PresetLibraryPage.h"

PresetLibraryPage::PresetLibraryPage (VelnorAudioProcessor&, std::unique_ptr<VelnorPage> previewPage, VelnorParameterBool*,
                                      VelnorParameterFloat* scale, ManagedTimerSource&)
    : PlaceholderPage ("Library page", true, 240, scale), preview (std::move (previewPage))
{
}

PresetLibraryPage::~PresetLibraryPage() = default;
