#pragma once

#include "ui/VelnorLookAndFeel.h"

// The product's look and feel: the shared one with its own combo boxes (a bracket frame in
// the accent colour, a thin chevron, the box's own font size scaled by the UI scale).
class OrbiskLookAndFeel : public VelnorLookAndFeel
{
public:
    using VelnorLookAndFeel::VelnorLookAndFeel;
    ~OrbiskLookAndFeel() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // The frame (two brackets) and chevron for a box of the given size and button area.
    static juce::Path makeComboBoxFrame (int width, int height);
    static juce::Path makeComboBoxChevron (int buttonX, int buttonY, int buttonW, int buttonH);
    static juce::Rectangle<int> comboBoxTextBounds (int width, int height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskLookAndFeel)
};
