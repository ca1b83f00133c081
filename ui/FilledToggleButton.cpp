#include "ui/FilledToggleButton.h"

#include "processor/VelnorParameter.h"
#include "ui/ControlDrawing.h"
#include "ui/FilledButton.h"

FilledToggleButton::FilledToggleButton (VelnorParameter* param, ManagedTimerSource* timerSource, VelnorParameterFloat* scale)
    : ParameterToggleButton (param, timerSource), uiScale (scale)
{
    setBufferedToImage (true);
}

void FilledToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    FilledButton::paintBackground (g, *this, backgroundAlpha);
    g.setFont (FilledButton::makeFont (*this, fontSize, uiScale));
    const auto brackets = FilledButton::makeBracketPath (getWidth(), getHeight());

    const bool highlighted = parameter != nullptr && parameter->highlighted;
    const auto highlight = parameter != nullptr ? parameter->highlightColour : juce::Colour();

    if (getToggleState())
    {
        g.fillAll (findColour (juce::ToggleButton::tickColourId));
        g.setColour (highlighted ? highlight : findColour (juce::ToggleButton::tickDisabledColourId));
        g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
        g.setColour (highlighted ? highlight : findColour (juce::ToggleButton::textColourId));
        g.drawRect (getLocalBounds().toFloat(), 1.0f);
        return;
    }

    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.drawText (offText.isNotEmpty() ? offText : getButtonText(), getLocalBounds(), juce::Justification::centred, true);
    g.setColour (highlighted ? highlight : findColour (juce::ToggleButton::tickColourId));
    g.strokePath (brackets, ControlDrawing::stroke (1.0f));
}
