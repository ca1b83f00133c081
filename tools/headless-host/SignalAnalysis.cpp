#include "tools/headless-host/SignalAnalysis.h"

#include <cmath>
#include <limits>

namespace orbisk::host
{
std::vector<ChannelLevels> measureLevels (const juce::AudioBuffer<float>& buffer, int start, int num)
{
    start = juce::jlimit (0, buffer.getNumSamples(), start);
    const auto available = buffer.getNumSamples() - start;
    num = num < 0 ? available : juce::jmin (num, available);

    std::vector<ChannelLevels> levels (static_cast<size_t> (buffer.getNumChannels()));

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer (ch, start);
        double sumOfSquares = 0.0;
        float peak = 0.0f;

        for (int i = 0; i < num; ++i)
        {
            peak = std::max (peak, std::abs (x[i]));
            sumOfSquares += static_cast<double> (x[i]) * x[i];
        }

        auto& l = levels[static_cast<size_t> (ch)];
        l.peak = peak;
        l.rms = num > 0 ? static_cast<float> (std::sqrt (sumOfSquares / num)) : 0.0f;
    }

    return levels;
}

float toDecibels (float gain)
{
    return juce::Decibels::gainToDecibels (gain, -144.0f);
}

int findFirstPeak (const juce::AudioBuffer<float>& buffer, int channel, float threshold, int from, int window)
{
    if (! juce::isPositiveAndBelow (channel, buffer.getNumChannels()))
        return -1;

    const auto* x = buffer.getReadPointer (channel);
    const auto n = buffer.getNumSamples();

    for (int i = juce::jmax (0, from); i < n; ++i)
        if (std::abs (x[i]) >= threshold)
            return findMaximum (buffer, channel, i, juce::jmin (n, i + juce::jmax (1, window)));

    return -1;
}

std::vector<int> findPeaks (const juce::AudioBuffer<float>& buffer, int channel, float threshold,
                            int maxCount, int from, int spacing)
{
    std::vector<int> peaks;

    while (static_cast<int> (peaks.size()) < maxCount)
    {
        const auto peak = findFirstPeak (buffer, channel, threshold, from, spacing);

        if (peak < 0)
            break;

        peaks.push_back (peak);
        from = peak + juce::jmax (1, spacing);
    }

    return peaks;
}

int findMaximum (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    if (! juce::isPositiveAndBelow (channel, buffer.getNumChannels()))
        return -1;

    from = juce::jmax (0, from);
    to = juce::jmin (buffer.getNumSamples(), to);

    if (from >= to)
        return -1;

    const auto* x = buffer.getReadPointer (channel);
    auto best = from;

    for (int i = from + 1; i < to; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;

    return best;
}

int countNonFinite (const juce::AudioBuffer<float>& buffer)
{
    int count = 0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            count += std::isfinite (x[i]) ? 0 : 1;
    }

    return count;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
    {
        const auto* x = a.getReadPointer (ch);
        const auto* y = b.getReadPointer (ch);

        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto d = std::abs (x[i] - y[i]);

            // NaN compares false, so report it as infinitely different.
            if (! (d <= largest))
                largest = std::isnan (d) ? std::numeric_limits<float>::infinity() : d;
        }
    }

    return largest;
}
} // namespace orbisk::host
