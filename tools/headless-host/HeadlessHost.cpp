#include "tools/headless-host/HeadlessHost.h"

#include <algorithm>
#include <cstring>

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
// JUCE's own event-loop step on Linux (juce_linux_Messaging.cpp); a console host has no
// modal loop, so it services its queue through this.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace orbisk::host
{
namespace
{
// The wrapper appends its private data to the processor's block, ending with this marker.
constexpr char privateDataMarker[] = "JUCEPrivateData";
constexpr size_t privateDataMarkerLength = sizeof (privateDataMarker) - 1;

juce::String idOf (const juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    return juce::String (parameter.getParameterIndex());
}

juce::AudioChannelSet channelSetFor (int numChannels)
{
    return numChannels <= 0 ? juce::AudioChannelSet::disabled()
                            : juce::AudioChannelSet::canonicalChannelSet (numChannels);
}
} // namespace

std::unique_ptr<HeadlessHost> HeadlessHost::load (const juce::File& bundle, juce::String& error)
{
    error = {};

    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        error = "plug-ins must be loaded on the message thread";
        return nullptr;
    }

    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "no VST3 audio plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    auto instance = format.createInstanceFromDescription (*types.getFirst(), 48000.0, 512, error);

    if (instance == nullptr)
    {
        if (error.isEmpty())
            error = "the plug-in could not be created";
        return nullptr;
    }

    return std::unique_ptr<HeadlessHost> (new HeadlessHost (std::move (instance), *types.getFirst()));
}

HeadlessHost::HeadlessHost (std::unique_ptr<juce::AudioPluginInstance> pluginInstance,
                            const juce::PluginDescription& pluginDescription)
    : instance (std::move (pluginInstance)), description (pluginDescription)
{
    instance->setPlayHead (&playHead);
}

HeadlessHost::~HeadlessHost()
{
    release();
    instance->setPlayHead (nullptr);
    instance.reset();
}

//==============================================================================
juce::String HeadlessHost::vst3IdFor (const juce::String& pluginParameterId)
{
    // Same rule as JUCE's VST3 wrapper: the string's hash with the sign bit cleared.
    const auto hash = static_cast<juce::uint32> (pluginParameterId.hashCode()) & 0x7fffffffu;
    return juce::String (hash);
}

bool HeadlessHost::isMidiControllerParameter (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (64).startsWith ("MIDI CC ");
}

std::vector<ParameterInfo> HeadlessHost::getParameters (bool includeMidiControllers) const
{
    std::vector<ParameterInfo> result;
    const auto* bypass = instance->getBypassParameter();
    const auto& parameters = instance->getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& p = *parameters.getUnchecked (i);

        if (! includeMidiControllers && isMidiControllerParameter (p))
            continue;

        ParameterInfo info;
        info.index = i;
        info.id = idOf (p);
        info.name = p.getName (1024);
        info.label = p.getLabel();
        info.defaultValue = p.getDefaultValue();
        info.value = p.getValue();
        info.text = p.getText (info.value, 1024);
        info.numSteps = p.getNumSteps();
        info.isBypass = (&p == bypass);
        result.push_back (std::move (info));
    }

    return result;
}

juce::AudioProcessorParameter* HeadlessHost::findParameter (const juce::String& key) const
{
    const auto& parameters = instance->getParameters();
    const auto find = [&parameters] (auto&& matches) -> juce::AudioProcessorParameter*
    {
        for (auto* p : parameters)
            if (matches (*p))
                return p;
        return nullptr;
    };

    if (auto* p = find ([&] (const auto& q) { return idOf (q) == key; }))
        return p;

    const auto hashed = vst3IdFor (key);

    if (auto* p = find ([&] (const auto& q) { return idOf (q) == hashed; }))
        return p;

    return find ([&] (const auto& q) { return q.getName (1024) == key; });
}

bool HeadlessHost::setNormalised (const juce::String& key, float normalisedValue)
{
    auto* p = findParameter (key);

    if (p == nullptr)
        return false;

    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
    return true;
}

std::optional<float> HeadlessHost::setText (const juce::String& key, const juce::String& text)
{
    auto* p = findParameter (key);

    if (p == nullptr)
        return std::nullopt;

    const auto value = juce::jlimit (0.0f, 1.0f, p->getValueForText (text));
    p->setValueNotifyingHost (value);
    return value;
}

std::optional<float> HeadlessHost::getNormalised (const juce::String& key) const
{
    if (auto* p = findParameter (key))
        return p->getValue();

    return std::nullopt;
}

juce::String HeadlessHost::getText (const juce::String& key) const
{
    if (auto* p = findParameter (key))
        return p->getText (p->getValue(), 1024);

    return {};
}

bool HeadlessHost::setBypassed (bool shouldBeBypassed)
{
    auto* bypass = instance->getBypassParameter();

    if (bypass == nullptr)
        return false;

    bypass->setValueNotifyingHost (shouldBeBypassed ? 1.0f : 0.0f);
    return true;
}

bool HeadlessHost::isBypassed() const
{
    auto* bypass = instance->getBypassParameter();
    return bypass != nullptr && bypass->getValue() >= 0.5f;
}

//==============================================================================
bool HeadlessHost::prepare (const ProcessSetup& newSetup, juce::String* error)
{
    release();

    const auto fail = [error] (const juce::String& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };

    if (newSetup.sampleRate <= 0.0 || newSetup.maxBlockSize <= 0)
        return fail ("sample rate and block size must be positive");

    auto layout = instance->getBusesLayout();

    if (layout.inputBuses.isEmpty() && newSetup.numInputs > 0)
        return fail ("the plug-in has no input bus");
    if (layout.outputBuses.isEmpty())
        return fail ("the plug-in has no output bus");

    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = channelSetFor (newSetup.numInputs);
    layout.outputBuses.getReference (0) = channelSetFor (newSetup.numOutputs);

    if (! instance->setBusesLayout (layout))
        return fail ("the plug-in refuses " + juce::String (newSetup.numInputs) + " input and "
                     + juce::String (newSetup.numOutputs) + " output channels");

    setup = newSetup;
    instance->setNonRealtime (setup.offline);
    instance->prepareToPlay (setup.sampleRate, setup.maxBlockSize);

    const auto numChannels = juce::jmax (instance->getTotalNumInputChannels(),
                                         instance->getTotalNumOutputChannels(), 1);
    workBuffer.setSize (numChannels, setup.maxBlockSize);
    midi.ensureSize (256);
    playHead.setSampleRate (setup.sampleRate);
    prepared = true;
    return true;
}

void HeadlessHost::release()
{
    if (prepared)
        instance->releaseResources();

    prepared = false;
}

juce::AudioBuffer<float> HeadlessHost::render (const juce::AudioBuffer<float>& input, int blockSize,
                                               const BlockCallback& beforeBlock)
{
    const int sizes[] { blockSize };
    return render (input, sizes, beforeBlock);
}

juce::AudioBuffer<float> HeadlessHost::render (const juce::AudioBuffer<float>& input,
                                               std::span<const int> blockSizes,
                                               const BlockCallback& beforeBlock)
{
    jassert (prepared);

    if (! prepared)
        return {};

    const auto total = input.getNumSamples();
    juce::AudioBuffer<float> output (instance->getTotalNumOutputChannels(), total);
    output.clear();

    // A list with no positive size would never finish; fall back to the prepared maximum.
    const auto usable = std::any_of (blockSizes.begin(), blockSizes.end(), [] (int n) { return n > 0; });
    const int fallback[] { setup.maxBlockSize };
    const auto sizes = usable ? blockSizes : std::span<const int> (fallback);

    size_t next = 0;

    for (int start = 0; start < total;)
    {
        const auto requested = sizes[next++ % sizes.size()];
        const auto n = juce::jlimit (0, juce::jmin (setup.maxBlockSize, total - start), requested);

        if (beforeBlock)
            beforeBlock (start, n);

        processOneBlock (input, output, start, n);
        start += n;
    }

    return output;
}

void HeadlessHost::processOneBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                    int start, int numSamples)
{
    const auto numIn = instance->getTotalNumInputChannels();
    const auto numOut = instance->getTotalNumOutputChannels();
    juce::AudioBuffer<float> block (workBuffer.getArrayOfWritePointers(), workBuffer.getNumChannels(), numSamples);

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        if (ch < numIn && input.getNumChannels() > 0 && numSamples > 0)
            block.copyFrom (ch, 0, input, juce::jmin (ch, input.getNumChannels() - 1), start, numSamples);
        else
            block.clear (ch, 0, numSamples);
    }

    midi.clear();
    instance->processBlock (block, midi);

    for (int ch = 0; ch < numOut && numSamples > 0; ++ch)
        output.copyFrom (ch, start, block, ch, 0, numSamples);

    playHead.advance (numSamples);
}

//==============================================================================
juce::MemoryBlock HeadlessHost::getStateChunk()
{
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);

    // JUCE's VST3 host keeps the component's chunk base64-encoded in an XML envelope.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));

    if (xml == nullptr)
        return {};

    const auto* component = xml->getChildByName ("IComponent");

    if (component == nullptr)
        return {};

    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (component->getAllSubText());
    return chunk;
}

bool HeadlessHost::setStateChunk (const juce::MemoryBlock& chunk)
{
    if (chunk.isEmpty())
        return false;

    juce::XmlElement envelope ("VST3PluginState");
    envelope.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (envelope, hostState);
    instance->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
    return true;
}

juce::MemoryBlock HeadlessHost::processorStateOf (const juce::MemoryBlock& chunk)
{
    // Layout: processor block, int64 0, private data, int64 private size, marker.
    const auto* data = static_cast<const char*> (chunk.getData());
    auto size = chunk.getSize();

    if (size < privateDataMarkerLength + 2 * sizeof (juce::uint64)
        || std::memcmp (data + size - privateDataMarkerLength, privateDataMarker, privateDataMarkerLength) != 0)
        return chunk;

    juce::uint64 privateSize = 0;
    std::memcpy (&privateSize, data + size - privateDataMarkerLength - sizeof (privateSize), sizeof (privateSize));
    privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);

    const auto trailer = privateSize + privateDataMarkerLength + 2 * sizeof (juce::uint64);

    if (privateSize > size || trailer > size)
        return {};

    size -= static_cast<size_t> (trailer);
    return juce::MemoryBlock (data, size);
}

void HeadlessHost::pumpMessages (int milliseconds)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, milliseconds));

    for (;;)
    {
       #if JUCE_LINUX || JUCE_BSD
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
       #elif JUCE_MODAL_LOOPS_PERMITTED
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
       #endif

        if (juce::Time::getMillisecondCounter() >= end)
            break;

        juce::Thread::sleep (1);
    }
}

bool HeadlessHost::pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMs));

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return done();

        pumpMessages (5);
    }

    return true;
}
} // namespace orbisk::host
