#include "ui/VerticalLine.h"

#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

void VerticalLine::paint (juce::Graphics& g)
{
    g.setColour (findColour (VelnorColourIds::foregroundColourId)
                     .interpolatedWith (findColour (VelnorColourIds::backgroundColourId), shade));
    const auto x = ControlDrawing::pixelCentre (static_cast<float> (getWidth()) / 2.0f);
    g.drawLine (x, 0.5f, x, static_cast<float> (getHeight()) + 0.5f, 1.0f);
}

void VerticalLine::resized()
{
    repaint();
}
