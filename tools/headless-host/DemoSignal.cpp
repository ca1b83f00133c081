#include "tools/headless-host/DemoSignal.h"

#include <cmath>
#include <vector>

namespace orbisk::host
{
namespace
{
struct Event
{
    double startSeconds;
    float frequency;     // 0: a click
    float pan;           // 0 left .. 1 right
};

// An A major arpeggio, then two clicks.
constexpr Event events[] {
    { 0.00, 220.00f, 0.3f },
    { 0.30, 277.18f, 0.7f },
    { 0.60, 329.63f, 0.3f },
    { 0.90, 440.00f, 0.7f },
    { 1.50, 0.0f,    0.5f },
    { 1.80, 0.0f,    0.2f },
};

// Karplus-Strong: a seeded noise burst circulating in a damped delay line.
void addPluck (std::vector<float>& out, int start, double sampleRate, float frequency, juce::Random& random)
{
    const auto period = juce::jmax (2, static_cast<int> (std::lround (sampleRate / frequency)));
    std::vector<float> line (static_cast<size_t> (period));

    for (auto& s : line)
        s = random.nextFloat() * 2.0f - 1.0f;

    const auto length = static_cast<int> (1.2 * sampleRate);
    const auto fade = static_cast<int> (0.05 * sampleRate);
    float previous = 0.0f;

    for (int i = 0; i < length && start + i < static_cast<int> (out.size()); ++i)
    {
        auto& s = line[static_cast<size_t> (i % period)];
        const auto y = s;
        s = 0.996f * 0.5f * (s + previous);
        previous = y;

        const auto envelope = i >= length - fade ? static_cast<float> (length - i) / static_cast<float> (fade) : 1.0f;
        out[static_cast<size_t> (start + i)] += y * envelope;
    }
}

// A 2 ms decaying noise burst.
void addClick (std::vector<float>& out, int start, double sampleRate, juce::Random& random)
{
    const auto length = juce::jmax (1, static_cast<int> (0.002 * sampleRate));

    for (int i = 0; i < length && start + i < static_cast<int> (out.size()); ++i)
        out[static_cast<size_t> (start + i)] += (random.nextFloat() * 2.0f - 1.0f)
                                                * std::exp (-5.0f * static_cast<float> (i) / static_cast<float> (length));
}
} // namespace

juce::AudioBuffer<float> makeDemoSignal (double sampleRate, int numChannels, double lengthSeconds)
{
    const auto numSamples = juce::jmax (1, static_cast<int> (lengthSeconds * sampleRate));
    juce::AudioBuffer<float> result (juce::jmax (1, numChannels), numSamples);
    result.clear();

    juce::Random random (0x0b15c);
    std::vector<float> voice (static_cast<size_t> (numSamples));

    for (const auto& e : events)
    {
        std::fill (voice.begin(), voice.end(), 0.0f);
        const auto start = static_cast<int> (e.startSeconds * sampleRate);

        if (start >= numSamples)
            continue;

        if (e.frequency > 0.0f)
            addPluck (voice, start, sampleRate, e.frequency, random);
        else
            addClick (voice, start, sampleRate, random);

        for (int ch = 0; ch < result.getNumChannels(); ++ch)
        {
            // Equal-power pan over the first two channels; further channels get the centre.
            const auto angle = e.pan * juce::MathConstants<float>::halfPi;
            const auto gain = ch == 0 ? std::cos (angle) : ch == 1 ? std::sin (angle) : 0.7071f;
            result.addFrom (ch, 0, voice.data(), numSamples, result.getNumChannels() == 1 ? 1.0f : gain);
        }
    }

    const auto peak = result.getMagnitude (0, numSamples);

    if (peak > 0.0f)
        result.applyGain (0.5f / peak);

    return result;
}
} // namespace orbisk::host
