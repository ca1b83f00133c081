#pragma once

#include "pages/main/HighlightableControl.h"
#include "ui/VelnorContext.h"
#include "ui/VerticalVelnorSlider.h"

// A mixer fader with its name on the thumb, inside the highlight frame's margin.
// The main page names it OrbiskMainPage::HighlightableVerticalSlider.
class HighlightableVerticalSlider : public HighlightableControl
{
public:
    HighlightableVerticalSlider (juce::RangedAudioParameter* parameter, const VelnorContext& context, const juce::String& name);
    ~HighlightableVerticalSlider() override;

    void resized() override;

    VerticalVelnorSlider slider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HighlightableVerticalSlider)
};
