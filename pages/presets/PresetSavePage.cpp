#include "pages/presets/PresetSavePage.h"

#include "processor/VelnorAudioProcessor.h"

PresetSavePage::PresetSavePage (VelnorAudioProcessor& processor, std::unique_ptr<VelnorPage> previewPage, ManagedTimerSource&,
                                VelnorParameterBool*)
    : PlaceholderPage ("Save page", false, -1, processor.uiscale), preview (std::move (previewPage))
{
}

PresetSavePage::~PresetSavePage() = default;
