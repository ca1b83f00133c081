#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>

// WAV input and output for the headless host.
namespace orbisk::host
{
struct AudioClip
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// Reads a whole WAV file; nothing (with a reason) if it cannot be read.
std::optional<AudioClip> readWav (const juce::File& file, juce::String& error);

// Writes 32-bit float by default, so levels above full scale survive the round trip.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
               juce::String& error, int bitsPerSample = 32);
} // namespace orbisk::host
