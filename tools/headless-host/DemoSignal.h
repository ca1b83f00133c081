#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The built-in test signal of the headless host.
namespace orbisk::host
{
// About two seconds of plucked tones and clicks, panned left and right, then silence up to
// lengthSeconds so that echoes and tails can be heard. Peaks at -6 dBFS; the same for a
// given sample rate on every run.
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, int numChannels = 2, double lengthSeconds = 6.0);
} // namespace orbisk::host
