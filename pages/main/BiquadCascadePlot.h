#pragma once

#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <complex>
#include <vector>

// Plots the magnitude of a cascade of N biquad sections over a logarithmic frequency axis,
// one point per pixel column, with a translucent fill under the curve. The owner writes
// `numerators` and `denominators` and calls updateResponse; painting only converts the
// stored response to decibels.
template <std::size_t N, typename T>
class BiquadCascadePlot : public juce::Component
{
public:
    BiquadCascadePlot()
    {
        for (std::size_t k = 0; k < N; ++k)
        {
            numerators[k][0] = T (1); numerators[k][1] = T (0); numerators[k][2] = T (0);
            denominators[k][0] = T (1); denominators[k][1] = T (0); denominators[k][2] = T (0);
        }
    }

    void resized() override
    {
        const int width = getWidth();
        const auto count = static_cast<size_t> (juce::jmax (0, width));
        zInverse.resize (count);
        zInverseSquared.resize (count);
        response.resize (count);

        for (int i = 0; i < width; ++i)
        {
            const T f = columnFrequency (i, width);
            const auto omega = static_cast<T> (2.0 * juce::MathConstants<double>::pi * static_cast<double> (f) / static_cast<double> (sampleRate));
            zInverse[static_cast<size_t> (i)] = { std::cos (omega), -std::sin (omega) };
            zInverseSquared[static_cast<size_t> (i)] = { std::cos (T (2) * omega), -std::sin (T (2) * omega) };
        }

        updateResponse();
    }

    // The frequency of column i of a plot `width` columns wide. A single column shows the
    // lowest frequency instead of dividing by zero.
    T columnFrequency (int i, int width) const
    {
        if (width < 2)
            return minFrequency;
        return minFrequency * std::pow (maxFrequency / minFrequency, static_cast<T> (i) / static_cast<T> (width - 1));
    }

    void updateResponse()
    {
        for (size_t i = 0; i < response.size(); ++i)
        {
            std::complex<T> product (T (1), T (0));
            for (std::size_t k = 0; k < N; ++k)
            {
                const auto numerator = numerators[k][0] + numerators[k][1] * zInverse[i] + numerators[k][2] * zInverseSquared[i];
                const auto denominator = denominators[k][0] + denominators[k][1] * zInverse[i] + denominators[k][2] * zInverseSquared[i];
                product *= numerator / denominator;
            }
            response[i] = product;
        }

        repaint();
    }

    // The curve's y for a response point, in a plot of the given height. A non-finite
    // magnitude (a pole on the unit circle) lies on the bottom or far above the top.
    T curveY (std::complex<T> value, T height) const
    {
        const T magnitude = std::abs (value);
        T decibels = T (20) * std::log10 (std::isnan (magnitude) ? T (1e-10) : juce::jmax (magnitude, T (1e-10)));
        if (! std::isfinite (decibels))
            decibels = maxDecibels + (maxDecibels - minDecibels);

        return height - juce::jmax ((decibels - minDecibels) * height / (maxDecibels - minDecibels), T (-1));
    }

    juce::Path makeCurve() const
    {
        juce::Path curve;
        const auto height = static_cast<T> (getHeight());
        for (size_t i = 0; i < response.size(); ++i)
        {
            const auto x = static_cast<float> (i);
            const auto y = static_cast<float> (curveY (response[i], height));
            if (i == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }
        return curve;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (VelnorColourIds::backgroundColourId));
        if (response.empty())
            return;

        auto curve = makeCurve();
        const auto c = findColour (VelnorColourIds::plotColourId);
        g.setColour (c);
        g.strokePath (curve, strokeType);

        if (fillUnderCurve)
        {
            const auto height = static_cast<float> (getHeight());
            g.setGradientFill (juce::ColourGradient (c.withMultipliedAlpha (0.3f), 0.0f, 0.0f,
                                                     c.withMultipliedAlpha (0.015f), 0.0f, height, false));
            curve.lineTo (static_cast<float> (getWidth() - 1), height + 2.0f);
            curve.lineTo (0.0f, height + 2.0f);
            curve.closeSubPath();
            g.fillPath (curve);
        }
    }

    T sampleRate = T (96000);
    T minDecibels = T (-36);
    T maxDecibels = T (24);
    T minFrequency = T (20);
    T maxFrequency = T (20000);
    bool fillUnderCurve = true;
    juce::PathStrokeType strokeType = ControlDrawing::stroke (1.0f);
    T numerators[N][3];
    T denominators[N][3];
    std::vector<std::complex<T>> zInverse, zInverseSquared, response;
};
