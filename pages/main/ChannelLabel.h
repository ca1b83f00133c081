#pragma once

#include "ui/VelnorLabel.h"

// "LEFT" / "RIGHT" caption of the delay block, centred between two thin rules.
// The main page names it OrbiskMainPage::ChannelLabel.
class ChannelLabel : public VelnorLabel
{
public:
    using VelnorLabel::VelnorLabel;
    ~ChannelLabel() override;

    void paint (juce::Graphics& g) override;
};
