#pragma once

#include "dsp/AudioGraph.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vlx
{
// Empty root of every parameter mapper.
class ProcessorParametersBase
{
public:
    virtual ~ProcessorParametersBase() = default;
};

/** Base of every effect node: couples a plain parameter record (`DspParameters`, rebuilt
    by a mapper at the start of every 128-frame cycle), one `Algorithm` per sample rate
    owned by the concrete effect and handed out by `getAlgorithm`, a meter record, and a
    fade on the node's output that hides every change of Algorithm.
*/
template <typename T, typename DspParametersType, typename DspMetersType, int Channels, int Width>
class AudioEffect : public AudioGraph<Channels>::template Node<typename AudioGraph<Channels>::template Input<T, Width>,
                                                               typename AudioGraph<Channels>::template Output<T, Width>>
{
public:
    using Graph = AudioGraph<Channels>;
    using NodeType = typename Graph::template Node<typename Graph::template Input<T, Width>,
                                                   typename Graph::template Output<T, Width>>;
    using Frame = Eigen::Array<T, Channels, Width>;
    using DspParameters = DspParametersType;
    using DspMeters = DspMetersType;
    using Band = typename Graph::Band;
    using BandList = typename Graph::BandList;
    using ParameterList = typename Graph::ParameterList;

    /** The effect's DSP at one sample rate. Runs on the audio thread only (onTick aside):
        no lock, no allocation.
    */
    class Algorithm
    {
    public:
        virtual ~Algorithm() = default;

        // Clears the DSP state: when the Algorithm becomes current and at every node reset.
        virtual void reset() {}

        // One chunk: `inputs` has one pointer per input port, `outputs` one per output port,
        // each at the chunk's first frame. With `snap`, smoothed values take their targets at once.
        virtual void process (const DspParameters& parameters, DspMeters& meters, int numFrames,
                              const Frame* const* inputs, Frame* const* outputs, void* context, bool snap) = 0;

        // Message thread (audio thread while rendering offline), possibly beside a running process.
        virtual void onTick (DspParameters&, DspMeters&) {}
    };

    /** Parameter mapper: creates plug-in parameters and fills the record from them. */
    class ProcessorParameters : public ProcessorParametersBase
    {
    public:
        ~ProcessorParameters() override = default;

        // Once per node built on this mapper, from the node's constructor.
        virtual void createParameters (const juce::String& /*effectName*/) {}

        // Moves the created parameters into the processor's list; the mapper keeps plain pointers.
        virtual void addParameters (ParameterList&) {}

        virtual void forwardAddParameters (ParameterList& destination) { addParameters (destination); }

        // Audio thread, at every cycle start: must not allocate or lock.
        virtual void updateDspParameters (DspParameters& destination, float sampleRate, const BandList& bands) = 0;

        // Optional editor component, owned by the caller.
        virtual juce::Component* createParameterPage (const juce::String& /*nodeName*/, DspMeters&, void* /*pageContext*/)
        {
            return nullptr;
        }

        virtual juce::Component* createCompactParameterPage (const juce::String& /*nodeName*/, DspMeters&, void* /*pageContext*/)
        {
            return nullptr;
        }
    };

    AudioEffect (const juce::String& instanceName, std::shared_ptr<ProcessorParameters> mapper, int numInputs)
        : NodeType (numInputs, 1),
          name (instanceName),
          parameters (std::move (mapper)),
          inputPointers (std::make_unique<const Frame*[]> (static_cast<size_t> (std::max (numInputs, 1)))),
          outputPointers (std::make_unique<Frame*[]> (1))
    {
        jassert (parameters != nullptr);

        // processImpl reads its inputs right after pulling them.
        for (auto& in : this->inputs)
            in.readsInPlace = true;

        if (parameters != nullptr)
            parameters->createParameters (name);
    }

    ~AudioEffect() override = default;

    // How long the effect rings on after silence, in samples.
    virtual int getTailSamples (float /*sampleRate*/) { return 0; }

    // The Algorithm for this rate (audio thread, must not allocate), or null when there is
    // none; the node then fades out and outputs silence rather than swapping to nothing.
    virtual Algorithm* getAlgorithm (float sampleRate) = 0;

    void prepare (const std::vector<float>& sampleRates, int maxBlockSize, bool flag, float sampleRate) override
    {
        // A rebuild may destroy the Algorithms, so no pointer to one survives it.
        if (! this->prepared && ! this->busy)
        {
            currentAlgorithm = nullptr;
            nextAlgorithm = nullptr;
        }

        NodeType::prepare (sampleRates, maxBlockSize, flag, sampleRate);
    }

    void resetImpl() override
    {
        if (currentAlgorithm != nullptr)
            currentAlgorithm->reset();
    }

    // Effects that own Algorithms override this, call it, then destroy them.
    void releaseImpl() override
    {
        currentAlgorithm = nullptr;
        nextAlgorithm = nullptr;
    }

    void processImpl (int sampleRate, int numFrames, int startFrame, void* context, bool refresh) override
    {
        const auto rate = static_cast<float> (sampleRate);

        if (refresh && parameters != nullptr)
            parameters->updateDspParameters (dspParameters, rate, this->bands);

        nextAlgorithm = getAlgorithm (rate);
        const bool unchanged = nextAlgorithm != nullptr && nextAlgorithm == currentAlgorithm;
        algorithmFadeTarget = unchanged ? 1.0f : 0.0f;

        const bool fadedOut = std::abs (algorithmFadeGain) <= algorithmFadeEpsilon;
        bool snap = false;

        if (! unchanged && fadedOut && nextAlgorithm != nullptr)
        {
            currentAlgorithm = nextAlgorithm;
            currentAlgorithm->reset();
            snap = true;
        }

        for (size_t k = 0; k < this->inputs.size(); ++k)
            inputPointers[k] = this->inputs[k].frames (startFrame);

        outputPointers[0] = this->outputs.front().buffer.data() + startFrame;

        // Nothing to hand over to: the old Algorithm runs until it has faded out, then silence.
        const bool silent = currentAlgorithm == nullptr || (nextAlgorithm == nullptr && fadedOut);

        if (silent)
            std::fill_n (outputPointers[0], numFrames, Frame::Zero());
        else
            currentAlgorithm->process (dspParameters, dspMeters, numFrames, inputPointers.get(), outputPointers.get(),
                                       context, snap);

        applyFade (numFrames);
    }

    void addParameters (ParameterList& destination) override
    {
        if (parameters != nullptr)
            parameters->addParameters (destination);
    }

    juce::Component* createParameterPage (void* pageContext) override
    {
        return parameters != nullptr ? parameters->createParameterPage (name, dspMeters, pageContext) : nullptr;
    }

    // Final: the graph relies on effects handing on their own bands and nothing else.
    void getBands (float, BandList& destination) const final
    {
        Graph::copyBands (destination, this->bands.begin(), this->bands.end());
    }

    bool bandsFollowPulls() const noexcept final { return true; }

    const juce::String& getInstanceName() const noexcept { return name; }
    const DspParameters& getDspParameters() const noexcept { return dspParameters; }
    const DspMeters& getDspMeters() const noexcept { return dspMeters; }
    const std::shared_ptr<ProcessorParameters>& getMapper() const noexcept { return parameters; }
    Algorithm* getCurrentAlgorithm() const noexcept { return currentAlgorithm; }
    float getAlgorithmFadeGain() const noexcept { return algorithmFadeGain; }

protected:
    // The instance name, or the effect kind's name when the instance has none.
    juce::String nameOr (const char* defaultName) const { return name.isEmpty() ? juce::String (defaultName) : name; }

    juce::String name;
    std::shared_ptr<ProcessorParameters> parameters;
    DspParameters dspParameters {};
    DspMeters dspMeters {};
    Algorithm* currentAlgorithm = nullptr;
    Algorithm* nextAlgorithm = nullptr;
    float algorithmFadeTarget = 1.0f;
    float algorithmFadeGain = 0.0f;
    // 1 - 10^(-1/480): the distance to the target shrinks tenfold every 480 frames.
    float algorithmFadeCoefficient = 0.0047855647f;
    float algorithmFadeEpsilon = 0.001f;
    std::unique_ptr<const Frame*[]> inputPointers;
    std::unique_ptr<Frame*[]> outputPointers;

private:
    void applyFade (int numFrames) noexcept
    {
        if (algorithmFadeTarget == 1.0f && std::abs (algorithmFadeGain - 1.0f) <= algorithmFadeEpsilon)
            return;

        auto* out = outputPointers[0];
        for (int i = 0; i < numFrames; ++i)
        {
            algorithmFadeGain += (algorithmFadeTarget - algorithmFadeGain) * algorithmFadeCoefficient;
            out[i] *= algorithmFadeGain;
        }

        // Keeps the decaying gain out of the denormal range whatever the FPU mode.
        if (algorithmFadeTarget == 0.0f && std::abs (algorithmFadeGain) < 1.0e-20f)
            algorithmFadeGain = 0.0f;
    }
};

/** An effect kind's default name as a template argument, e.g. `PreparedAlgorithmEffect<B, A, "Mix">`. */
template <size_t N>
struct EffectKindName
{
    constexpr EffectKindName (const char (&text)[N]) { std::copy_n (text, N, value); }

    char value[N] {};
};

/** Effect that owns at most one Algorithm: forwards (name, mapper) with `numInputs` ports,
    names itself `kindName` when the instance has no name, and forwards onTick. Derived
    classes create the Algorithm and hand it out through getAlgorithm.
*/
template <typename EffectBaseType, typename AlgorithmType, EffectKindName kindName, int numInputs>
class OwnedAlgorithmEffect : public EffectBaseType
{
public:
    OwnedAlgorithmEffect (const juce::String& instanceName,
                          std::shared_ptr<typename EffectBaseType::ProcessorParameters> mapper)
        : EffectBaseType (instanceName, std::move (mapper), numInputs)
    {
    }

    juce::String getName() const override { return this->nameOr (kindName.value); }

    void releaseImpl() override
    {
        EffectBaseType::releaseImpl();
        algorithm.reset();
    }

    void onTick() override
    {
        if (algorithm != nullptr)
            algorithm->onTick (this->dspParameters, this->dspMeters);
    }

    AlgorithmType* getTypedAlgorithm() const noexcept { return algorithm.get(); }

protected:
    std::unique_ptr<AlgorithmType> algorithm;
};

/** Effect that keeps a single Algorithm, built from the rate being prepared at every
    prepare (replacing the previous one) and handed out whatever rate is asked for.
    `AlgorithmType` is constructed from a float sample rate.
*/
template <typename EffectBaseType, typename AlgorithmType, EffectKindName kindName, int numInputs = 1>
class PreparedAlgorithmEffect : public OwnedAlgorithmEffect<EffectBaseType, AlgorithmType, kindName, numInputs>
{
public:
    using PreparedAlgorithmEffect::OwnedAlgorithmEffect::OwnedAlgorithmEffect;

    // Allocates the Algorithm.
    void prepareImpl (const std::vector<float>&, int, bool, float sampleRate) override
    {
        this->algorithm = std::make_unique<AlgorithmType> (sampleRate);
    }

    typename EffectBaseType::Algorithm* getAlgorithm (float) override { return this->algorithm.get(); }
};

/** One owned Algorithm per integer sample rate, for effects that keep an Algorithm for
    every rate they were prepared with. Lookups never insert, so they never allocate.
*/
template <typename AlgorithmType>
class AlgorithmsByRate
{
public:
    // Creates one Algorithm per rate through `make (int rate)`, replacing any stored under
    // that rate; may allocate.
    template <typename Factory>
    void build (const std::vector<float>& sampleRates, Factory&& make)
    {
        for (const auto rate : sampleRates)
        {
            const auto key = toKey (rate);
            if (key > 0)
                algorithms[key] = make (key);
        }
    }

    AlgorithmType* find (float sampleRate) const noexcept
    {
        const auto it = algorithms.find (toKey (sampleRate));
        return it == algorithms.end() ? nullptr : it->second.get();
    }

    template <typename Function>
    void forEach (Function&& function) const
    {
        for (const auto& entry : algorithms)
            if (entry.second != nullptr)
                function (*entry.second);
    }

    void clear() noexcept { algorithms.clear(); }
    bool empty() const noexcept { return algorithms.empty(); }
    size_t size() const noexcept { return algorithms.size(); }

    // The rate truncated to an integer; 0 for rates that are not finite and positive.
    static int toKey (float sampleRate) noexcept
    {
        return (std::isfinite (sampleRate) && sampleRate >= 1.0f && sampleRate < 1.0e9f) ? static_cast<int> (sampleRate) : 0;
    }

private:
    std::map<int, std::unique_ptr<AlgorithmType>> algorithms;
};

} // namespace vlx
