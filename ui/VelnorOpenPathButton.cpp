#include "ui/VelnorOpenPathButton.h"

#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

void VelnorOpenPathButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (findColour (VelnorColourIds::textColourId));
    g.strokePath (path, ControlDrawing::stroke (1.0f, juce::PathStrokeType::rounded));
}
