#include "pages/presets/PresetSavePage.h"

#include "ui/VelnorColourIds.h"

PresetSavePage::Strip::Strip (PresetSavePage& page)
{
    addAndMakeVisible (backButton);
    backButton.setWantsKeyboardFocus (false);
    backButton.onClick = [&page] { page.exitPage(); };
}

void PresetSavePage::Strip::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetSavePage::Strip::resized()
{
    backButton.setBounds (getLocalBounds().removeFromRight (juce::jmin (getWidth(), 3 * getHeight())).reduced (getHeight() / 6));
}

PresetSavePage::PresetSavePage (VelnorAudioProcessor& p, std::unique_ptr<VelnorPage> previewPage, ManagedTimerSource&,
                                VelnorParameterBool*)
    : processor (p), preview (std::move (previewPage)), navigation (*this)
{
    setName ("Preset Save");
}

PresetSavePage::~PresetSavePage() = default;

void PresetSavePage::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::backgroundColourId));
    g.setColour (findColour (VelnorColourIds::textColourId));
    g.setFont (getLookAndFeel().getAlertWindowFont().withHeight (24.0f));
    g.drawText ("Save preset (stand-in)", getLocalBounds(), juce::Justification::centred);
}
