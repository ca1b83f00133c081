#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look and feel of value read-outs: every text in the display face at fixed,
// unscaled heights. Its colours are set by the owning VelnorLookAndFeel's colour scheme.
class ValueLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ValueLookAndFeel();

    juce::Path getTickShape (float height) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;

private:
    const juce::Font* valueFont = nullptr;
};
