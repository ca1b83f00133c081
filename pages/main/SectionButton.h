#pragma once

#include "ui/ParameterToggleButton.h"

// The square on/off switch in a section's title row: two open brackets, with a dot while on.
// The main page names it OrbiskMainPage::SectionButton.
class SectionButton : public ParameterToggleButton
{
public:
    using ParameterToggleButton::ParameterToggleButton;
    ~SectionButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // The two brackets for a button of the given size.
    static juce::Path makeBrackets (float width, float height);
};
