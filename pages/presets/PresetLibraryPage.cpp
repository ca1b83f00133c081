#include "pages/presets/PresetLibraryPage.h"

#include "ui/VelnorColourIds.h"

PresetLibraryPage::PresetLibraryPage (VelnorAudioProcessor& p, std::unique_ptr<VelnorPage> previewPage, VelnorParameterBool*,
                                      VelnorParameterFloat*, ManagedTimerSource&)
    : processor (p), preview (std::move (previewPage))
{
    setName ("Preset Library");
}

PresetLibraryPage::~PresetLibraryPage() = default;

void PresetLibraryPage::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::backgroundColourId));
    g.setColour (findColour (VelnorColourIds::textColourId));
    g.setFont (getLookAndFeel().getAlertWindowFont().withHeight (24.0f));
    g.drawText ("Preset library (stand-in)", getLocalBounds(), juce::Justification::centred);
}
