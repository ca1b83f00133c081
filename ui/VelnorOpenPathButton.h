#pragma once

#include "ui/VelnorPathButton.h"

// Stroked only, with rounded ends.
class VelnorOpenPathButton : public VelnorPathButton
{
public:
    using VelnorPathButton::VelnorPathButton;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
