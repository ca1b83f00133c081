#include "pages/main/OrbiskMiniLabelKnob.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/ControlDrawing.h"

OrbiskMiniLabelKnob::OrbiskMiniLabelKnob (juce::RangedAudioParameter* parameterToControl, ManagedTimerSource* timerSourceToUse,
                                          VelnorParameterFloat* uiScaleParameter, bool showName)
    : VelnorSliderBase (parameterToControl, timerSourceToUse, showName, uiScaleParameter)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
}

OrbiskMiniLabelKnob::~OrbiskMiniLabelKnob() = default;

juce::Path OrbiskMiniLabelKnob::makeOutline (float w, float h)
{
    return ControlDrawing::frameOpenAtBottom (1.5f, 1.5f, w - 1.5f, h - 1.5f, 0.25f * w, 0.75f * w);
}

float OrbiskMiniLabelKnob::getValueProportion() const
{
    const auto span = getMaximum() - getMinimum();
    return span > 0.0 ? static_cast<float> ((getValue() - getMinimum()) / span) : 0.0f;
}

void OrbiskMiniLabelKnob::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    const auto fill = valueLabel.isBeingEdited()
                          ? withAlphaTimes (findColour (juce::Slider::textBoxTextColourId), alpha)
                          : withAlphaTimes (withAlphaTimes (findColour (juce::Slider::textBoxBackgroundColourId), panelAlpha), alpha);
    g.fillAll (fill);

    const auto outline = makeOutline (w, h);
    const bool highlighted = isParameterHighlighted();
    const auto stroke = ControlDrawing::stroke (1.0f);

    const auto outlineBase = highlighted ? getHighlightColour() : findColour (juce::Slider::textBoxTextColourId);
    g.setColour (withAlphaTimes (outlineBase.interpolatedWith (findColour (juce::Slider::backgroundColourId), 0.75f), alpha));
    g.strokePath (outline, stroke);

    const float p = juce::jlimit (0.0f, 1.0f, getValueProportion());
    const float a = juce::jmin (arcOrigin, p);
    const float b = juce::jmax (arcOrigin, p);
    const float L = outline.getLength();
    const auto valueColour = highlighted ? getHighlightColour() : findColour (juce::Slider::trackColourId);

    if (b > a && L > 0.0f)
    {
        const float dashes[] = { 0.0f, L * a, L * (b - a), L * (1.0f - b) };
        juce::Path stretch;
        stroke.createDashedStroke (stretch, outline, dashes, 4);
        g.setColour (valueColour);
        g.fillPath (stretch);
    }

    const auto q = outline.getPointAlongPath (L * p);
    const juce::Rectangle<float> marker (q.x - 1.0f, q.y - 1.0f, 2.0f, 2.0f);
    g.setColour (findColour (juce::Slider::textBoxBackgroundColourId));
    g.fillRect (marker);
    g.setColour (valueColour);
    g.drawRect (marker, 1.0f);
}

void OrbiskMiniLabelKnob::resized()
{
    juce::Slider::resized();
    const int w = getWidth();
    const int h = getHeight();
    nameLabel.setBounds (0, 0, w, h);
    valueLabel.setBounds (0, 4, juce::jmax (0, w), juce::jmax (0, h - 8));
    refreshValueText();
}

void OrbiskMiniLabelKnob::refreshValueText()
{
    const auto value = static_cast<float> (getValue());
    juce::String text;

    if (auto* floatParameter = dynamic_cast<VelnorParameterFloat*> (parameter))
        text = floatParameter->getDisplayText (value, 1024, numDecimals, showUnit);
    else
        text = parameter->getText (value, 1024);

    if (valueTextOverride)
        if (const auto overridden = valueTextOverride(); overridden.isNotEmpty())
            text = overridden;

    valueLabel.setText (text, juce::dontSendNotification);
}
