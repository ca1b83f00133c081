#pragma once

#include "ui/VelnorLabel.h"

// The text box of every combo box: the selected item's text, centred in the part of the
// box left of the arrow, inset from the left; draws no background.
class VelnorComboBoxLabel : public VelnorLabel
{
public:
    explicit VelnorComboBoxLabel (VelnorParameterFloat* uiScale);

    void paint (juce::Graphics& g) override;

    // Left inset of the text in a label of size w x h for a text tw pixels wide.
    static int getTextInset (int w, int h, int textWidth) noexcept;
};
