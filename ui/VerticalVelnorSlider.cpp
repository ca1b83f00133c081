#include "ui/VerticalVelnorSlider.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/ControlDrawing.h"
#include "ui/LabelTextWidth.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorContext.h"

#include <cmath>
#include <limits>

namespace
{
// A number with k decimals, rounded half up, written as the parameters write their values.
juce::String formatRoundedHalfUp (double number, int decimals)
{
    if (decimals > 0)
    {
        const auto step = std::pow (10.0, -decimals);
        return juce::String (std::floor (number / step + 0.5) * step, decimals);
    }

    const auto rounded = std::floor (number + 0.5);

    if (rounded >= static_cast<double> (std::numeric_limits<int>::min()) && rounded < static_cast<double> (std::numeric_limits<int>::max()))
        return juce::String (static_cast<int> (rounded));

    return juce::String (rounded, 0);
}

int lengthWithoutMinus (const juce::String& text)
{
    return text.removeCharacters ("-").length();
}
} // namespace

VerticalVelnorSlider::VerticalVelnorSlider (juce::RangedAudioParameter* parameterToControl, const VelnorContext& context)
    : VelnorSliderBase (parameterToControl, context, {})
{
    setSliderStyle (juce::Slider::LinearVertical);
    setBufferedToImage (true);
}

VerticalVelnorSlider::~VerticalVelnorSlider() = default;

float VerticalVelnorSlider::getThumbCentreY (double value)
{
    const auto q = 1.0f - static_cast<float> (valueToProportionOfLength (value));
    return (static_cast<float> (getHeight()) - 2.0f - thumbHeight) * q + thumbHeight / 2.0f + 1.0f;
}

juce::Rectangle<float> VerticalVelnorSlider::getThumbBounds (float centreY) const
{
    const auto halfWidth = static_cast<float> (getWidth()) / 2.0f;
    const auto x0 = std::floor (halfWidth - thumbWidth / 2.0f);
    const auto x1 = std::floor (halfWidth + thumbWidth / 2.0f);
    const auto y0 = std::floor (centreY - thumbHeight / 2.0f);
    const auto y1 = std::floor (centreY + thumbHeight / 2.0f);
    return { x0 + 1.5f, y0 + 1.5f, juce::jmax (0.0f, x1 - x0 - 2.0f), juce::jmax (0.0f, y1 - y0 - 2.0f) };
}

void VerticalVelnorSlider::layoutCaptions()
{
    const auto thumb = getThumbBounds (getThumbCentreY (getValue()));
    const auto x = juce::roundToInt (thumb.getX());
    const auto y = juce::roundToInt (thumb.getY());
    const auto bw = juce::roundToInt (thumb.getWidth());
    const auto bh = juce::roundToInt (thumb.getHeight());
    valueLabel.setBounds (x, y + 1, juce::jmax (bw, 0), juce::jmax (bh - 2, 0));
    nameLabel.setBounds (x, y, bw, bh);
}

void VerticalVelnorSlider::resized()
{
    juce::Slider::resized();

    if (uiScale != nullptr)
        thumbHeight = 18.0f * uiScale->get();

    layoutCaptions();
    refreshValueText();
}

void VerticalVelnorSlider::refreshValueText()
{
    const auto value = static_cast<float> (getValue());
    const auto border = valueLabel.getBorderSize();
    const auto borderWidth = border.getLeft() + border.getRight();
    const auto c = static_cast<int> (std::ceil (getValueFont().getStringWidthFloat ("O")));
    const auto m = static_cast<int> (std::floor (static_cast<float> (juce::jmax (1, getWidth()) - borderWidth)
                                                 / (0.7f * static_cast<float> (c))));
    juce::String text;

    if (auto* p = dynamic_cast<VelnorParameterFloat*> (parameter))
    {
        const auto n = numDecimals;
        const auto F = [p, value] (int k, bool withUnit) { return p->getDisplayText (value, 1024, k, withUnit); };
        const auto thousands = static_cast<double> (p->convertFromNormalised (value)) / 1000.0;
        const auto K = [thousands] (int k) { return formatRoundedHalfUp (thousands, k); };

        const auto neg = F (n, showUnit).getDoubleValue() < 0.0 ? 1 : 0;
        const auto a1 = lengthWithoutMinus (F (n, false));
        const auto a2 = lengthWithoutMinus (F (0, false));
        const auto a3 = lengthWithoutMinus (K (n));
        const auto a4 = lengthWithoutMinus (K (0));
        const auto u = p->getDisplayText (value, 1024, -1, showUnit).length();

        if (a1 + neg + u <= m)
            text = F (n, showUnit);
        else if (a1 + neg <= m)
            text = F (n, false);
        else if (a2 + neg <= m)
            text = F (juce::jmin (n, juce::jmax (0, m - (a2 + neg) - 1)), false);
        else if (a3 + neg < m)
            text = K (n) + "k";
        else if (a4 + neg < m)
            text = K (juce::jmin (n, juce::jmax (0, m - (a4 + neg) - 2))) + "k";
        else
            text = juce::String::repeatedString (" ", m < 0 ? 10 : juce::jmin (m, 10));
    }
    else
    {
        text = parameter->getText (value, 1024);
    }

    if (nameWhenIdle)
        textWidth = getLabelTextWidth (nameLabel);
    else
        textWidth = text.length() * c;

    thumbWidth = fixedThumbWidth != -1 ? static_cast<float> (fixedThumbWidth)
                                       : static_cast<float> (juce::jmin (textWidth + borderWidth, juce::jmax (1, getWidth())));

    layoutCaptions();
    valueLabel.setText (text, juce::dontSendNotification);
}

void VerticalVelnorSlider::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto th = thumbHeight;
    const auto cx = w / 2.0f;
    const auto X = ControlDrawing::pixelCentre (cx);
    const auto yv = getThumbCentreY (getValue());
    const auto d = h > 0.0f ? (h - th) * yv / h : 0.0f;

    const auto glow = withAlphaTimes (findColour (VelnorColourIds::buttonBackgroundColourId), alpha);
    const auto glowClear = glow.withAlpha (static_cast<juce::uint8> (0));
    const auto sideHeight = juce::jmax (0.0f, h - d - 1.5f * th);

    g.setGradientFill (juce::ColourGradient (glow, cx, 0.0f, glowClear, cx + 10.0f, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (cx, th + d, w - cx, sideHeight));
    g.setGradientFill (juce::ColourGradient (glowClear, cx - 10.0f, 0.0f, glow, cx, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (0.0f, th + d, cx, sideHeight));
    g.setGradientFill (juce::ColourGradient (glow, cx, h - th / 2.0f, glowClear, cx + 10.0f, h - th / 2.0f, true));
    g.fillRect (juce::Rectangle<float> (0.0f, h - th / 2.0f, w, th / 2.0f));

    g.setColour (withAlphaTimes (findColour (juce::Slider::textBoxTextColourId)
                                     .interpolatedWith (findColour (juce::Slider::backgroundColourId), 0.75f), alpha));
    g.drawLine (X, ControlDrawing::pixelCentre (th / 2.0f), X, ControlDrawing::pixelCentre (d), 1.0f);

    juce::Path valueLine;
    valueLine.startNewSubPath (X, ControlDrawing::pixelCentre (h - th / 2.0f));
    valueLine.lineTo (X, ControlDrawing::pixelCentre (th + d));
    g.setColour (withAlphaTimes (findColour (juce::Slider::trackColourId), alpha));
    g.strokePath (valueLine, ControlDrawing::stroke (1.0f));

    drawThumb (g, 0.0f, 0.0f, w, h, yv);
}

void VerticalVelnorSlider::drawThumb (juce::Graphics& g, float, float, float, float, float sliderPos)
{
    const auto thumb = getThumbBounds (sliderPos);
    const juce::Rectangle<float> r (thumb.getX() + 1.0f, thumb.getY() + 1.0f,
                                    juce::jmax (0.0f, thumb.getWidth() - 2.0f), juce::jmax (0.0f, thumb.getHeight() - 2.0f));

    if (valueLabel.isBeingEdited())
        g.setColour (withAlphaTimes (findColour (juce::Slider::textBoxTextColourId), alpha));
    else
        g.setColour (withAlphaTimes (withAlphaTimes (findColour (juce::Slider::textBoxBackgroundColourId), panelAlpha), alpha));

    g.fillRect (r);

    const auto brackets = ControlDrawing::sideBrackets (r.getX(), r.getY(), r.getRight(), r.getBottom(),
                                                        r.getX() + r.getWidth() / 4.0f,
                                                        r.getX() + 3.0f * r.getWidth() / 4.0f);

    g.setColour (isParameterHighlighted() ? getHighlightColour()
                                          : withAlphaTimes (findColour (juce::Slider::thumbColourId), alpha));
    g.strokePath (brackets, ControlDrawing::stroke (1.0f));
}
