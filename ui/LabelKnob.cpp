#include "ui/LabelKnob.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorContext.h"

#include <array>
#include <cmath>

LabelKnob::LabelKnob (juce::RangedAudioParameter* parameterToControl, const VelnorContext& context, const juce::String& name)
    : VelnorSliderBase (parameterToControl, context, name),
      captionLabel (name, name, context.uiScale)
{
    addAndMakeVisible (captionLabel);
    captionLabel.setVisible (false);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setBufferedToImage (true);
    LabelKnob::refreshValueText();
}

LabelKnob::~LabelKnob() = default;

void LabelKnob::showValue()
{
    refreshValueText();
    VelnorSliderBase::showValue();
    captionLabel.setVisible (true);
}

void LabelKnob::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    const auto textColour = getLookAndFeel().findColour (juce::Label::textColourId).withAlpha (active ? 1.0f : 0.5f);

    for (auto* label : { &nameLabel, &captionLabel, &valueLabel })
        label->setColour (juce::Label::textColourId, textColour);

    repaint();
}

void LabelKnob::setShortName (const juce::String& text)
{
    VelnorSliderBase::setShortName (text);
}

void LabelKnob::managedTimerCallback()
{
    // The base increments the count afterwards, so the caption goes one tick after the name returns.
    if (! isMouseOverOrDraggingThis() && nameWhenIdle && idleTicks >= idleTicksBeforeName)
        captionLabel.setVisible (false);

    VelnorSliderBase::managedTimerCallback();
}

void LabelKnob::resized()
{
    juce::Slider::resized();
    const auto w = getWidth();
    const auto h = static_cast<double> (getHeight());
    nameLabel.setBounds (0, 0, w, getHeight());
    captionLabel.setBounds (0, static_cast<int> (inset + 0.1 * h), w, static_cast<int> (0.15 * h));
    valueLabel.setBounds (inset, static_cast<int> (inset + 0.3 * h), w - 2 * inset, static_cast<int> (0.6 * h - inset));
    refreshValueText();
}

void LabelKnob::refreshValueText()
{
    const auto border = valueLabel.getBorderSize();
    const auto available = juce::jmin (getWidth(), getHeight()) - (border.getLeft() + border.getRight());
    const auto value = static_cast<float> (getValue());
    const auto font = getValueFont();
    const auto widthOf = [&font] (const juce::String& text) { return static_cast<int> (std::ceil (font.getStringWidthFloat (text))); };

    auto* floatParameter = dynamic_cast<VelnorParameterFloat*> (parameter);
    const auto withUnit = floatParameter != nullptr ? floatParameter->getDisplayText (value, 1024, numDecimals, true)
                                                    : parameter->getText (value, 1024);
    juce::String text = withUnit;

    if (widthOf (withUnit) > available)
    {
        const auto withoutUnit = floatParameter != nullptr ? floatParameter->getDisplayText (value, 1024, numDecimals, false)
                                                           : withUnit;
        const auto minimumWidth = static_cast<float> (widthOf (withoutUnit)) * valueLabel.getMinimumHorizontalScale();
        text = static_cast<float> (available) < minimumWidth ? juce::String() : withoutUnit;
    }

    valueLabel.setText (text, juce::dontSendNotification);
}

void LabelKnob::paint (juce::Graphics& g)
{
    drawKnob (g, 0.0f, 0.0f, static_cast<float> (getWidth()), static_cast<float> (getHeight()));
}

void LabelKnob::drawKnob (juce::Graphics& g, float, float, float width, float height)
{
    const auto i = static_cast<float> (inset);
    auto W = width - 2.0f * i;
    auto H = height - 2.0f * i;
    W = W < 2.0f ? 1.0f : W;
    H = H < 2.0f ? 1.0f : H;
    const auto cx = width / 2.0f;

    const auto a = std::floor (cx - W / 4.0f);
    const auto b = std::floor (cx + W / 4.0f);
    const auto L = std::floor (cx - W / 2.0f);
    const auto R = std::floor (cx + W / 2.0f - 0.5f);
    const auto T = i;
    const auto B = std::floor (H - i);

    const std::array<juce::Point<float>, 6> corners { { { a, B }, { L, B }, { L, T }, { R, T }, { R, B }, { b, B } } };
    const auto at = [] (juce::Point<float> p) { return p.translated (0.5f, 0.5f); };

    juce::Path track;
    track.startNewSubPath (at (corners[0]));
    for (size_t k = 1; k < corners.size(); ++k)
        track.lineTo (at (corners[k]));

    const auto trackLength = (a - L) + 2.0f * (B - T) + (R - L) + (R - b);
    const auto pv = static_cast<float> (getValue()) * trackLength;
    const auto po = arcOrigin * trackLength;
    const auto s0 = juce::jmin (pv, po);
    const auto s1 = juce::jmax (pv, po);

    juce::Path dot, arc;
    bool arcStarted = false;
    float s = 0.0f;

    for (size_t k = 0; k + 1 < corners.size(); ++k)
    {
        const auto p0 = at (corners[k]);
        const auto p1 = at (corners[k + 1]);
        const auto len = p0.getDistanceFrom (p1);

        if (len <= 0.0f)
            continue;

        const auto pointAt = [&] (float fraction) { return p0 + (p1 - p0) * fraction; };
        const auto inSegment = [] (float fraction) { return fraction >= 0.0f && fraction <= 1.0f; };
        const auto fv = (pv - s) / len;
        const auto f0 = (s0 - s) / len;
        const auto f1 = (s1 - s) / len;

        if (inSegment (fv))
            dot.addEllipse (juce::Rectangle<float> (2.0f * i, 2.0f * i).withCentre (pointAt (fv)));

        if (inSegment (f0))
        {
            arc.startNewSubPath (pointAt (f0));
            arcStarted = true;
        }

        if (inSegment (f1))
        {
            if (arcStarted)
                arc.lineTo (pointAt (f1));
            break;
        }

        if (arcStarted && f0 <= 1.0f)
            arc.lineTo (p1);

        s += len;
    }

    const auto editing = valueLabel.isBeingEdited();
    g.setColour (editing ? findColour (juce::Slider::textBoxTextColourId)
                         : withAlphaTimes (findColour (VelnorColourIds::backgroundColourId), panelAlpha));
    g.fillRect (juce::Rectangle<float> (ControlDrawing::pixelCentre (cx - W / 2.0f), 0.5f, W, H));

    const auto highlighted = isParameterHighlighted();
    const auto sliderBackground = findColour (juce::Slider::backgroundColourId);
    const auto trackBase = highlighted ? getHighlightColour() : findColour (juce::Slider::textBoxTextColourId);
    const auto stroke = ControlDrawing::stroke (1.0f);

    g.setColour (trackBase.interpolatedWith (sliderBackground, 0.75f));
    g.strokePath (track, stroke);

    const auto arcColour = highlighted ? getHighlightColour() : findColour (juce::Slider::trackColourId);
    g.setColour (arcColour);
    g.strokePath (arc, stroke);

    g.setColour (findColour (juce::Slider::textBoxBackgroundColourId));
    g.fillPath (dot);
    g.setColour (arcColour);
    g.strokePath (dot, stroke);
}
