#include "ui/ValueLookAndFeel.h"

#include "ui/ControlDrawing.h"
#include "ui/EmbeddedFonts.h"

ValueLookAndFeel::ValueLookAndFeel()
    : valueFont (&EmbeddedFonts::getDisplay())
{
}

juce::Path ValueLookAndFeel::getTickShape (float height)
{
    return ControlDrawing::tickShape (height);
}

juce::Font ValueLookAndFeel::getPopupMenuFont()
{
    return valueFont->withHeight (18.0f);
}

void ValueLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                  int& idealWidth, int& idealHeight)
{
    ControlDrawing::idealPopupMenuItemSize (getPopupMenuFont(), text, isSeparator, standardMenuItemHeight,
                                            idealWidth, idealHeight);
}

void ValueLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                     int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));
    ControlDrawing::drawBracketComboBox (g, width, height, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font ValueLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return valueFont->withHeight (14.0f);
}

juce::Font ValueLookAndFeel::getLabelFont (juce::Label& label)
{
    return valueFont->withHeight (juce::jmin (static_cast<float> (label.getHeight()), label.getFont().getHeight()));
}
