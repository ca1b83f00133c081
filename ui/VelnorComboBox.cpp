#include "ui/VelnorComboBox.h"

#include "processor/VelnorParameterChoice.h"
#include "ui/ControlDrawing.h"
#include "ui/ParameterEdit.h"

VelnorComboBox::VelnorComboBox (VelnorParameterChoice* parameterToControl, ManagedTimerSource* timerSourceToUse)
    : juce::ComboBox (parameterToControl->getName (256)),
      ManagedTimer (timerSourceToUse),
      parameter (parameterToControl)
{
    for (int i = 0; i < parameter->choices.size(); ++i)
        addItem (parameter->choices[i], i + 1);

    setWantsKeyboardFocus (false);
    VelnorComboBox::managedTimerCallback();
    addListener (this);
    setBufferedToImage (true);
}

VelnorComboBox::~VelnorComboBox()
{
    removeListener (this);
}

juce::AudioProcessorParameter* VelnorComboBox::getControlledParameter() const
{
    return parameter;
}

void VelnorComboBox::managedTimerCallback()
{
    const auto index = parameter->getIndex();

    if (index == shownIndex)
        return;

    shownIndex = index;
    setSelectedId (index + 1, juce::dontSendNotification);
}

void VelnorComboBox::comboBoxChanged (juce::ComboBox*)
{
    // The gesture is sent even when the item is already the parameter's: the pick was an edit.
    ParameterGesture gesture;
    gesture.begin ({ parameter });

    const auto index = getSelectedId() - 1;

    if (index != parameter->getIndex())
        ParameterEdit::write (*parameter, parameter->convertTo0to1 (static_cast<float> (index)));
}

void VelnorComboBox::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    const auto background = findColour (juce::ComboBox::backgroundColourId);
    const auto alpha = juce::jmin (255, juce::roundToInt (static_cast<float> (background.getAlpha()) * backgroundAlpha));
    g.setColour (background.withAlpha (static_cast<juce::uint8> (alpha)));
    g.fillRect (juce::Rectangle<float> (0.5f, 0.5f, w + 0.5f, h + 0.5f));

    juce::ComboBox::paint (g);

    if (! parameter->highlighted)
        return;

    g.setColour (parameter->highlightColour);
    g.strokePath (makeHighlightPath (getWidth(), getHeight()), ControlDrawing::stroke (1.0f));
}

juce::Path VelnorComboBox::makeHighlightPath (int width, int height)
{
    return ControlDrawing::bracketPair (static_cast<float> (width), static_cast<float> (height),
                                        ControlDrawing::LowerBracketStart::edge);
}
