#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Measurements on rendered audio, shared by the host's summary and the bundle tests.
namespace orbisk::host
{
struct ChannelLevels
{
    float peak = 0.0f;  // largest magnitude, linear
    float rms = 0.0f;   // linear
};

// Levels per channel over [start, start + num); num < 0 means to the end.
std::vector<ChannelLevels> measureLevels (const juce::AudioBuffer<float>& buffer, int start = 0, int num = -1);

// Decibels with a -144 dB floor, so silence prints as a number.
float toDecibels (float gain);

// Index of the largest magnitude of the first excursion that reaches threshold at or after
// from: the first sample at or above it, then the largest one within the following window.
// -1 when nothing reaches it.
int findFirstPeak (const juce::AudioBuffer<float>& buffer, int channel, float threshold,
                   int from = 0, int window = 64);

// Up to maxCount successive first peaks (echoes): each search starts spacing samples after
// the previous peak, so one smeared echo is not counted twice.
std::vector<int> findPeaks (const juce::AudioBuffer<float>& buffer, int channel, float threshold,
                            int maxCount, int from = 0, int spacing = 64);

// Index of the largest magnitude in [from, to); -1 for an empty range.
int findMaximum (const juce::AudioBuffer<float>& buffer, int channel, int from, int to);

// Number of NaN or infinite samples over all channels.
int countNonFinite (const juce::AudioBuffer<float>& buffer);

// Largest absolute difference between two buffers over their common channels and length;
// infinity when their shapes differ.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
} // namespace orbisk::host
