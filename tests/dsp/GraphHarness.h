#pragma once

#include "dsp/AudioEffect.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Shared fixtures for the graph and effect tests: host block patterns, a block runner and
// a mapper that copies a record owned by the test.
namespace graphharness
{
using Graph = vlx::AudioGraph<2>;
using Frame = Graph::Frame;

struct BlockPattern
{
    std::string name;
    std::vector<int> sizes; // repeated cyclically; zeros are empty host blocks
};

inline const std::vector<BlockPattern>& blockPatterns()
{
    static const std::vector<BlockPattern> patterns {
        { "1", { 1 } },
        { "7", { 7 } },
        { "100", { 100 } },
        { "128", { 128 } },
        { "300", { 300 } },
        { "513", { 513 } },
        { "mixed", { 100, 300, 0, 7, 1, 513, 128, 0, 64, 255, 2 } },
    };
    return patterns;
}

struct Stereo
{
    explicit Stereo (size_t n, float value = 0.0f) : left (n, value), right (n, value) {}
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// Runs `buffer` through the graph in place, host block by host block. `beforeBlock` sees the
// stream position of each block before it runs. Allocates nothing itself.
inline void runBlocks (Graph& graph, Stereo& buffer, const std::vector<int>& pattern, int sampleRate,
                       const std::function<void (int)>& beforeBlock = {}, int numInputChannels = 2,
                       int numOutputChannels = 2)
{
    const auto total = static_cast<int> (buffer.size());
    juce::AudioPlayHead::PositionInfo position;

    for (size_t b = 0, pos = 0; static_cast<int> (pos) < total; ++b)
    {
        const auto n = std::min (pattern[b % pattern.size()], total - static_cast<int> (pos));
        if (beforeBlock)
            beforeBlock (static_cast<int> (pos));

        float* channels[] = { buffer.left.data() + pos, buffer.right.data() + pos };
        position.setTimeInSamples (static_cast<int64_t> (pos));
        graph.process (channels, n, numInputChannels, numOutputChannels, sampleRate, position);
        pos += static_cast<size_t> (n);
    }
}

// Runs numFrames frames of constant inputs (one value per input port) through an Algorithm
// in one call and returns its output frames.
template <typename AlgorithmType, typename Parameters, typename Meters>
std::vector<Frame> runAlgorithm (AlgorithmType& algorithm, const Parameters& parameters, Meters& meters,
                                 const std::vector<Frame>& inputValues, int numFrames, bool snap)
{
    std::vector<std::vector<Frame>> inputs;
    std::vector<const Frame*> pointers;
    for (const auto& value : inputValues)
        inputs.emplace_back (static_cast<size_t> (numFrames), value);
    for (const auto& input : inputs)
        pointers.push_back (input.data());

    std::vector<Frame> output (static_cast<size_t> (numFrames), Frame::Zero());
    Frame* outputs[] = { output.data() };
    algorithm.process (parameters, meters, numFrames, pointers.data(), outputs, nullptr, snap);
    return output;
}

// Mapper whose record is whatever the test last put in `next`; counts its refreshes.
template <typename MapperInterface, typename Parameters>
class CopyMapper : public MapperInterface
{
public:

    void createParameters (const juce::String& effectName) override { createdFor.push_back (effectName); }

    void updateDspParameters (Parameters& destination, float sampleRate, const Graph::BandList& bands) override
    {
        destination = next;
        ++refreshes;
        lastRate = sampleRate;
        lastBandCount = static_cast<int> (bands.size());
        lastBandHigh = bands.empty() ? -1.0f : bands.front().high;
    }

    Parameters next {};
    int refreshes = 0;
    float lastRate = 0.0f;
    int lastBandCount = -1;
    float lastBandHigh = -1.0f;
    std::vector<juce::String> createdFor;
};

} // namespace graphharness
