#pragma once

#include "pages/main/HighlightableControl.h"
#include "pages/main/OrbiskMiniLabelKnob.h"
#include "ui/VelnorContext.h"

// A compact knob (value text on show) inside the highlight frame's margin.
// The main page names it OrbiskMainPage::HighlightableMiniLabelKnob.
class HighlightableMiniLabelKnob : public HighlightableControl
{
public:
    HighlightableMiniLabelKnob (juce::RangedAudioParameter* parameter, const VelnorContext& context);
    ~HighlightableMiniLabelKnob() override;

    void resized() override;

    OrbiskMiniLabelKnob knob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HighlightableMiniLabelKnob)
};
