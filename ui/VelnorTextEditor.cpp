#include "ui/VelnorTextEditor.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

VelnorTextEditor::VelnorTextEditor (VelnorParameterFloat* scale)
    : juce::TextEditor (juce::String()), uiScale (scale)
{
    if (uiScale != nullptr)
        uiScale->addListener (this);

    applyScaledFont();
}

VelnorTextEditor::~VelnorTextEditor()
{
    if (uiScale != nullptr)
        uiScale->removeListener (this);

    cancelPendingUpdate();
}

void VelnorTextEditor::applyScaledFont()
{
    const auto scale = UiScale::factor (uiScale);
    const auto font = getFont().withHeight (fontHeight * scale);
    setFont (font);
    applyFontToAllText (font);
}

void VelnorTextEditor::lookAndFeelChanged()
{
    setColour (juce::TextEditor::textColourId, findColour (VelnorColourIds::textColourId));
    applyFontToAllText (getFont());
}

void VelnorTextEditor::parameterValueChanged (int, float)
{
    triggerAsyncUpdate();
}

void VelnorTextEditor::handleAsyncUpdate()
{
    applyScaledFont();
}
