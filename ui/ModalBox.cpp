#include "ui/ModalBox.h"

#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

ModalBox::ModalBox (VelnorParameterFloat* scale, int width, int height, bool withOutline)
    : uiScale (scale), boxWidth (width), boxHeight (height), outlined (withOutline)
{
}

juce::Rectangle<int> ModalBox::boxArea() const
{
    const auto s = UiScale::factor (uiScale);
    const auto w = UiScale::px (static_cast<float> (boxWidth), s);
    const auto h = UiScale::px (static_cast<float> (boxHeight), s);
    return { getWidth() / 2 - w / 2, getHeight() / 2 - h / 2, w, h };
}

int ModalBox::titleBandHeight() const
{
    return juce::jmax (0, UiScale::px (24, uiScale));
}

void ModalBox::paint (juce::Graphics& g)
{
    const auto box = boxArea();
    const auto foreground = findColour (VelnorColourIds::foregroundColourId);
    const auto background = findColour (VelnorColourIds::backgroundColourId);

    g.fillAll (juce::Colour (0xcc000000));
    g.setColour (background);
    g.fillRect (box);
    g.setColour (background.interpolatedWith (foreground, 0.2f));
    g.fillRect (box.withHeight (titleBandHeight()));

    if (outlined)
    {
        g.setColour (foreground);
        g.drawRect (box, 1);
    }
}
