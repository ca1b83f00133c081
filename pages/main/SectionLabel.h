#pragma once

#include "ui/VelnorLabel.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A section title on an accent band that brightens under the text while the section's
// on/off parameter is on (always, without a parameter). Parameter callbacks may come from
// any thread and only schedule a repaint.
// The main page names it OrbiskMainPage::SectionLabel.
class SectionLabel : public VelnorLabel,
                     public juce::AudioProcessorParameter::Listener,
                     public juce::AsyncUpdater
{
public:
    SectionLabel (VelnorParameterFloat* uiScale, const juce::String& name, const juce::String& text,
                  juce::AudioProcessorParameter* sectionParameter);
    ~SectionLabel() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    bool isActive() const;

    // The band's gradient for a label of width w and text width tw.
    static juce::ColourGradient makeBand (juce::Colour accent, int w, int tw, bool active);

    juce::AudioProcessorParameter* const sectionParameter;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionLabel)
};
