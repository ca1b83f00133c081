#pragma once

#include "processor/EchoTimeExchange.h"
#include "processor/OrbiskProductParameters.h"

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
#include "dsp/SilenceRest.h"
#include "dsp/SlowDrive.h"
#include "dsp/Transient.h"

#include <memory>

/** The product's audio graph: its effect nodes, the mappers that feed them from the
    product's parameters, the level meters and the connections between them.
*/
class OrbiskAudioGraph
{
public:
    // The mappers keep pointers to these parameters, which must outlive the graph.
    explicit OrbiskAudioGraph (const OrbiskProductParameters& parameters);
    virtual ~OrbiskAudioGraph();

    // Makes the connections; once, before the graph is prepared.
    void connectGraph();

    // Moves the parameters the mappers made into `destination` (in no particular order).
    void takeMapperParameters (vlx::AudioGraph<2>::ParameterList& destination);

    // True when the latest cycle of every node that writes a delay line (the echoes' and the
    // diffusion's inputs) or carries the feedback loop is below the silence threshold, so
    // nothing loud is on its way into a line (audio thread).
    bool tailsAreQuiet() const noexcept;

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


private:
    JUCE_DECLARE_NON_COPYABLE (OrbiskAudioGraph)
};
