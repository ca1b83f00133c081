#pragma once

#include "tools/headless-host/HostPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orbisk::host
{
// One parameter as the host sees it through the VST3 edit controller.
struct ParameterInfo
{
    int index = 0;              // position in the host's parameter list
    juce::String id;            // VST3 parameter id, decimal
    juce::String name;
    juce::String label;
    float defaultValue = 0.0f;  // normalised
    float value = 0.0f;         // normalised
    juce::String text;          // the plug-in's own text for value
    int numSteps = 0;
    bool isBypass = false;
};

struct ProcessSetup
{
    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    int numInputs = 2;
    int numOutputs = 2;
    bool offline = false;       // the host's non-realtime (offline render) mode
};

// Loads a VST3 bundle through JUCE's VST3 hosting and drives one plug-in instance without a
// display: parameters, bus layout, block rendering with a play head, bypass and state chunks.
// Create, configure and destroy on the message thread (JUCE initialised by the caller); the
// render calls run on the calling thread, which plays the host's audio thread.
class HeadlessHost
{
public:
    static std::unique_ptr<HeadlessHost> load (const juce::File& bundle, juce::String& error);
    ~HeadlessHost();

    juce::AudioPluginInstance& getInstance() noexcept       { return *instance; }
    const juce::PluginDescription& getDescription() const noexcept { return description; }
    juce::String getName() const                            { return instance->getName(); }

    // Parameters. The wrapper's MIDI-controller parameters are left out unless asked for.
    std::vector<ParameterInfo> getParameters (bool includeMidiControllers = false) const;
    // key: the plug-in's own parameter id ("delay_type"), the VST3 id in decimal, or the name.
    juce::AudioProcessorParameter* findParameter (const juce::String& key) const;
    bool setNormalised (const juce::String& key, float normalisedValue);
    // Converts text with the plug-in's own parser; returns the normalised value that was set.
    std::optional<float> setText (const juce::String& key, const juce::String& text);
    std::optional<float> getNormalised (const juce::String& key) const;
    juce::String getText (const juce::String& key) const;

    // The VST3 id that JUCE's wrapper derives from a plug-in parameter id.
    static juce::String vst3IdFor (const juce::String& pluginParameterId);
    static bool isMidiControllerParameter (const juce::AudioProcessorParameter&);

    // The wrapper's own "Bypass" parameter.
    juce::AudioProcessorParameter* getBypassParameter() const { return instance->getBypassParameter(); }
    bool setBypassed (bool shouldBeBypassed);
    bool isBypassed() const;

    // Applies the bus layout and prepares; false (with a reason) when the plug-in refuses it.
    bool prepare (const ProcessSetup& setup, juce::String* error = nullptr);
    void release();
    bool isPrepared() const noexcept                        { return prepared; }
    const ProcessSetup& getSetup() const noexcept           { return setup; }
    int getLatencySamples() const                           { return instance->getLatencySamples(); }
    double getTailLengthSeconds() const                     { return instance->getTailLengthSeconds(); }

    HostPlayHead& getPlayHead() noexcept                    { return playHead; }

    // Called before each block with its first sample and length, to automate between blocks.
    using BlockCallback = std::function<void (int startSample, int numSamples)>;

    // Renders the whole input in blocks whose sizes are taken from blockSizes in turn,
    // repeating the list; a size of 0 sends an empty block. Inputs with fewer channels than
    // the input bus repeat their last channel. The output has the output bus's channels.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input,
                                     std::span<const int> blockSizes,
                                     const BlockCallback& beforeBlock = {});
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize,
                                     const BlockCallback& beforeBlock = {});

    // The component state chunk that a DAW stores with its project, and its restore.
    juce::MemoryBlock getStateChunk();
    bool setStateChunk (const juce::MemoryBlock& chunk);
    // The processor's own state block inside a chunk, without the wrapper's trailing data.
    static juce::MemoryBlock processorStateOf (const juce::MemoryBlock& chunk);

    // Services the host's message queue for a while (parameter dispatch, async updates).
    static void pumpMessages (int milliseconds);
    // Services it until done() holds or timeoutMs pass; returns done().
    static bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs);

    // How long a window may take to show or follow a resize: a bound against a hang only,
    // generous because a loaded machine with a software rasteriser can take seconds.
    static constexpr int showTimeoutMs = 30000;

private:
    HeadlessHost (std::unique_ptr<juce::AudioPluginInstance>, const juce::PluginDescription&);

    void processOneBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                          int start, int numSamples);

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    HostPlayHead playHead;
    ProcessSetup setup;
    bool prepared = false;
    juce::AudioBuffer<float> workBuffer;
    juce::MidiBuffer midi;

    JUCE_DECLARE_NON_COPYABLE (HeadlessHost)
};
} // namespace orbisk::host
