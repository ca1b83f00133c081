#pragma once

#include "support/MessagePump.h"
#include "support/TestVelnorProcessor.h"

#include "processor/OrbiskProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// A play head that reports a fixed position, or none.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }

    static FixedPlayHead withTempo (double bpm)
    {
        FixedPlayHead head;
        head.info.setBpm (bpm);
        return head;
    }

    PositionInfo info;
    bool hasPosition = true;
};

// Redirected folders and one processor per test, torn down before the folders go.
class OrbiskProcessorFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        processor.reset();
        pumpMessagesFor (20);
    }

    OrbiskProcessor& make()
    {
        processor = std::make_unique<OrbiskProcessor>();
        return *processor;
    }

    RedirectedFolders folders;
    std::unique_ptr<OrbiskProcessor> processor;
};

inline juce::RangedAudioParameter& parameterById (OrbiskProcessor& p, const juce::String& id)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return *ranged;

    ADD_FAILURE() << "no parameter " << id;
    throw std::runtime_error ("no parameter " + id.toStdString());
}

// Sets a plain value the way a host does: normalised, with the listeners told.
inline void setPlain (OrbiskProcessor& p, const juce::String& id, float plainValue)
{
    auto& parameter = parameterById (p, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

inline void setPlain (OrbiskProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        setPlain (p, id, value);
}

inline float plainValueOf (OrbiskProcessor& p, const juce::String& id)
{
    auto& parameter = parameterById (p, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

// Only the wet path to the output, with every section that colours or moves the sound
// switched off, so that echoes are clean copies of the input.
inline void setCleanWetOnly (OrbiskProcessor& p)
{
    setPlain (p, "dry", -100.0f);
    setPlain (p, "wet", 0.0f);
    setPlain (p, "filter_section_active", 0.0f);
    setPlain (p, "character_section_active", 0.0f);
    setPlain (p, "dynamics_section_active", 0.0f);
    setPlain (p, "soundstage_section_active", 0.0f);
}

// The host's preparation: the rate and block size the processor reports, then prepare.
inline void prepare (OrbiskProcessor& p, double sampleRate, int blockSize)
{
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

// Runs `channels` in place through the processor in host blocks of `blockSize` frames
// (the last one shorter). Allocates nothing itself.
inline void renderInPlace (OrbiskProcessor& p, float* const* channels, int numChannels, int numFrames, int blockSize)
{
    float* pointers[8] {};
    juce::MidiBuffer midi;

    for (int start = 0; start < numFrames; start += blockSize)
    {
        const int n = std::min (blockSize, numFrames - start);
        for (int c = 0; c < numChannels; ++c)
            pointers[c] = channels[c] + start;

        juce::AudioBuffer<float> block (pointers, numChannels, n);
        p.processBlock (block, midi);
    }
}

inline void renderInPlace (OrbiskProcessor& p, juce::AudioBuffer<float>& buffer, int blockSize)
{
    renderInPlace (p, buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(), blockSize);
}

// Index of the largest magnitude in [from, to) of one channel.
inline int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    const auto* data = buffer.getReadPointer (channel);
    from = std::max (from, 0);
    to = std::min (to, buffer.getNumSamples());

    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (data[i]) > std::abs (data[best]))
            best = i;
    return best;
}

// Index of the first sample in [from, to) of one channel whose magnitude reaches a tenth
// of the largest there: where an echo starts, however the path rounds it off.
inline int onsetIndex (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    const auto* data = buffer.getReadPointer (channel);
    const float threshold = 0.1f * std::abs (data[peakIndex (buffer, channel, from, to)]);

    for (int i = std::max (from, 0); i < std::min (to, buffer.getNumSamples()); ++i)
        if (std::abs (data[i]) >= threshold)
            return i;
    return to;
}

inline float peakLevel (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    from = std::max (from, 0);
    to = std::min (to, buffer.getNumSamples());

    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (to > from)
            peak = std::max (peak, buffer.getMagnitude (c, from, to - from));
    return peak;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* data = buffer.getReadPointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                return false;
    }
    return true;
}

// Seeded white noise in both channels of a new buffer.
inline juce::AudioBuffer<float> noiseBuffer (int numChannels, int numFrames, juce::int64 seed, float level)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    juce::Random random (seed);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}
