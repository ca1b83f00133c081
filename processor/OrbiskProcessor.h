#pragma once

#include "processor/EchoTimeExchange.h"
#include "processor/VelnorAudioProcessor.h"
#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "processor/VelnorParameterOrderedListFloat.h"

#include "processor/mappers/CompensationGainParameters.h"
#include "processor/mappers/CompressorEnvelopeParameters.h"
#include "processor/mappers/CompressorParameters.h"
#include "processor/mappers/CrossMixParameters.h"
#include "processor/mappers/DiffusionParameters.h"
#include "processor/mappers/DiodeClipperParameters.h"
#include "processor/mappers/DuckerEnvelopeParameters.h"
#include "processor/mappers/DuckerParameters.h"
#include "processor/mappers/FeedbackMixerParameters.h"
#include "processor/mappers/FirstEchoParameters.h"
#include "processor/mappers/GritParameters.h"
#include "processor/mappers/HighpassFilterParameters.h"
#include "processor/mappers/InputGainParameters.h"
#include "processor/mappers/LowpassFilterParameters.h"
#include "processor/mappers/OutputGainParameters.h"
#include "processor/mappers/PingPongMixParameters.h"
#include "processor/mappers/RepeatEchoParameters.h"
#include "processor/mappers/SlowDriveParameters.h"
#include "processor/mappers/TransientParameters.h"
#include "processor/mappers/WetDryMixParameters.h"
#include "processor/mappers/WidthMixParameters.h"

#include "dsp/Asperity.h"
#include "dsp/AudioGraph.h"
#include "dsp/ChannelMixer.h"
#include "dsp/Delay.h"
#include "dsp/DiodeClip.h"
#include "dsp/Drenchel.h"
#include "dsp/Dynamics.h"
#include "dsp/Envelope.h"
#include "dsp/Gain.h"
#include "dsp/Mix.h"
#include "dsp/PeakMeter.h"
#include "dsp/RmsMeter.h"
#include "dsp/Sievon.h"
#include "dsp/SlowDrive.h"
#include "dsp/Transient.h"

#include <atomic>
#include <memory>
#include <vector>

/** The Orbisk plug-in processor: the product's parameters, the audio graph of the stereo
    mixing delay with its parameter mappers and meters, block processing (tempo, clear,
    bypass, behaviour changes) and the product's parameter locks and state migration.
*/
class OrbiskProcessor : public VelnorAudioProcessor
{
public:
    OrbiskProcessor();
    ~OrbiskProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The product editor lives in a layer above this one, which registers how to build it
    // (the plug-in entry does so first); without a factory the host gets a generic editor.
    using EditorFactory = juce::AudioProcessorEditor* (*) (OrbiskProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Restores the state, then turns a legacy filter centre and width (when both came with
    // it and the tone lock is off) into the high-pass and low-pass frequencies.
    void setProcessorState (const juce::var& state, bool respectLocks, bool legacyFormat) override;
    // The lock switches, "buss" and "clear", then the mix, echo and tone groups.
    bool isParameterLocked (const juce::String& parameterId) override;
    // The "buss" rule and the migrations of states written by older versions.
    void restoreParameterValue (juce::RangedAudioParameter& parameter, float plainValue,
                                const juce::var& currentState, const juce::var& restoredState) override;
    // Keeps "filter_center_freq" and "filter_width" of states that still carry them.
    void captureLegacyParameter (const juce::String& parameterId, float value) override;
    void stateRestored() override;

    //==============================================================================
    // Node and mapper types of the graph.
    using GainNode = vlx::Gain::Effect<float, 2, 1>;
    using DelayNode = vlx::Delay::Effect<float, 2, 1>;
    using ChannelMixerNode = vlx::ChannelMixer::Effect<float, 2, 1>;
    using DiffusionNode = vlx::Drenchel::Effect<float, 2, 1, 6, 2>;
    using NoiseNode = vlx::Asperity::Effect<float, 2, 1>;
    using EnvelopeNode = vlx::Envelope::Effect<float, 2, 1>;
    using DynamicsNode = vlx::Dynamics::Effect<float, 2, 1>;
    using SlowDriveNode = vlx::SlowDrive::Effect<float, 2, 1>;
    using TransientNode = vlx::Transient::Effect<float, 2, 1>;
    using FilterNode = vlx::Sievon::Effect<float, 2, 1>;
    using Mix2Node = vlx::Mix::Effect<float, 2, 1, 2>;
    using Mix3Node = vlx::Mix::Effect<float, 2, 1, 3>;
    using DiodeClipNode = vlx::DiodeClip::Effect<float, 2, 1>;
    using PeakMeterNode = vlx::PeakMeter::Meter<float, 2, 1>;
    using RmsMeterNode = vlx::RmsMeter::Meter<float, 2, 1>;

private:
    // Table-1 parameters until the layout takes them over; empty after construction.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> pendingParameters;

    template <typename ParameterType, typename... Args>
    ParameterType* createParameter (Args&&... args);

    template <typename Mapper, typename SetUp>
    static std::shared_ptr<Mapper> makeMapper (SetUp&& setUp);

    template <typename Mapper>
    std::shared_ptr<Mapper> makeFilterMapper (bool highpass);

    // The controls both echo mappers read.
    template <typename Mapper>
    void wireEchoMapper (Mapper& mapper);

public:
    //==============================================================================
    // Product parameters (owned by the framework once the parameter state exists).
    VelnorParameterBool* mixLock;
    VelnorParameterBool* echoLock;
    VelnorParameterBool* toneLock;
    VelnorParameterBool* buss;
    VelnorParameterChoice* delayMode;
    VelnorParameterChoice* delayNumSteps;
    VelnorParameterBool* tempoSync;
    VelnorParameterFloat* manualTempo;
    VelnorParameterChoice* delaySnap;
    VelnorParameterChoice* delayType;

    // Delay behaviour of the current block and of the last graph reset (audio thread; a
    // restore may set both from the message thread).
    std::atomic<int> currentDelayType { 0 };
    std::atomic<int> lastDelayType { 0 };

    VelnorParameterBool* channelLink;
    VelnorParameterBool* echoLink;
    VelnorParameterBool* feedbackLink;
    VelnorParameterBool* filterSectionActive;
    VelnorParameterOrderedListFloat* highpassFilterFreq;
    VelnorParameterOrderedListFloat* lowpassFilterFreq;
    VelnorParameterChoice* highpassFilterMode;
    VelnorParameterFloat* highpassFilterShape;
    VelnorParameterChoice* lowpassFilterMode;
    VelnorParameterFloat* lowpassFilterShape;
    VelnorParameterChoice* clipperType;
    VelnorParameterBool* dynamicsSectionActive;
    VelnorParameterFloat* compressorAmount;
    VelnorParameterBool* characterSectionActive;
    VelnorParameterFloat* characterDrive;
    VelnorParameterBool* soundstageSectionActive;
    VelnorParameterFloat* spread;
    VelnorParameterFloat* modAmount;
    VelnorParameterFloat* delayModAmount;
    VelnorParameterFloat* modRate;
    VelnorParameterFloat* grainSpray;
    VelnorParameterFloat* grainSize;
    VelnorParameterBool* clear;

    //==============================================================================
    // Mappers and effect nodes; a mapper precedes the node or nodes it feeds.
    std::shared_ptr<InputGainParameters<2, 1>> inputGainParameters;
    GainNode inputGain;
    std::shared_ptr<OutputGainParameters<2, 1>> outputGainParameters;
    GainNode outputGain;

    EchoTimeExchange echoTimeExchange;

    std::shared_ptr<FirstEchoParameters<2, 1>> firstEchoParameters;
    DelayNode firstEcho;
    std::shared_ptr<RepeatEchoParameters<2, 1>> repeatEchoParameters;
    DelayNode repeatEcho;
    std::shared_ptr<CrossMixParameters<2, 1>> crossMixParameters;
    ChannelMixerNode xfeed;
    std::shared_ptr<DiffusionParameters<2, 1>> diffusionParameters;
    DiffusionNode decay;
    std::shared_ptr<GritParameters<2, 1>> gritParameters;
    NoiseNode noise;
    NoiseNode noiseDry;
    std::shared_ptr<DuckerEnvelopeParameters<2, 1>> duckerEnvelopeParameters;
    EnvelopeNode duckerEnv;
    std::shared_ptr<DuckerParameters<2, 1>> duckerParameters;
    DynamicsNode ducker;
    std::shared_ptr<CompressorEnvelopeParameters<2, 1>> compressorEnvelopeParameters;
    EnvelopeNode compressorEnv;
    EnvelopeNode compressorEnvDry;
    std::shared_ptr<CompressorParameters<2, 1>> compressorParameters;
    DynamicsNode compressor;
    DynamicsNode compressorDry;
    std::shared_ptr<SlowDriveParameters<2, 1>> slowDriveParameters;
    SlowDriveNode slowDrive;
    std::shared_ptr<TransientParameters<2, 1>> transientParameters;
    TransientNode transient;

    std::shared_ptr<HighpassFilterParameters<2, 1, 0>> highpassOutParameters;
    std::shared_ptr<HighpassFilterParameters<2, 1, 1>> highpassInParameters;
    std::shared_ptr<HighpassFilterParameters<2, 1, 2>> highpassDryParameters;
    std::shared_ptr<LowpassFilterParameters<2, 1, 0>> lowpassOutParameters;
    std::shared_ptr<LowpassFilterParameters<2, 1, 1>> lowpassInParameters;
    std::shared_ptr<LowpassFilterParameters<2, 1, 2>> lowpassDryParameters;
    FilterNode hpFilterOut;
    FilterNode hpFilterIn;
    FilterNode hpFilterDry;
    FilterNode lpFilterOut;
    FilterNode lpFilterIn;
    FilterNode lpFilterDry;

    std::shared_ptr<PingPongMixParameters<2, 1>> pingPongMixParameters;
    ChannelMixerNode pingPongMixer;
    std::shared_ptr<FeedbackMixerParameters<2, 1>> feedbackMixerParameters;
    Mix2Node feedbackMixer;
    std::shared_ptr<DiodeClipperParameters<2, 1>> diodeClipperParameters;
    DiodeClipNode diodeClipper;
    DiodeClipNode diodeClipperDry;
    std::shared_ptr<CompensationGainParameters<2, 1>> compensationGainParameters;
    GainNode compensationGain;
    std::shared_ptr<WidthMixParameters<2, 1>> widthMixParameters;
    ChannelMixerNode widthMixer;
    std::shared_ptr<WetDryMixParameters<2, 1, 3>> wetDryMixParameters;
    Mix3Node mainMix;

    // Level meters behind "Input Gain" and behind "Output Gain"; the editor reads them.
    PeakMeterNode inputPeakMeter;
    RmsMeterNode inputRmsMeter;
    PeakMeterNode outputPeakMeter;
    RmsMeterNode outputRmsMeter;

    vlx::AudioGraph<2> graph;

    // "active" was on at the end of the previous block (audio thread).
    bool wasActive = false;

private:
    juce::AudioProcessorValueTreeState::ParameterLayout connectGraphAndCreateLayout();
    void connectGraph();

    // A single input (or output) channel is carried in both halves of every frame, so its
    // meters show the sum. Set at prepare; read by the meters' channel maps.
    bool inputMetersSum = false;
    bool outputMetersSum = false;

public:
    juce::AudioProcessorValueTreeState parameterState;

    // The last tempo the host reported, in bpm; shown by the editor, never used for audio.
    std::atomic<float> hostTempo { 120.0f };

    float legacyFilterCentre = 0.0f;
    bool legacyFilterCentreSeen = false;
    float legacyFilterWidth = 0.0f;
    bool legacyFilterWidthSeen = false;

private:
    void applyLegacyFilter();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskProcessor)
};
