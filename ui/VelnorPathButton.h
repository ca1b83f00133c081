#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VelnorParameterFloat;

// An icon button that fits a vector shape, proportions kept, into its bounds less a margin
// (unscaled pixels, times the UI scale). The drawing is left to the variants
// (VelnorClosedPathButton, VelnorOpenPathButton).
class VelnorPathButton : public juce::Button
{
public:
    VelnorPathButton (const juce::Path& shapeToShow, int marginToUse, VelnorParameterFloat* uiScaleParameter);

    void resized() override;

    // The shape as fitted into the current bounds.
    const juce::Path& getFittedPath() const noexcept { return path; }

protected:
    juce::Path path;
    bool selected = false;

public:
    // The name the pages use for the drawing state (0 or 1); writing it does not repaint.
    bool& highlighted = selected;

private:
    const juce::Path shape;
    const int margin;
    VelnorParameterFloat* const uiScale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorPathButton)
};
