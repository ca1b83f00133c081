#include "ui/SimpleButton.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/ControlDrawing.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

SimpleButton::SimpleButton (const juce::String& buttonText, VelnorParameterFloat* scale)
    : juce::Button (buttonText), uiScale (scale)
{
    setBufferedToImage (true);
    setWantsKeyboardFocus (false);
}

void SimpleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto scale = UiScale::factor (uiScale);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setFont (getLookAndFeel().getAlertWindowFont().withHeight (fontHeight * scale));
    g.setColour (findColour (VelnorColourIds::foregroundColourId));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);

    const auto k = 0.2f * h;
    juce::Path brackets;
    brackets.startNewSubPath (0.0f, k);
    brackets.lineTo (0.0f, 0.0f);
    brackets.lineTo (k, 0.0f);
    brackets.startNewSubPath (w - k, 0.0f);
    brackets.lineTo (w, 0.0f);
    brackets.lineTo (w, k);
    brackets.startNewSubPath (w, h - k);
    brackets.lineTo (w, h);
    brackets.lineTo (w - k, h);
    brackets.startNewSubPath (k, h);
    brackets.lineTo (0.0f, h);
    brackets.lineTo (0.0f, h - k);

    g.setColour (findColour (VelnorColourIds::accentColourId));
    g.strokePath (brackets, ControlDrawing::stroke (2.0f));
}
