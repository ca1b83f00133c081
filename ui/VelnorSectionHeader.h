#pragma once

#include "ui/VelnorLabel.h"

// A section title between two rules: a 12-pixel rule, the title from x 14, then a rule from
// 2 pixels after the title to the right edge.
class VelnorSectionHeader : public VelnorLabel
{
public:
    VelnorSectionHeader (const juce::String& name, const juce::String& text, VelnorParameterFloat* uiScaleParameter);

    void paint (juce::Graphics& g) override;
};
