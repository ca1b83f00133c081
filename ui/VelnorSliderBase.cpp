#include "ui/VelnorSliderBase.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/VelnorContext.h"

namespace
{
void setUpCaption (juce::Label& label, juce::Component& owner)
{
    owner.addAndMakeVisible (label);
    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (juce::Justification::centred);
    label.setBorderSize ({ 0, 2, 0, 2 });
}
}

VelnorSliderBase::VelnorSliderBase (juce::RangedAudioParameter* parameterToControl, ManagedTimerSource* timerSourceToUse,
                                    bool showNameWhenIdle, VelnorParameterFloat* uiScaleParameter)
    : ParameterSlider (parameterToControl, timerSourceToUse),
      valueLabel (parameterToControl->getName (20),
                  parameterToControl->getText (parameterToControl->getValue(), 5), uiScaleParameter),
      nameLabel (parameterToControl->getName (20), parameterToControl->getName (10), uiScaleParameter),
      nameWhenIdle (showNameWhenIdle),
      shortName (parameterToControl->getName (10)),
      uiScale (uiScaleParameter)
{
    setUpCaption (valueLabel, *this);
    valueLabel.addListener (this);
    valueLabel.setVisible (! nameWhenIdle);
    valueLabel.setWantsKeyboardFocus (true);

    setUpCaption (nameLabel, *this);
    nameLabel.setVisible (nameWhenIdle);

    setSliderSnapsToMousePosition (false);
    setRange (0.0, 1.0, 0.0);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setBufferedToImage (false);
}

VelnorSliderBase::VelnorSliderBase (juce::RangedAudioParameter* parameterToControl, const VelnorContext& context,
                                    const juce::String& name)
    : VelnorSliderBase (parameterToControl, context.timerSource, true, context.uiScale)
{
    setShortName (name);
}

VelnorSliderBase::~VelnorSliderBase()
{
    valueLabel.removeListener (this);
    valueLabel.setLookAndFeel (nullptr);
}

void VelnorSliderBase::refreshValueText()
{
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void VelnorSliderBase::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    setValue (getValueFromText (editor.getText()), juce::dontSendNotification);
    valueChanged();

    // The label copies the editor's text once this returns: hand it the formatted value.
    editor.setText (valueLabel.getText(), false);
}

void VelnorSliderBase::showValue()
{
    valueLabel.setVisible (true);
    nameLabel.setVisible (false);
    idleTicks = 0;
}

void VelnorSliderBase::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    alpha = active ? 1.0f : 0.5f;
    repaint();
}

void VelnorSliderBase::setShortName (const juce::String& text)
{
    shortName = text;
    nameLabel.setText (shortName, juce::dontSendNotification);
}

void VelnorSliderBase::setArcOrigin (float newOrigin)
{
    if (newOrigin == arcOrigin)
        return;

    arcOrigin = newOrigin;
    repaint();
}

void VelnorSliderBase::mouseEnter (const juce::MouseEvent& e)
{
    ParameterSlider::mouseEnter (e);
    showValue();
}

void VelnorSliderBase::mouseDoubleClick (const juce::MouseEvent&)
{
    showValue();
    valueLabel.showEditor();
}

void VelnorSliderBase::lookAndFeelChanged()
{
    setActive (active);

    if (auto* velnorLookAndFeel = dynamic_cast<VelnorLookAndFeel*> (&getLookAndFeel()))
        valueLabel.setLookAndFeel (&velnorLookAndFeel->valueLookAndFeel);
}

void VelnorSliderBase::startedDragging()
{
    ParameterSlider::startedDragging();
    showValue();
}

void VelnorSliderBase::valueChanged()
{
    ParameterSlider::valueChanged();
    refreshValueText();
    showValue();
}

juce::String VelnorSliderBase::getTextFromValue (double value)
{
    if (auto* floatParameter = dynamic_cast<VelnorParameterFloat*> (parameter))
        return floatParameter->getDisplayText (static_cast<float> (value), 1024, numDecimals, showUnit);

    return ParameterSlider::getTextFromValue (value);
}

juce::Colour VelnorSliderBase::withAlphaTimes (juce::Colour colour, float factor)
{
    const auto newAlpha = juce::jlimit (0, 255, juce::roundToInt (static_cast<float> (colour.getAlpha()) * factor));
    return colour.withAlpha (static_cast<juce::uint8> (newAlpha));
}

bool VelnorSliderBase::isParameterHighlighted() const
{
    if (auto* extender = dynamic_cast<const VelnorParameterExtender*> (parameter))
        return extender->highlighted;

    return false;
}

juce::Colour VelnorSliderBase::getHighlightColour() const
{
    if (auto* extender = dynamic_cast<const VelnorParameterExtender*> (parameter))
        return extender->highlightColour;

    return {};
}

juce::Font VelnorSliderBase::getValueFont()
{
    return valueLabel.getLookAndFeel().getLabelFont (valueLabel);
}

bool VelnorSliderBase::isMouseOverOrDraggingThis() const
{
    for (auto& mouseSource : juce::Desktop::getInstance().getMouseSources())
        if (mouseSource.getComponentUnderMouse() == this && (mouseSource.isDragging() || ! mouseSource.isTouch()))
            return true;

    return false;
}

void VelnorSliderBase::managedTimerCallback()
{
    if (isMouseOverOrDraggingThis())
    {
        idleTicks = 0;
    }
    else
    {
        ++idleTicks;

        if (nameWhenIdle && idleTicks >= idleTicksBeforeName)
        {
            // Hiding does not close a label's editor by itself; closing applies what was typed.
            if (valueLabel.isBeingEdited())
                valueLabel.hideEditor (false);

            nameLabel.setVisible (true);
            valueLabel.setVisible (false);
        }
    }

    updateFromParameter();
}

bool VelnorSliderBase::updateFromParameter()
{
    if (! ParameterSlider::updateFromParameter())
        return false;

    refreshValueText();
    showValue();
    return true;
}
