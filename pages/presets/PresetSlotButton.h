#pragma once

#include "ui/FilledButton.h"

// The preset bar's A/B slot button: "A / B" with the active slot's letter at full strength.
// The preset bar writes activeSlot from the preset manager and handles the click. Both slot
// buttons draw their text in the button's content colour (VelnorButtonColourIds::contentColourId)
// in every state, also over the fill of the pressed look.
class PresetSlotButton : public FilledButton
{
public:
    explicit PresetSlotButton (VelnorParameterFloat* uiScale);
    ~PresetSlotButton() override;

    void paintContent (juce::Graphics& g) override;

    int activeSlot = 0;     // 0 A, 1 B
};

// Copies the active slot into the other: "A > B" / "B > A", or "A = B" / "B = A" at half
// strength while the slots hold the same sound.
class PresetSlotCopyButton : public FilledButton
{
public:
    explicit PresetSlotCopyButton (VelnorParameterFloat* uiScale);
    ~PresetSlotCopyButton() override;

    void paintContent (juce::Graphics& g) override;

    // The text and whether it is drawn at half alpha, for the current fields.
    juce::String getContentText() const;

    int activeSlot = 0;
    bool slotsIdentical = false;
};
