#include "dsp/AudioMeter.h"

#include "dsp/FastMath.h"

#include <algorithm>

namespace vlx
{
template <typename T, int Channels, int Width>
AudioMeter<T, Channels, Width>::Algorithm::Algorithm (float rate, DisplayChannelPairs& displayChannels,
                                                      ChannelMap map, const Lanes& times)
    : sampleRate (rate), displays (&displayChannels), channelMap (std::move (map))
{
    if (! channelMap)
        channelMap = SumChannelsWhen {};
    inlineMap = channelMap.template target<SumChannelsWhen>();

    for (size_t p = 0; p < displays->size(); ++p)
    {
        auto detector = std::make_unique<DetectorState>();
        detector->sampleRate = rate;
        detector->times = times;
        detectors.push_back (std::move (detector));
    }
}

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::Algorithm::reset()
{
    for (auto& d : detectors)
    {
        d->meanSquare.setZero();
        d->peak.setZero();
    }
}

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::Algorithm::updateCoefficients (float newSampleRate) noexcept
{
    if (! coefficientsDirty && newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    for (auto& d : detectors)
    {
        d->sampleRate = newSampleRate;
        for (size_t lane = 0; lane < d->times.size(); ++lane)
            d->coefficients[lane] = envelopeCoefficient (d->times[lane], newSampleRate);
    }
    coefficientsDirty = false;
}

//==============================================================================
template <typename T, int Channels, int Width>
AudioMeter<T, Channels, Width>::AudioMeter (const juce::String& instanceName, std::shared_ptr<ProcessorParameters> mapper,
                                            int numInputs)
    : NodeType (numInputs, 1),
      channelMap (SumChannelsWhen {}),
      name (instanceName),
      parameters (std::move (mapper)),
      inputFrames (static_cast<size_t> (std::max (numInputs, 0)), nullptr)
{
    for (int p = 0; p < numInputs; ++p)
        displays.emplace_back (std::make_unique<DisplayChannelDB>(), std::make_unique<DisplayChannelDB>());

    if (parameters != nullptr)
        parameters->createParameters (name);
}

template <typename T, int Channels, int Width>
AudioMeter<T, Channels, Width>::~AudioMeter() = default;

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::prepareImpl (const std::vector<float>&, int, bool, float sampleRate)
{
    for (auto& pair : displays)
    {
        pair.first->reset();
        pair.second->reset();
    }

    // No pointer to the old algorithm may outlive it.
    currentAlgorithm = nextAlgorithm = nullptr;
    algorithm = createAlgorithm (sampleRate);
    algorithm->updateCoefficients (sampleRate);
}

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::resetImpl()
{
    if (currentAlgorithm != nullptr)
        currentAlgorithm->reset();

    for (auto& pair : displays)
    {
        pair.first->reset();
        pair.second->reset();
    }
}

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::releaseImpl()
{
    currentAlgorithm = nextAlgorithm = nullptr;
    algorithm.reset();
}

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::onTick()
{
    if (algorithm != nullptr)
        algorithm->onTick();
}

template <typename T, int Channels, int Width>
typename AudioMeter<T, Channels, Width>::Algorithm* AudioMeter<T, Channels, Width>::getAlgorithm (float sampleRate)
{
    if (algorithm == nullptr || ! (sampleRate >= 1.0f && std::isfinite (sampleRate)))
        return nullptr;

    algorithm->updateCoefficients (sampleRate);
    return algorithm.get();
}

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::processImpl (int sampleRate, int numFrames, int startFrame, void* context, bool refresh)
{
    if (refresh)
        updateDspParameters();

    nextAlgorithm = getAlgorithm (static_cast<float> (sampleRate));
    if (nextAlgorithm != currentAlgorithm)
    {
        currentAlgorithm = nextAlgorithm;
        if (currentAlgorithm != nullptr)
            currentAlgorithm->reset();
    }

    for (size_t p = 0; p < this->inputs.size(); ++p)
    {
        const auto* source = this->inputs[p].buffer.data() + startFrame;
        if (p < this->outputs.size())
            std::copy_n (source, numFrames, this->outputs[p].buffer.data() + startFrame);
        inputFrames[p] = source;
    }

    if (currentAlgorithm != nullptr)
        currentAlgorithm->process (numFrames, inputFrames.data(), context);
}

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::addParameters (ParameterList& destination)
{
    if (parameters != nullptr)
        parameters->addParameters (destination);
}

template <typename T, int Channels, int Width>
juce::Component* AudioMeter<T, Channels, Width>::createParameterPage (void* pageContext)
{
    return parameters != nullptr ? parameters->createParameterPage (name, displays, pageContext) : nullptr;
}

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::getBands (float, BandList& destination) const
{
    Graph::copyBands (destination, this->bands.begin(), this->bands.end());
}

template <typename T, int Channels, int Width>
DisplayChannelDB* AudioMeter<T, Channels, Width>::getDisplayChannel (int port, int offset, int channel) const noexcept
{
    const auto index = static_cast<long long> (port) + offset;
    if (index < 0 || index >= static_cast<long long> (displays.size()) || channel < 0 || channel > 1)
        return nullptr;

    const auto& pair = displays[static_cast<size_t> (index)];
    return channel == 0 ? pair.first.get() : pair.second.get();
}

template <typename T, int Channels, int Width>
void AudioMeter<T, Channels, Width>::updateDspParameters()
{
    if (parameters != nullptr)
        parameters->updateDspParameters (displays);
}

template class AudioMeter<float, 2, 1>;
} // namespace vlx
