#include "pages/main/OrbiskFilterComponent2.h"

#include "ui/UiScale.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterOrderedListFloat.h"
#include "processor/mappers/SievonFilterShape.h"
#include "ui/ParameterEdit.h"
#include "ui/VelnorColourIds.h"

#include <cmath>
#include <limits>

namespace
{
struct SectionSetting
{
    float q, c, d, firstOrderHz;
};

// The audio path's shape law for one side; `o` is the octaves between the corners. The plot
// caps the notch's Q (infinite when the corners meet) and moves scoop's first-order corner
// to the end of the audio band. An unknown mode draws a plain Butterworth corner.
SectionSetting sideSetting (bool isHighpass, int mode, float s, float o, float corner)
{
    if (mode < 0 || mode >= SievonFilterShape::numModes)
        return { SievonFilterShape::butterworthQ, isHighpass ? 100.0f : -100.0f, -100.0f, corner };

    const float spacing = o > 0.0f ? 2.0f / o : std::numeric_limits<float>::infinity();
    auto setting = SievonFilterShape::settingFor (mode, s, spacing, isHighpass);

    if (mode == SievonFilterShape::notch)
        setting.q = juce::jmin (setting.q, OrbiskFilterComponent2::maxDisplayQ);

    const float firstOrderHz = mode == SievonFilterShape::scoop ? (isHighpass ? 10.0f : 20000.0f) : corner;
    return { setting.q, setting.lowHighMix, setting.bandMix, firstOrderHz };
}

float tanOf (float frequency, float sampleRate)
{
    return static_cast<float> (std::tan (juce::MathConstants<double>::pi * static_cast<double> (frequency) / static_cast<double> (sampleRate)));
}
} // namespace

OrbiskFilterComponent2::Biquad OrbiskFilterComponent2::makeStateVariableBiquad (float fs, float f, float q, float c, float d)
{
    const float g = tanOf (f, fs);
    const float k = 1.0f / q;
    const float n = 1.0f / (1.0f + k * g + g * g);

    const float cc = c * 0.01f;
    const float dd = d * 0.01f;
    const float t1 = juce::jlimit (0.0f, 1.0f, 1.0f - cc);
    const float t2 = juce::jlimit (0.0f, 1.0f, 1.0f + cc);
    const float e1 = juce::jlimit (0.0f, 1.0f, 1.0f - std::abs (dd));
    const float e2 = juce::jlimit (0.0f, 1.0f, 1.0f + dd);
    const float e3 = juce::jlimit (-1.0f, 1.0f, juce::jlimit (-1.0f, 0.0f, dd - 1.0f) + juce::jlimit (-1.0f, 0.0f, -std::abs (cc)));

    const float wL = e3 * t1;
    const float wB = e2 + (k - 1.0f) * e1;
    const float wH = e3 * t2;
    const float g2 = g * g;

    return { n * (wL * g2 + wB * g + wH),
             2.0f * n * (wL * g2 - wH),
             n * (wL * g2 - wB * g + wH),
             1.0f,
             2.0f * n * (g2 - 1.0f),
             n * (1.0f - k * g + g2) };
}

OrbiskFilterComponent2::Design OrbiskFilterComponent2::design (float fs, float fH, float fL, float sH, float sL, int modeH, int modeL)
{
    const float o = std::log2 (fL / fH);
    const auto hp = sideSetting (true, modeH, sH, o, fH);
    const auto lp = sideSetting (false, modeL, sL, o, fL);

    Design result;
    result.sections[0] = makeStateVariableBiquad (fs, fH, hp.q, hp.c, hp.d);
    result.sections[1] = makeStateVariableBiquad (fs, fL, lp.q, lp.c, lp.d);

    const auto P = static_cast<float> (1.0 / std::tan (juce::MathConstants<double>::pi * static_cast<double> (hp.firstOrderHz) / static_cast<double> (fs)));
    result.sections[2] = { P, -P, 0.0f, P + 1.0f, 1.0f - P, 0.0f };

    const auto R = static_cast<float> (1.0 / std::tan (juce::MathConstants<double>::pi * static_cast<double> (lp.firstOrderHz) / static_cast<double> (fs)));
    result.sections[3] = { 1.0f, 1.0f, 0.0f, 1.0f + R, 1.0f - R, 0.0f };
    return result;
}

//==============================================================================
OrbiskFilterComponent2::OrbiskFilterComponent2 (VelnorParameterFloat* scale,
                                                VelnorParameterOrderedListFloat* hpFrequency, VelnorParameterOrderedListFloat* lpFrequency,
                                                VelnorParameterFloat* hpShape, VelnorParameterFloat* lpShape,
                                                VelnorParameterChoice* hpMode, VelnorParameterChoice* lpMode)
    : uiScale (scale),
      highpassFrequency (hpFrequency),
      lowpassFrequency (lpFrequency),
      highpassShape (hpShape),
      lowpassShape (lpShape),
      highpassMode (hpMode),
      lowpassMode (lpMode)
{
    addAndMakeVisible (plot);
    plot.setInterceptsMouseClicks (false, false);
    refreshPlotAlpha();

    highpassFrequency->addListener (this);
    lowpassFrequency->addListener (this);
    highpassShape->addListener (this);
    lowpassShape->addListener (this);
    highpassMode->addListener (this);
    lowpassMode->addListener (this);

    updateCoefficients();
}

OrbiskFilterComponent2::~OrbiskFilterComponent2()
{
    highpassFrequency->removeListener (this);
    lowpassFrequency->removeListener (this);
    highpassShape->removeListener (this);
    lowpassShape->removeListener (this);
    highpassMode->removeListener (this);
    lowpassMode->removeListener (this);
    cancelPendingUpdate();
}

float OrbiskFilterComponent2::octaveSpan() const
{
    const auto& range = highpassFrequency->getNormalisableRange();
    return std::log2 (range.end / range.start);
}

int OrbiskFilterComponent2::margin() const { return UiScale::px (6, uiScale); }
int OrbiskFilterComponent2::handleSize() const { return UiScale::px (10, uiScale); }

juce::Rectangle<int> OrbiskFilterComponent2::innerArea() const
{
    const int m = margin();
    return { m, m, juce::jmax (getWidth() - 2 * m, 0), juce::jmax (getHeight() - 2 * m, 0) };
}

juce::Point<float> OrbiskFilterComponent2::getHandlePosition (int handle) const
{
    const auto m = static_cast<float> (margin());
    const auto inner = innerArea();
    const auto W = static_cast<float> (inner.getWidth());
    const auto H = static_cast<float> (inner.getHeight());
    const float f = handle == 0 ? highpassFrequency->get() : lowpassFrequency->get();
    const float v = handle == 0 ? highpassShape->get() : lowpassShape->get();
    const float minimum = highpassFrequency->getNormalisableRange().start;

    return { m + std::log2 (f / minimum) * W / octaveSpan(), m + H * (100.0f - v) / 200.0f };
}

bool OrbiskFilterComponent2::hitsHandle (int handle, juce::Point<float> p) const
{
    const auto centre = getHandlePosition (handle);
    const int S = handleSize();
    const float left = centre.x - static_cast<float> (S / 2);
    const float top = centre.y - static_cast<float> (S / 2);
    return left <= p.x && p.x < left + static_cast<float> (S) && top <= p.y && p.y < top + static_cast<float> (S);
}

int OrbiskFilterComponent2::handleAt (juce::Point<float> p) const
{
    if (hitsHandle (1, p))
        return 1;
    if (hitsHandle (0, p))
        return 0;
    return -1;
}

void OrbiskFilterComponent2::refreshPlotAlpha()
{
    const float alpha = isMouseOverOrDragging() ? 1.0f : 0.8f;
    if (plot.getAlpha() != alpha)
        plot.setAlpha (alpha);
}

void OrbiskFilterComponent2::setHovered (int handle)
{
    if (handle != hoveredHandle)
    {
        hoveredHandle = handle;
        repaint();
    }
}

void OrbiskFilterComponent2::mouseMove (const juce::MouseEvent& e)
{
    setHovered (handleAt (e.position));
}

void OrbiskFilterComponent2::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
    refreshPlotAlpha();
}

void OrbiskFilterComponent2::mouseExit (const juce::MouseEvent&)
{
    setHovered (-1);
    refreshPlotAlpha();
}

void OrbiskFilterComponent2::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        for (VelnorParameterFloat* p : { static_cast<VelnorParameterFloat*> (highpassFrequency), static_cast<VelnorParameterFloat*> (lowpassFrequency),
                                         highpassShape, lowpassShape })
            ParameterEdit::resetToDefault (*p);
        return;
    }

    draggedHandles.clear();
    const int hit = handleAt (e.position);

    if (hit >= 0)
    {
        dragOffset = e.position - getHandlePosition (hit);
        draggedHandles.insert (hit);
    }
    else
    {
        draggedHandles.insert (0);
        draggedHandles.insert (1);

        const auto m = static_cast<float> (margin());
        const auto inner = innerArea();
        const auto W = static_cast<float> (inner.getWidth());
        const auto H = static_cast<float> (inner.getHeight());
        const float fH = highpassFrequency->get();
        const float fL = lowpassFrequency->get();
        const float fc = std::sqrt (fL / fH) * fH;
        const float o = std::log2 (fL / fH);
        const float minimum = highpassFrequency->getNormalisableRange().start;
        const juce::Point<float> anchor (m + std::log2 (fc / minimum) * W / octaveSpan(), m + H * (1.0f - o / octaveSpan()));
        dragOffset = e.position - anchor;
    }

    const bool high = draggedHandles.count (0) != 0;
    const bool low = draggedHandles.count (1) != 0;
    dragGesture.begin ({ high ? highpassFrequency : nullptr, high ? highpassShape : nullptr,
                         low ? lowpassFrequency : nullptr, low ? lowpassShape : nullptr });

    repaint();
    refreshPlotAlpha();
}

void OrbiskFilterComponent2::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedHandles.empty())
        return;

    // An empty plot has no positions to map to.
    const auto inner = innerArea();
    if (inner.getWidth() <= 0 || inner.getHeight() <= 0)
        return;

    const auto m = static_cast<float> (margin());
    const auto p = e.position - dragOffset;
    const float t = juce::jlimit (0.0f, 1.0f, (p.x - m) / static_cast<float> (inner.getWidth()));
    const float u = juce::jlimit (0.0f, 1.0f, (p.y - m) / static_cast<float> (inner.getHeight()));
    const auto& range = highpassFrequency->getNormalisableRange();
    const float minimum = range.start;
    const float maximum = range.end;
    const float f = minimum * std::pow (maximum / minimum, t);

    if (draggedHandles.size() == 1)
    {
        const int handle = *draggedHandles.begin();
        const float shape = -100.0f + 200.0f * (1.0f - u);
        (handle == 0 ? highpassFrequency : lowpassFrequency)->setPlainValueNotifyingHost (f);
        (handle == 0 ? highpassShape : lowpassShape)->setPlainValueNotifyingHost (shape);
    }
    else
    {
        const float r = std::exp2 (octaveSpan() * (1.0f - u) / 2.0f);
        highpassFrequency->setPlainValueNotifyingHost (juce::jmax (f / r, minimum));
        lowpassFrequency->setPlainValueNotifyingHost (juce::jmin (f * r, maximum));
    }
}

void OrbiskFilterComponent2::mouseUp (const juce::MouseEvent&)
{
    dragGesture.end();

    draggedHandles.clear();
    repaint();
    refreshPlotAlpha();
}

void OrbiskFilterComponent2::resized()
{
    plot.setBounds (innerArea());
}

void OrbiskFilterComponent2::parameterValueChanged (int, float)
{
    triggerAsyncUpdate();
}

void OrbiskFilterComponent2::handleAsyncUpdate()
{
    updateCoefficients();
    repaint();
}

void OrbiskFilterComponent2::updateCoefficients()
{
    const auto result = design (sampleRate, highpassFrequency->get(), lowpassFrequency->get(), highpassShape->get(), lowpassShape->get(),
                                highpassMode->getIndex(), lowpassMode->getIndex());

    for (size_t k = 0; k < 4; ++k)
    {
        const auto& s = result.sections[k];
        for (size_t j = 0; j < 3; ++j)
        {
            plot.numerators[k][j] = s[j];
            plot.denominators[k][j] = s[j + 3];
        }
    }

    plot.updateResponse();
}

void OrbiskFilterComponent2::paintOverChildren (juce::Graphics& g)
{
    const auto inner = innerArea();
    const auto frame = findColour (juce::Slider::textBoxTextColourId).interpolatedWith (findColour (juce::Slider::backgroundColourId), 0.75f);
    g.setColour (frame);
    g.drawRect (inner.toFloat(), 1.0f);

    const int S = handleSize();
    const auto handleColour = findColour (VelnorColourIds::secondAccentColourId);
    const auto background = findColour (VelnorColourIds::backgroundColourId);

    for (int handle = 0; handle < 2; ++handle)
    {
        const auto p = getHandlePosition (handle);
        const juce::Rectangle<float> square (p.x - static_cast<float> (S / 2), p.y - static_cast<float> (S / 2), static_cast<float> (S), static_cast<float> (S));
        const bool active = draggedHandles.count (handle) != 0 || hoveredHandle == handle;

        if (active)
        {
            g.setColour (handleColour);
            g.fillEllipse (square);
        }
        else
        {
            g.setColour (background);
            g.fillEllipse (square);
            const auto inset = static_cast<float> (juce::jmax (S - 2, 0));
            g.setColour (handleColour);
            g.drawEllipse (square.getX() + 1.0f, square.getY() + 1.0f, inset, inset, 2.0f);
        }
    }
}
