#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VelnorParameterFloat;

// The cross that closes a page, drawn in a centred square inset by line widths.
class VelnorExitButton : public juce::Button
{
public:
    VelnorExitButton (int insetInLineWidthsToUse, VelnorParameterFloat* uiScaleParameter);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The square the cross fills, in whole pixels.
    juce::Rectangle<int> getCrossSquare() const;

private:
    const int insetInLineWidths;
    VelnorParameterFloat* const uiScale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorExitButton)
};
