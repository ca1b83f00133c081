#include "processor/OrbiskAudioGraph.h"

namespace
{
template <typename Mapper, typename SetUp>
std::shared_ptr<Mapper> makeMapper (SetUp&& setUp)
{
    auto mapper = std::make_shared<Mapper>();
    setUp (*mapper);
    return mapper;
}

// The controls both echo mappers read.
template <typename Mapper>
void wireEchoMapper (Mapper& m, const OrbiskProductParameters& p, EchoTimeExchange& exchange)
{
    m.delayType = p.delayType;
    m.delayMode = p.delayMode;
    m.channelLink = p.channelLink;
    m.soundstageActive = p.soundstageSectionActive;
    m.spread = p.spread;
    m.modAmount = p.modAmount;
    m.delayModAmount = p.delayModAmount;
    m.modRate = p.modRate;
    m.grainSpray = p.grainSpray;
    m.grainSize = p.grainSize;
    m.exchange = &exchange;
}

template <typename Mapper>
std::shared_ptr<Mapper> makeFilterMapper (const OrbiskProductParameters& p, bool highpass)
{
    return makeMapper<Mapper> ([&p, highpass] (Mapper& m)
    {
        m.filterActive = p.filterSectionActive;
        m.mode = highpass ? p.highpassFilterMode : p.lowpassFilterMode;
        m.shape = highpass ? p.highpassFilterShape : p.lowpassFilterShape;
        m.highpassFreq = p.highpassFilterFreq;
        m.lowpassFreq = p.lowpassFilterFreq;
    });
}

template <typename... Mappers>
void addParametersOf (vlx::AudioGraph<2>::ParameterList& destination, Mappers&... mappers)
{
    (mappers.addParameters (destination), ...);
}
} // namespace

//==============================================================================
OrbiskAudioGraph::OrbiskAudioGraph (const OrbiskProductParameters& p)
    : inputGainParameters (std::make_shared<InputGainParameters<2, 1>>()),
      inputGain ("Input Gain", inputGainParameters),
      outputGainParameters (std::make_shared<OutputGainParameters<2, 1>>()),
      outputGain ("Output Gain", outputGainParameters),

      firstEchoParameters (makeMapper<FirstEchoParameters<2, 1>> ([&] (auto& m) { wireEchoMapper (m, p, echoTimeExchange); })),
      firstEcho ("First Echo", firstEchoParameters),
      repeatEchoParameters (makeMapper<RepeatEchoParameters<2, 1>> ([&] (auto& m)
      {
          wireEchoMapper (m, p, echoTimeExchange);
          m.firstEcho = firstEchoParameters.get();
          m.echoLink = p.echoLink;
      })),
      repeatEcho ("Repeat Echo", repeatEchoParameters),
      crossMixParameters (makeMapper<CrossMixParameters<2, 1>> ([&] (auto& m)
      {
          m.soundstageActive = p.soundstageSectionActive;
          m.delayType = p.delayType;
      })),
      xfeed ("XFeed", crossMixParameters),
      diffusionParameters (makeMapper<DiffusionParameters<2, 1>> ([&] (auto& m)
      {
          m.delayType = p.delayType;
          m.soundstageActive = p.soundstageSectionActive;
          m.minimumDelayMs = 4.0f;
          m.sizeMs = 160.0f;
          m.exchange = &echoTimeExchange;
      })),
      decay ("Decay", diffusionParameters),
      gritParameters (makeMapper<GritParameters<2, 1>> ([&] (auto& m) { m.characterActive = p.characterSectionActive; })),
      noise ("Noise", gritParameters),
      noiseDry ("Noise Dry", gritParameters),
      duckerEnvelopeParameters (std::make_shared<DuckerEnvelopeParameters<2, 1>>()),
      duckerEnv ("Ducker Env", duckerEnvelopeParameters),
      duckerParameters (makeMapper<DuckerParameters<2, 1>> ([&] (auto& m) { m.dynamicsActive = p.dynamicsSectionActive; })),
      ducker ("Ducker", duckerParameters),
      compressorEnvelopeParameters (std::make_shared<CompressorEnvelopeParameters<2, 1>>()),
      compressorEnv ("Compressor Env", compressorEnvelopeParameters),
      compressorEnvDry ("Compressor Env Dry", compressorEnvelopeParameters),
      compressorParameters (makeMapper<CompressorParameters<2, 1>> ([&] (auto& m)
      {
          m.dynamicsActive = p.dynamicsSectionActive;
          m.compressorAmount = p.compressorAmount;
      })),
      compressor ("Compressor", compressorParameters),
      compressorDry ("Compressor Dry", compressorParameters),
      slowDriveParameters (makeMapper<SlowDriveParameters<2, 1>> ([&] (auto& m)
      {
          m.characterActive = p.characterSectionActive;
          m.clipperType = p.clipperType;
      })),
      slowDrive ("Slow Drive", slowDriveParameters),
      transientParameters (makeMapper<TransientParameters<2, 1>> ([&] (auto& m) { m.dynamicsActive = p.dynamicsSectionActive; })),
      transient ("Transient", transientParameters),

      highpassOutParameters (makeFilterMapper<HighpassFilterParameters<2, 1, 0>> (p, true)),
      highpassInParameters (makeFilterMapper<HighpassFilterParameters<2, 1, 1>> (p, true)),
      highpassDryParameters (makeFilterMapper<HighpassFilterParameters<2, 1, 2>> (p, true)),
      lowpassOutParameters (makeFilterMapper<LowpassFilterParameters<2, 1, 0>> (p, false)),
      lowpassInParameters (makeFilterMapper<LowpassFilterParameters<2, 1, 1>> (p, false)),
      lowpassDryParameters (makeFilterMapper<LowpassFilterParameters<2, 1, 2>> (p, false)),
      hpFilterOut ("HP Filter Out", highpassOutParameters),
      hpFilterIn ("HP Filter In", highpassInParameters),
      hpFilterDry ("HP Filter Dry", highpassDryParameters),
      lpFilterOut ("LP Filter Out", lowpassOutParameters),
      lpFilterIn ("LP Filter In", lowpassInParameters),
      lpFilterDry ("LP Filter Dry", lowpassDryParameters),

      pingPongMixParameters (makeMapper<PingPongMixParameters<2, 1>> ([&] (auto& m) { m.delayType = p.delayType; })),
      pingPongMixer ("Ping Pong Mixer", pingPongMixParameters),
      feedbackMixerParameters (makeMapper<FeedbackMixerParameters<2, 1>> ([&] (auto& m) { m.feedbackLink = p.feedbackLink; })),
      feedbackMixer ("Feedback Mixer", feedbackMixerParameters),
      diodeClipperParameters (makeMapper<DiodeClipperParameters<2, 1>> ([&] (auto& m)
      {
          m.characterActive = p.characterSectionActive;
          m.characterDrive = p.characterDrive;
          m.filterActive = p.filterSectionActive;
          m.highpassFreq = p.highpassFilterFreq;
          m.highpassMode = p.highpassFilterMode;
          m.lowpassFreq = p.lowpassFilterFreq;
          m.lowpassMode = p.lowpassFilterMode;
          m.clipperType = p.clipperType;
      })),
      diodeClipper ("Diode Clipper", diodeClipperParameters),
      diodeClipperDry ("Diode Clipper Dry", diodeClipperParameters),
      compensationGainParameters (makeMapper<CompensationGainParameters<2, 1>> ([&] (auto& m)
      {
          m.characterActive = p.characterSectionActive;
          m.clipperType = p.clipperType;
          m.characterDrive = p.characterDrive;
          m.dynamicsActive = p.dynamicsSectionActive;
          m.compressorAmount = p.compressorAmount;
      })),
      compensationGain ("Compensation Gain", compensationGainParameters),
      widthMixParameters (std::make_shared<WidthMixParameters<2, 1>>()),
      widthMixer ("Width Mixer", widthMixParameters),
      wetDryMixParameters (std::make_shared<WetDryMixParameters<2, 1, 3>>()),
      mainMix ("Main Mix", wetDryMixParameters),

      inputPeakMeter ({}, std::make_shared<vlx::PeakMeter::ProcessorParametersDefault<2, 1>>()),
      inputRmsMeter ({}, std::make_shared<vlx::RmsMeter::ProcessorParametersDefault<2, 1>>()),
      outputPeakMeter ({}, std::make_shared<vlx::PeakMeter::ProcessorParametersDefault<2, 1>>()),
      outputRmsMeter ({}, std::make_shared<vlx::RmsMeter::ProcessorParametersDefault<2, 1>>())
{
}

OrbiskAudioGraph::~OrbiskAudioGraph() = default;

//==============================================================================
void OrbiskAudioGraph::connectGraph()
{
    using Graph = vlx::AudioGraph<2>;

    Graph::connect (graph.mainInput, 0, inputGain, 0);
    Graph::connect (inputGain, 0, inputPeakMeter, 0);
    Graph::connect (inputPeakMeter, 0, inputRmsMeter, 0);
    Graph::connect (inputRmsMeter, 0, mainMix, 0);
    Graph::connect (mainMix, 0, outputGain, 0);
    Graph::connect (outputGain, 0, outputPeakMeter, 0);
    Graph::connect (outputPeakMeter, 0, outputRmsMeter, 0);
    Graph::connect (outputRmsMeter, 0, graph.outputNode, 0);

    // Wet path.
    Graph::connect (inputRmsMeter, 0, transient, 0);
    Graph::connect (transient, 0, firstEcho, 0);
    Graph::connect (firstEcho, 0, hpFilterOut, 0);
    Graph::connect (hpFilterOut, 0, lpFilterOut, 0);
    Graph::connect (lpFilterOut, 0, pingPongMixer, 0);
    Graph::connect (pingPongMixer, 0, feedbackMixer, 0);
    Graph::connect (feedbackMixer, 0, diodeClipper, 0);
    Graph::connect (diodeClipper, 0, compressor, 0);
    Graph::connect (compressor, 0, ducker, 0);
    Graph::connect (ducker, 0, noise, 0);
    Graph::connect (noise, 0, xfeed, 0);
    Graph::connect (xfeed, 0, slowDrive, 0);
    Graph::connect (slowDrive, 0, decay, 0);
    Graph::connect (decay, 0, widthMixer, 0);
    Graph::connect (widthMixer, 0, mainMix, 1);
    Graph::connect (mainMix, 0, outputGain, 0);

    // Processed dry path.
    Graph::connect (inputRmsMeter, 0, hpFilterDry, 0);
    Graph::connect (hpFilterDry, 0, lpFilterDry, 0);
    Graph::connect (lpFilterDry, 0, diodeClipperDry, 0);
    Graph::connect (diodeClipperDry, 0, compressorDry, 0);
    Graph::connect (compressorDry, 0, noiseDry, 0);
    Graph::connect (noiseDry, 0, mainMix, 2);
    Graph::connect (lpFilterDry, 0, compressorEnvDry, 0);
    Graph::connect (compressorEnvDry, 0, compressorDry, 1);

    // Side chains of the wet dynamics.
    Graph::connect (feedbackMixer, 0, compressorEnv, 0);
    Graph::connect (compressorEnv, 0, compressor, 1);
    Graph::connect (inputRmsMeter, 0, duckerEnv, 0);
    Graph::connect (duckerEnv, 0, ducker, 1);

    // Feedback loop; the graph breaks the cycle at "Decay" with one 128-frame cycle.
    Graph::connect (decay, 0, hpFilterIn, 0);
    Graph::connect (hpFilterIn, 0, lpFilterIn, 0);
    Graph::connect (lpFilterIn, 0, compensationGain, 0);
    Graph::connect (compensationGain, 0, repeatEcho, 0);
    Graph::connect (repeatEcho, 0, feedbackMixer, 1);
}

void OrbiskAudioGraph::takeMapperParameters (vlx::AudioGraph<2>::ParameterList& destination)
{
    // The mappers of the compressor envelope, the slow drive and the compensation gain
    // make no parameters of their own.
    addParametersOf (destination, *inputGainParameters, *outputGainParameters, *wetDryMixParameters,
                     *feedbackMixerParameters, *widthMixParameters, *firstEchoParameters, *repeatEchoParameters,
                     *highpassOutParameters, *lowpassOutParameters, *highpassInParameters, *lowpassInParameters,
                     *highpassDryParameters, *lowpassDryParameters, *transientParameters, *compressorParameters,
                     *duckerParameters, *duckerEnvelopeParameters, *diodeClipperParameters, *gritParameters,
                     *crossMixParameters, *pingPongMixParameters, *diffusionParameters);
}

bool OrbiskAudioGraph::tailsAreQuiet() const noexcept
{
    static_assert (sizeof (GainNode::Frame) == 2 * sizeof (float), "frames are two packed floats");
    const auto quiet = [] (const auto& node)
    {
        const auto& frames = node.outputs.front().buffer;
        return vlx::SilenceRest::isQuiet (frames.empty() ? nullptr : frames.front().data(), 2 * static_cast<int> (frames.size()));
    };
    return quiet (transient) && quiet (firstEcho) && quiet (slowDrive) && quiet (decay) && quiet (compensationGain)
           && quiet (repeatEcho) && quiet (feedbackMixer);
}
