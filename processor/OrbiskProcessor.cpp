#include "processor/OrbiskProcessor.h"
#include "processor/OrbiskParameterIds.h"
#include "processor/OrbiskParameterTable.h"
#include "state/StateJsonReader.h"

#include "state/JsonHelpers.h"
#include "presets/VelnorPresetManager.h"
#include "state/VelnorIds.h"
#include "processor/VersionCompare.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr const char* legacyFilterCentreId = OrbiskParameterIds::legacyFilterCentre;
constexpr const char* legacyFilterWidthId = OrbiskParameterIds::legacyFilterWidth;

// Samples "Repeat Echo" takes off its echo times: the one-cycle delay of the feedback loop.
constexpr int repeatEchoLatencySamples = 128;
} // namespace

//==============================================================================
OrbiskProcessor::OrbiskProcessor()
    : VelnorAudioProcessor ("Orbisk", BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      OrbiskAudioGraph (static_cast<const OrbiskProductParameters&> (*this)),
      parameterState (*this, &undoManager, "PARAMETERS", connectGraphAndCreateLayout())
{
    hostTempo = 120.0f;
    legacyFilterCentreSeen = false;
    legacyFilterWidthSeen = false;

    // A new instance starts from the user's default preset, when there is one.
    PresetPtr preset;
    {
        const juce::ScopedLock lock (stateLock);
        preset = presetManager->getCurrentPreset();
        if (preset == nullptr)
            preset = presetManager->getDefaultPreset();
    }

    if (preset != nullptr)
    {
        presetManager->loadPreset (preset, false, false);
        presetManager->resetSlots();
    }
}

OrbiskProcessor::~OrbiskProcessor() = default;

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout OrbiskProcessor::connectGraphAndCreateLayout()
{
    // The graph is wired before any parameter reaches the framework.
    connectGraph();

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    addGlobalParameters (layout);

    vlx::AudioGraph<2>::ParameterList mapperParameters;
    takeMapperParameters (mapperParameters);
    addInHostOrder (layout, mapperParameters);
    return layout;
}

//==============================================================================
const juce::String OrbiskProcessor::getName() const
{
    return "Orbisk";
}

void OrbiskProcessor::prepareToPlay (double sampleRate, int)
{
    const auto rate = static_cast<float> (sampleRate);
    const auto rateKey = static_cast<int> (rate);

    // The whole capacity of the longest line, plus a second for the diffusion's lines and the
    // feedback cycle, so the rest never starts with anything loud still inside a line.
    silenceRest.setHoldFrames (static_cast<std::int64_t> ((vlx::DelayModuleDSP<1>::maxDelayMs + 1000.0) * 0.001 * sampleRate));
    silenceRest.wake();

    firstEcho.latencySamples.clear();
    firstEcho.latencySamples[rateKey] = 0;
    repeatEcho.latencySamples.clear();
    repeatEcho.latencySamples[rateKey] = repeatEchoLatencySamples;

    // The maps follow these flags rather than being swapped, because a meter copies its
    // map only when the graph is prepared at a new rate.
    inputMetersSum = getTotalNumInputChannels() == 1;
    outputMetersSum = getTotalNumOutputChannels() == 1;

    using SumWhen = PeakMeterNode::SumChannelsWhen;
    inputPeakMeter.channelMap = SumWhen { &inputMetersSum };
    inputRmsMeter.channelMap = SumWhen { &inputMetersSum };
    outputPeakMeter.channelMap = SumWhen { &outputMetersSum };
    outputRmsMeter.channelMap = SumWhen { &outputMetersSum };

    currentDelayType = lastDelayType = delayType->getIndex();

    // An unprepared graph outputs silence, which is all that can be done here.
    const bool prepared = graph.prepare (rate);
    jassert (prepared || ! (rate > 0.0f));
    juce::ignoreUnused (prepared);
}

void OrbiskProcessor::releaseResources()
{
    graph.release();
}

void OrbiskProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    juce::ignoreUnused (midi);

    juce::AudioPlayHead::PositionInfo position;
    if (auto* host = getPlayHead())
        if (const auto hostPosition = host->getPosition())
            position = *hostPosition;

    if (const auto bpm = position.getBpm())
    {
        // A tempo that is not a positive number is not shown; the echoes fall back on
        // their own default for it.
        const auto tempo = static_cast<float> (*bpm);
        if (std::isfinite (tempo) && tempo > 0.0f)
            hostTempo = tempo;
    }

    if (! tempoSync->get())
        position.setBpm (static_cast<double> (manualTempo->get()));

    currentDelayType = delayType->getIndex();

    if (clear->get() || currentDelayType != lastDelayType)
    {
        graph.reset();
        lastDelayType = currentDelayType.load();
    }

    if (active->get())
    {
        if (! wasActive)
        {
            graph.reset();
            silenceRest.wake();
        }

        // The buffer holds max(inputs, outputs) channels; never let the graph index past it.
        const int numChannels = buffer.getNumChannels();
        const int numInputs = juce::jmin (getTotalNumInputChannels(), numChannels);
        const int numOutputs = juce::jmin (getTotalNumOutputChannels(), numChannels);
        const int numFrames = buffer.getNumSamples();
        const auto channelsQuiet = [&buffer, numFrames] (int count)
        {
            for (int c = 0; c < count; ++c)
                if (! vlx::SilenceRest::isQuiet (buffer.getReadPointer (c), numFrames))
                    return false;
            return true;
        };

        const bool inputQuiet = silenceRestEnabled && channelsQuiet (numInputs);
        if (silenceRest.isResting() && inputQuiet)
        {
            for (int c = 0; c < numOutputs; ++c)
                buffer.clear (c, 0, numFrames);
        }
        else
        {
            if (silenceRest.isResting())
                silenceRest.wake();

            graph.process (buffer.getArrayOfWritePointers(), numFrames, numInputs, numOutputs,
                           static_cast<int> (static_cast<float> (getSampleRate())), position);

            // Output and tails are read only while the input is quiet, so loud blocks pay
            // nothing for the rest.
            if (silenceRest.settle (inputQuiet && channelsQuiet (numOutputs) && tailsAreQuiet(), numFrames))
            {
                // The graph pauses where it is: every line holds only what the hold proved
                // quiet, and its guards and fades stay as they are for the wake. The meters
                // show silence as when bypassed.
                inputPeakMeter.resetImpl();
                inputRmsMeter.resetImpl();
                outputPeakMeter.resetImpl();
                outputRmsMeter.resetImpl();
            }
        }

        if (isNonRealtime())
            graph.tick();
    }
    else
    {
        processBlockBypassed (buffer, midi);
    }

    wasActive = active->get();
}

void OrbiskProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    inputPeakMeter.resetImpl();
    inputRmsMeter.resetImpl();
    outputPeakMeter.resetImpl();
    outputRmsMeter.resetImpl();

    const int numChannels = buffer.getNumChannels();
    const int numInputs = juce::jmin (getMainBusNumInputChannels(), numChannels);
    const int numOutputs = juce::jmin (getMainBusNumOutputChannels(), numChannels);

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        if (numInputs <= 0)
            buffer.clear (channel, 0, buffer.getNumSamples());
        else if (channel >= numInputs)
            buffer.copyFrom (channel, 0, buffer, numInputs - 1, 0, buffer.getNumSamples());
    }
}

double OrbiskProcessor::getTailLengthSeconds() const
{
    return 10800.0;
}

bool OrbiskProcessor::acceptsMidi() const
{
    return true;
}

bool OrbiskProcessor::producesMidi() const
{
    return false;
}

namespace
{
std::atomic<OrbiskProcessor::EditorFactory> editorFactory { nullptr };
}

void OrbiskProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

juce::AudioProcessorEditor* OrbiskProcessor::createEditor()
{
    if (auto factory = editorFactory.load())
        return factory (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}

bool OrbiskProcessor::hasEditor() const
{
    return true;
}

bool OrbiskProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    if (in.isDisabled() || out.isDisabled())
        return false;

    return (in == mono && out == mono) || (in == mono && out == stereo) || (in == stereo && out == stereo);
}

//==============================================================================
bool OrbiskProcessor::isParameterLocked (const juce::String& id)
{
    switch (OrbiskParameterTable::lockGroupOf (id))
    {
        case OrbiskLockGroup::always: return true;
        case OrbiskLockGroup::mix:  return mixLock->get();
        case OrbiskLockGroup::echo: return echoLock->get();
        case OrbiskLockGroup::tone: return toneLock->get();
        case OrbiskLockGroup::none: break;
    }

    return VelnorAudioProcessor::isParameterLocked (id);
}

void OrbiskProcessor::restoreParameterValue (juce::RangedAudioParameter& parameter, float plainValue,
                                             const juce::var& currentState, const juce::var& restoredState)
{
    const auto id = parameter.getParameterID();
    auto v = plainValue;

    if (id.contains ("dry") && buss->get())
        v = -100.0f;

    const auto* restored = restoredState.getDynamicObject();
    if (restored != nullptr && restored->hasProperty (VelnorIds::pluginVersion))
    {
        const auto version = restored->getProperty (VelnorIds::pluginVersion).toString();

        // Reads a stored mode switch; nothing when the state lacks it.
        const auto storedValue = [restored] (const char* key) -> std::optional<float>
        {
            if (! restored->hasProperty (key))
                return std::nullopt;
            return StateJsonReader::toFloat (restored->getProperty (key));
        };

        if (isVersionLessThan (version, "0.4.1") && id.contains ("crossmix_angle"))
            v = plainValue > 50.0f ? 200.0f - 2.0f * plainValue : 2.0f * plainValue;

        if (isVersionLessThan (version, "0.5.0"))
        {
            // Before modes existed the filter was either off (slope, fully open) or combo.
            for (const auto* side : { "highpass", "lowpass" })
            {
                const auto key = juce::String (side) + "_filter_active";
                const auto mode = storedValue (key.toRawUTF8());
                if (! mode.has_value())
                    continue;

                if (id.contains (juce::String (side) + "_filter_shape") && *mode < 0.5f)
                    v = -100.0f;
                else if (id.contains (key))
                    v = *mode < 0.5f ? 0.0f : 3.0f;
            }
        }
        else if (isVersionLessThan (version, "0.5.2"))
        {
            // RESO (1) of these versions is COMBO (3) now.
            for (const auto* side : { "highpass", "lowpass" })
            {
                const auto key = juce::String (side) + "_filter_active";
                const auto mode = storedValue (key.toRawUTF8());
                if (mode.has_value() && id.contains (key) && *mode > 0.5f && *mode < 1.5f)
                    v = 3.0f;
            }
        }
    }

    if (&parameter == delayType)
        currentDelayType = lastDelayType = delayType->getIndex();

    VelnorAudioProcessor::restoreParameterValue (parameter, v, currentState, restoredState);
}

void OrbiskProcessor::captureLegacyParameter (const juce::String& id, float value)
{
    if (id == legacyFilterCentreId)
    {
        legacyFilterCentre = value;
        legacyFilterCentreSeen = true;
    }
    else if (id == legacyFilterWidthId)
    {
        legacyFilterWidth = value;
        legacyFilterWidthSeen = true;
    }
}

void OrbiskProcessor::setProcessorState (const juce::var& state, bool respectLocks, bool legacyFormat)
{
    const juce::ScopedLock lock (stateLock);

    legacyFilterCentreSeen = false;
    legacyFilterWidthSeen = false;

    VelnorAudioProcessor::setProcessorState (state, respectLocks, legacyFormat);

    if (legacyFilterCentreSeen && legacyFilterWidthSeen && ! toneLock->get())
        applyLegacyFilter();
}

void OrbiskProcessor::applyLegacyFilter()
{
    const auto& range = highpassFilterFreq->getNormalisableRange();
    const float lo = range.start;
    const float hi = range.end;
    const float octaves = std::log2 (hi / lo);
    const float d = 0.005f * legacyFilterWidth * octaves;

    setWithGesture (*highpassFilterFreq, highpassFilterFreq->convertTo0to1 (std::max (legacyFilterCentre * std::exp2 (-d), lo)));
    setWithGesture (*lowpassFilterFreq, lowpassFilterFreq->convertTo0to1 (std::min (legacyFilterCentre * std::exp2 (d), hi)));
}

void OrbiskProcessor::stateRestored()
{
    reset();
}
