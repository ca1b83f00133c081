#pragma once

#include "ui/VelnorPathButton.h"

// Filled and outlined; the accent colour while selected.
class VelnorClosedPathButton : public VelnorPathButton
{
public:
    using VelnorPathButton::VelnorPathButton;

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
