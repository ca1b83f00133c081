#include "ui/VelnorClosedPathButton.h"

#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

void VelnorClosedPathButton::setSelected (bool shouldBeSelected)
{
    if (shouldBeSelected == selected)
        return;

    selected = shouldBeSelected;
    repaint();
}

void VelnorClosedPathButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (findColour (selected ? VelnorColourIds::accentColourId : VelnorColourIds::backgroundColourId));
    g.fillPath (path);
    g.setColour (findColour (selected ? VelnorColourIds::accentColourId : VelnorColourIds::textColourId));
    g.strokePath (path, ControlDrawing::stroke (1.0f));
}
