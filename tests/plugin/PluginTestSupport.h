#pragma once

#include "tools/headless-host/HeadlessHost.h"
#include "tools/headless-host/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Shared helpers of the bundle tests: the bundle under test, a sandbox for everything the
// plug-in writes, loading and preparing instances, and test signals.
namespace orbisk::test
{
using host::HeadlessHost;
using host::ProcessSetup;

juce::File bundlePath();
juce::File bundleBinary();          // the shared object inside the bundle
juce::File sandboxFolder();         // where the plug-in's Music, support and temp folders point

// A fresh instance of the bundle under test; nullptr after a test failure if it cannot load.
std::unique_ptr<HeadlessHost> loadPlugin();
// A fresh instance, prepared with the given setup; nullptr after a test failure otherwise.
std::unique_ptr<HeadlessHost> loadPrepared (const ProcessSetup& setup);

ProcessSetup makeSetup (double sampleRate, int maxBlockSize, int numInputs = 2, int numOutputs = 2);
juce::String describe (const ProcessSetup& setup);

// Signals. Channel c of makeTestSignal differs from every other channel, so swaps show.
juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, int position = 0, float amplitude = 1.0f);
juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate, juce::int64 seed);

// A copy of num samples of every channel from start on.
juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int num);

// Renders an impulse at position, then silence, through a prepared instance.
juce::AudioBuffer<float> renderImpulse (HeadlessHost& host, int numSamples, int blockSize,
                                        int position = 0, float amplitude = 1.0f);

// Block sizes in [1, maxSize], a few of them 1 and maxSize, from a seeded generator.
std::vector<int> randomBlockSizes (juce::int64 seed, int count, int maxSize);

// Gives a failure naming the first differing sample of two buffers.
::testing::AssertionResult bitIdentical (const juce::AudioBuffer<float>& expected,
                                         const juce::AudioBuffer<float>& actual);
} // namespace orbisk::test
