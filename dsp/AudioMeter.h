#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/DisplayChannelDB.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vlx
{
// One (left, right) pair of display channels per input port of a meter.
using DisplayChannelPairs = std::vector<std::pair<std::unique_ptr<DisplayChannelDB>, std::unique_ptr<DisplayChannelDB>>>;

/** Mapper interface of the meter nodes. The defaults do nothing, which is what the
    processor's meters use.
*/
template <int Channels, int Width>
class AudioMeterParameters : public ProcessorParametersBase
{
public:
    using ParameterList = typename AudioGraph<Channels>::ParameterList;

    virtual void createParameters (const juce::String& /*name*/) {}
    virtual void addParameters (ParameterList&) {}
    // Audio thread, at every cycle start.
    virtual void updateDspParameters (DisplayChannelPairs&) {}
    virtual juce::Component* createParameterPage (const juce::String& /*name*/, DisplayChannelPairs&, void* /*pageContext*/)
    {
        return nullptr;
    }
};

template <int Channels, int Width>
class AudioMeterParametersDefault : public AudioMeterParameters<Channels, Width>
{
};

/** Base of the level-meter nodes: passes its input through unchanged and feeds a level
    detector per input port whose values go into display channels (`DisplayChannelDB`).
    The audio thread writes the channels; the editor reads them on the message thread
    through getDisplayChannel, whose pointers stay valid for the meter's lifetime.
*/
template <typename T, int Channels, int Width>
class AudioMeter : public AudioGraph<Channels>::template Node<typename AudioGraph<Channels>::template Input<T, Width>,
                                                              typename AudioGraph<Channels>::template Output<T, Width>>
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "meters run on stereo float frames");

public:
    using Graph = AudioGraph<Channels>;
    using NodeType = typename Graph::template Node<typename Graph::template Input<T, Width>,
                                                   typename Graph::template Output<T, Width>>;
    using Frame = Eigen::Array<T, Channels, Width>;
    using ChannelMap = std::function<Frame (const Frame&)>;
    using BandList = typename Graph::BandList;
    using ParameterList = typename Graph::ParameterList;
    using ProcessorParameters = AudioMeterParameters<Channels, Width>;

    // Ballistics lanes: attack left, attack right, release left, release right.
    using Lanes = std::array<float, 4>;

    // A channel map that sums the two channels into both while `*sum` is true and is the
    // identity otherwise; the owner keeps the flag. The algorithm recognises it and applies it
    // inline, without a call per frame.
    struct SumChannelsWhen
    {
        const bool* sum = nullptr;

        Frame operator() (const Frame& frame) const { return sum != nullptr && *sum ? Frame::Constant (frame.sum()) : frame; }
    };

    /** Detector state of one input port. */
    struct DetectorState
    {
        float sampleRate = 48000.0f;
        Frame meanSquare = Frame::Zero();
        Frame peak = Frame::Zero();
        Lanes times {};
        Lanes coefficients {};
    };

    /** The detector of one meter kind at one sample rate; audio thread only. */
    class Algorithm
    {
    public:
        // Allocates the detectors and copies the channel map; not on the audio thread.
        Algorithm (float sampleRate, DisplayChannelPairs& displays, ChannelMap channelMap, const Lanes& times);
        virtual ~Algorithm() = default;

        // Detector states to zero.
        virtual void reset();
        virtual void process (int numFrames, const Frame* const* inputs, void* context) = 0;
        virtual int getLatencySamples() const { return 0; }
        virtual void onTick() {}

        // Recomputes the coefficients when the rate changed or they were never computed.
        void updateCoefficients (float newSampleRate) noexcept;

        float getSampleRate() const noexcept { return sampleRate; }
        const DetectorState& getDetector (int port) const { return *detectors[static_cast<size_t> (port)]; }

    protected:
        // Runs `advance (DetectorState&, const Frame& mapped)` for every frame and port and
        // feeds the port's display channels with `level (const DetectorState&)` after each,
        // or after the last two only where the displays keep no more than those.
        template <typename Advance, typename Level>
        void run (int numFrames, const Frame* const* inputs, Advance&& advance, Level&& level);

        float sampleRate;
        DisplayChannelPairs* displays;
        ChannelMap channelMap;
        // Set when channelMap is a SumChannelsWhen (its flag, possibly null: the identity).
        const SumChannelsWhen* inlineMap = nullptr;
        std::vector<std::unique_ptr<DetectorState>> detectors;
        bool coefficientsDirty = true;
    };

    // Allocates the display channels; message thread.
    AudioMeter (const juce::String& instanceName, std::shared_ptr<ProcessorParameters> mapper, int numInputs = 1);
    ~AudioMeter() override;

    void prepareImpl (const std::vector<float>& sampleRates, int maxBlockSize, bool flag, float sampleRate) override;
    // Detectors to zero and every display to -144 dB; also called directly on bypassed blocks.
    void resetImpl() override;
    void releaseImpl() override;
    void onTick() override;
    void processImpl (int sampleRate, int numFrames, int startFrame, void* context, bool refresh) override;
    void addParameters (ParameterList& destination) override;
    juce::Component* createParameterPage (void* pageContext) override;
    // Final: the graph relies on meters handing on their own bands and nothing else.
    void getBands (float sampleRate, BandList& destination) const final;
    bool bandsFollowPulls() const noexcept final { return true; }

    virtual int getTailSamples (float /*sampleRate*/) { return 0; }

    // Display channel of input port (port + offset): channel 0 left, 1 right. Null for any
    // index outside the meter, never a stray pointer.
    virtual DisplayChannelDB* getDisplayChannel (int port, int offset, int channel) const noexcept;

    // The meter's algorithm with coefficients for sampleRate; null before prepare.
    virtual Algorithm* getAlgorithm (float sampleRate);

    virtual void updateDspParameters();

    // Applied to every frame before it is metered. Replace before prepare: the algorithm
    // copies it when it is built.
    ChannelMap channelMap;

protected:
    virtual std::unique_ptr<Algorithm> createAlgorithm (float sampleRate) = 0;

    juce::String nameOr (const char* defaultName) const { return name.isEmpty() ? juce::String (defaultName) : name; }

    juce::String name;
    std::shared_ptr<ProcessorParameters> parameters;
    DisplayChannelPairs displays;
    std::unique_ptr<Algorithm> algorithm;
    std::vector<const Frame*> inputFrames;
    Algorithm* currentAlgorithm = nullptr;
    Algorithm* nextAlgorithm = nullptr;
};

template <typename T, int Channels, int Width>
template <typename Advance, typename Level>
void AudioMeter<T, Channels, Width>::Algorithm::run (int numFrames, const Frame* const* inputs, Advance&& advance,
                                                    Level&& level)
{
    const auto numPorts = detectors.size();
    for (size_t p = 0; p < numPorts; ++p)
    {
        auto& detector = *detectors[p];
        auto& pair = (*displays)[p];
        const Frame* in = inputs[p];
        const int firstShown = pair.first->defersEveryPush() && pair.second->defersEveryPush() ? std::max (numFrames - 2, 0) : 0;

        // The map of every frame: inline for a recognised one, read once per chunk (the
        // owner changes its flag only while no audio runs).
        const bool callMap = inlineMap == nullptr;
        const bool sum = ! callMap && inlineMap->sum != nullptr && *inlineMap->sum;
        const auto mapped = [&] (const Frame& x) -> Frame {
            if (callMap)
                return channelMap (x);
            return sum ? Frame::Constant (x.sum()) : x;
        };

        for (int i = 0; i < firstShown; ++i)
            advance (detector, mapped (in[i]));

        for (int i = firstShown; i < numFrames; ++i)
        {
            advance (detector, mapped (in[i]));
            const Frame value = level (detector);
            pair.first->pushDeferred (value (0));
            pair.second->pushDeferred (value (1));
        }
    }

    for (size_t p = 0; p < numPorts; ++p)
    {
        (*displays)[p].first->publish();
        (*displays)[p].second->publish();
    }

    // A NaN or infinity would otherwise stay in the detector until the next reset.
    for (auto& d : detectors)
        if (! d->peak.isFinite().all() || ! d->meanSquare.isFinite().all())
        {
            d->peak.setZero();
            d->meanSquare.setZero();
        }
}

/** A meter node of one kind. `Kind` provides `name` (the default node name), `times`
    (the ballistics lanes, in seconds), `advance (DetectorState&, const Frame& mapped)`,
    which advances the detector by one frame, and `level (const DetectorState&)`, the level
    to show.
*/
template <typename Kind, typename T, int Channels, int Width>
class MeterOfKind : public AudioMeter<T, Channels, Width>
{
    using Base = AudioMeter<T, Channels, Width>;

public:
    class Algorithm : public Base::Algorithm
    {
    public:
        using Base::Algorithm::Algorithm;

        void process (int numFrames, const typename Base::Frame* const* inputs, void*) override
        {
            this->run (
                numFrames, inputs,
                [] (typename Base::DetectorState& detector, const typename Base::Frame& x) { Kind::advance (detector, x); },
                [] (const typename Base::DetectorState& detector) { return Kind::level (detector); });
        }
    };

    MeterOfKind (const juce::String& instanceName, std::shared_ptr<typename Base::ProcessorParameters> mapper)
        : Base (instanceName, std::move (mapper), 1)
    {
    }

    juce::String getName() const override { return this->nameOr (Kind::name); }

protected:
    std::unique_ptr<typename Base::Algorithm> createAlgorithm (float sampleRate) override
    {
        return std::make_unique<Algorithm> (sampleRate, this->displays, this->channelMap, Kind::times);
    }
};

extern template class AudioMeter<float, 2, 1>;
} // namespace vlx
