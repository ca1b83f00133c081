#include "processor/OrbiskProcessor.h"
#include "state/StateJsonReader.h"

#include "state/JsonHelpers.h"
#include "presets/VelnorPresetManager.h"
#include "state/VelnorIds.h"
#include "processor/VersionCompare.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <optional>

namespace
{
juce::ParameterID pid (const char* id) { return { id, 1 }; }

// "OFF", then the grid kinds whose bit is set in the index, joined by ", ".
juce::StringArray snapItems()
{
    static constexpr const char* kinds[] = { "NOTES", "DOTTED", "TRIPLET", "STEP" };

    juce::StringArray items { "OFF" };
    for (int i = 1; i < 16; ++i)
    {
        juce::StringArray parts;
        for (int bit = 0; bit < 4; ++bit)
            if ((i & (1 << bit)) != 0)
                parts.add (kinds[bit]);
        items.add (parts.joinIntoString (", "));
    }
    return items;
}

juce::StringArray stepItems()
{
    juce::StringArray items;
    for (int steps = 2; steps <= 16; ++steps)
        items.add (juce::String (steps));
    return items;
}

const juce::StringArray filterModes { "SLOPE", "RESO", "NOTCH", "COMBO", "SCOOP" };

// The lock switch that protects a parameter from presets, state loads and A/B switching.
enum class LockGroup { none, always, mix, echo, tone };

// One row per name, in the order in which the names are tried: a name matches the id it
// equals (exact rows) or every id containing it, and the first match decides. Every
// parameter of the product is named here by its exact id.
struct LockRow
{
    const char* name;
    LockGroup group;
    bool exact;
};

const LockRow lockRows[] = {
    { "mix_lock", LockGroup::always, false }, { "echo_lock", LockGroup::always, false },
    { "tone_lock", LockGroup::always, false }, { "clear", LockGroup::always, true }, { "buss", LockGroup::always, true },

    // Keys of states written by older versions, converted into the filters.
    { "filter_center_freq", LockGroup::tone, true }, { "filter_width", LockGroup::tone, true },

    { "inputlevel", LockGroup::mix, false }, { "outputlevel", LockGroup::mix, false }, { "dry", LockGroup::mix, false },
    { "wet", LockGroup::mix, false }, { "width", LockGroup::mix, false },

    { "spread", LockGroup::echo, false }, { "delay_mode", LockGroup::echo, false }, { "tempo_sync", LockGroup::echo, false },
    { "manual_tempo", LockGroup::echo, false }, { "delay_snap", LockGroup::echo, false },
    { "delay_num_steps", LockGroup::echo, false }, { "channel_link", LockGroup::echo, false },
    { "echo_link", LockGroup::echo, false }, { "first_echo_beats_left", LockGroup::echo, false },
    { "first_echo_beats_right", LockGroup::echo, false }, { "first_echo_time_left", LockGroup::echo, false },
    { "first_echo_time_right", LockGroup::echo, false }, { "repeat_echo_beats_left", LockGroup::echo, false },
    { "repeat_echo_beats_right", LockGroup::echo, false }, { "repeat_echo_time_left", LockGroup::echo, false },
    { "repeat_echo_time_right", LockGroup::echo, false }, { "feedback_left", LockGroup::echo, false },
    { "feedback_right", LockGroup::echo, false },

    { "mod_amount", LockGroup::tone, false }, { "delay_mod_amount", LockGroup::tone, false },
    { "mod_rate", LockGroup::tone, false }, { "grain_spray", LockGroup::tone, false }, { "grain_size", LockGroup::tone, false },
    { "character_drive", LockGroup::tone, false }, { "clipper_type", LockGroup::tone, false },
    { "compressor_amount", LockGroup::tone, false }, { "delay_type", LockGroup::tone, false },
    { "feedback_link", LockGroup::tone, false }, { "filter_section_active", LockGroup::tone, false },
    { "dynamics_section_active", LockGroup::tone, false }, { "character_section_active", LockGroup::tone, false },
    { "soundstage_section_active", LockGroup::tone, false }, { "highpass_filter_active", LockGroup::tone, false },
    { "highpass_filter_freq", LockGroup::tone, false }, { "highpass_filter_shape", LockGroup::tone, false },
    { "lowpass_filter_active", LockGroup::tone, false }, { "lowpass_filter_freq", LockGroup::tone, false },
    { "lowpass_filter_shape", LockGroup::tone, false }, { "crossmix_angle", LockGroup::tone, false },
    { "ping_pong_pan", LockGroup::tone, false }, { "ducker_speed", LockGroup::tone, false },
    { "ducker_amount", LockGroup::tone, false }, { "ducker_gate", LockGroup::tone, false },
    { "transientamount", LockGroup::tone, false }, { "transientlength", LockGroup::tone, false },
    { "Noiseamount", LockGroup::tone, false }, { "Noisetype", LockGroup::tone, false },
    { "drenchel_mix", LockGroup::tone, false }, { "drenchel_feedback", LockGroup::tone, false },

    // Reached through "dry"; named so that every parameter has its row.
    { "dry_fx", LockGroup::mix, true },
};

// The group of each exact id, so that the parameters (looked up from any thread, the audio
// thread included) need no search. Built at load time: a lookup never allocates.
const std::unordered_map<juce::String, LockGroup> lockGroupById = []
{
    std::unordered_map<juce::String, LockGroup> table;
    for (const auto& row : lockRows)
        table.emplace (row.name, row.group);
    return table;
}();

LockGroup lockGroupOf (const juce::String& id)
{
    if (const auto found = lockGroupById.find (id); found != lockGroupById.end())
        return found->second;

    // Keys that name no parameter (from older or foreign states) follow the name rule.
    for (const auto& row : lockRows)
        if (row.exact ? id == row.name : id.contains (row.name))
            return row.group;

    return LockGroup::none;
}

constexpr const char* legacyFilterCentreId = "filter_center_freq";
constexpr const char* legacyFilterWidthId = "filter_width";

// Samples "Repeat Echo" takes off its echo times: the one-cycle delay of the feedback loop.
constexpr int repeatEchoLatencySamples = 128;

template <typename Mapper>
void addMapperParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, Mapper& mapper)
{
    vlx::AudioGraph<2>::ParameterList list;
    mapper.addParameters (list);
    for (auto& parameter : list)
        layout.add (std::move (parameter));
}

} // namespace

//==============================================================================
template <typename ParameterType, typename... Args>
ParameterType* OrbiskProcessor::createParameter (Args&&... args)
{
    auto parameter = std::make_unique<ParameterType> (std::forward<Args> (args)...);
    auto* raw = parameter.get();
    pendingParameters.push_back (std::move (parameter));
    return raw;
}

template <typename Mapper, typename SetUp>
std::shared_ptr<Mapper> OrbiskProcessor::makeMapper (SetUp&& setUp)
{
    auto mapper = std::make_shared<Mapper>();
    setUp (*mapper);
    return mapper;
}

template <typename Mapper>
void OrbiskProcessor::wireEchoMapper (Mapper& m)
{
    m.delayType = delayType;
    m.delayMode = delayMode;
    m.channelLink = channelLink;
    m.soundstageActive = soundstageSectionActive;
    m.spread = spread;
    m.modAmount = modAmount;
    m.delayModAmount = delayModAmount;
    m.modRate = modRate;
    m.grainSpray = grainSpray;
    m.grainSize = grainSize;
    m.exchange = &echoTimeExchange;
}

template <typename Mapper>
std::shared_ptr<Mapper> OrbiskProcessor::makeFilterMapper (bool highpass)
{
    return makeMapper<Mapper> ([this, highpass] (Mapper& m)
    {
        m.filterActive = filterSectionActive;
        m.mode = highpass ? highpassFilterMode : lowpassFilterMode;
        m.shape = highpass ? highpassFilterShape : lowpassFilterShape;
        m.highpassFreq = highpassFilterFreq;
        m.lowpassFreq = lowpassFilterFreq;
    });
}

//==============================================================================
OrbiskProcessor::OrbiskProcessor()
    : VelnorAudioProcessor ("Orbisk", BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      mixLock (createParameter<VelnorParameterBool> (pid ("mix_lock"), "Mix Lock", false)),
      echoLock (createParameter<VelnorParameterBool> (pid ("echo_lock"), "Echo Lock", false)),
      toneLock (createParameter<VelnorParameterBool> (pid ("tone_lock"), "Tone Lock", false)),
      buss (createParameter<VelnorParameterBool> (pid ("buss"), "Buss", false)),
      delayMode (createParameter<VelnorParameterChoice> (pid ("delay_mode"), "Delay Grid",
                                                         juce::StringArray { "NOTES", "STEPS", "MILLISECONDS" }, 0)),
      delayNumSteps (createParameter<VelnorParameterChoice> (pid ("delay_num_steps"), "Num Steps", stepItems(), 14)),
      tempoSync (createParameter<VelnorParameterBool> (pid ("tempo_sync"), "Tempo Sync", true)),
      manualTempo (createParameter<VelnorParameterFloat> (pid ("manual_tempo"), "Tempo", 40.0f, 400.0f, 120.0f, " BPM", 1.0f, false)),
      delaySnap (createParameter<VelnorParameterChoice> (pid ("delay_snap"), "Delay Snap", snapItems(), 3)),
      delayType (createParameter<VelnorParameterChoice> (pid ("delay_type"), "Delay Behavior",
                                                         juce::StringArray { "STANDARD", "PITCH WARP", "GRANULAR", "PING PONG" }, 0)),
      channelLink (createParameter<VelnorParameterBool> (pid ("channel_link"), "Channel Link", true)),
      echoLink (createParameter<VelnorParameterBool> (pid ("echo_link"), "Echo Link", false)),
      feedbackLink (createParameter<VelnorParameterBool> (pid ("feedback_link"), "Feedback Link", true)),
      filterSectionActive (createParameter<VelnorParameterBool> (pid ("filter_section_active"), "Filter Active", true)),
      highpassFilterFreq (createParameter<VelnorParameterOrderedListFloat> (pid ("highpass_filter_freq"), "HP Freq",
                                                                            20.0f, 20000.0f, 20.0f, "Hz", 0.25f, nullptr)),
      lowpassFilterFreq (createParameter<VelnorParameterOrderedListFloat> (pid ("lowpass_filter_freq"), "LP Freq",
                                                                           20.0f, 20000.0f, 20000.0f, "Hz", 0.25f, highpassFilterFreq)),
      highpassFilterMode (createParameter<VelnorParameterChoice> (pid ("highpass_filter_active"), "HP Mode", filterModes, 0)),
      highpassFilterShape (createParameter<VelnorParameterFloat> (pid ("highpass_filter_shape"), "HP Shape", -100.0f, 100.0f, 0.0f, "%", 1.0f, false)),
      lowpassFilterMode (createParameter<VelnorParameterChoice> (pid ("lowpass_filter_active"), "LP Mode", filterModes, 0)),
      lowpassFilterShape (createParameter<VelnorParameterFloat> (pid ("lowpass_filter_shape"), "LP Shape", -100.0f, 100.0f, 0.0f, "%", 1.0f, false)),
      clipperType (createParameter<VelnorParameterChoice> (pid ("clipper_type"), "Character Type",
                                                           juce::StringArray { "NONE", "HOT", "CRUNCH", "BITE", "WARM", "DARK", "DIRTY" }, 1)),
      dynamicsSectionActive (createParameter<VelnorParameterBool> (pid ("dynamics_section_active"), "Dynamics Active", true)),
      compressorAmount (createParameter<VelnorParameterFloat> (pid ("compressor_amount"), "Compression", 0.0f, 100.0f, 0.0f, "%", 1.0f, false)),
      characterSectionActive (createParameter<VelnorParameterBool> (pid ("character_section_active"), "Character Active", true)),
      characterDrive (createParameter<VelnorParameterFloat> (pid ("character_drive"), "Drive", 0.0f, 36.0f, 0.0f, "dB", 1.0f, false)),
      soundstageSectionActive (createParameter<VelnorParameterBool> (pid ("soundstage_section_active"), "Soundstage Active", true)),
      spread (createParameter<VelnorParameterFloat> (pid ("spread"), "Spread", -100.0f, 100.0f, 0.0f, "%", 0.35f, true)),
      modAmount (createParameter<VelnorParameterFloat> (pid ("mod_amount"), "Chorus Amount", 0.0f, 100.0f, 0.0f, "%", 1.0f, false)),
      delayModAmount (createParameter<VelnorParameterFloat> (pid ("delay_mod_amount"), "Mod Amount", 0.0f, 100.0f, 30.0f, "%", 1.0f, false)),
      modRate (createParameter<VelnorParameterFloat> (pid ("mod_rate"), "Chorus Speed", 0.1f, 10.0f, 1.0f, "Hz", 0.33f, false)),
      grainSpray (createParameter<VelnorParameterFloat> (pid ("grain_spray"), "Grain Spray", 0.0f, 100.0f, 30.0f, "%", 1.0f, false)),
      grainSize (createParameter<VelnorParameterFloat> (pid ("grain_size"), "Grain Size", 10.0f, 1000.0f, 100.0f, "mS", 0.33f, false)),
      clear (createParameter<VelnorParameterBool> (pid ("clear"), "Clear", false)),

      inputGainParameters (std::make_shared<InputGainParameters<2, 1>>()),
      inputGain ("Input Gain", inputGainParameters),
      outputGainParameters (std::make_shared<OutputGainParameters<2, 1>>()),
      outputGain ("Output Gain", outputGainParameters),

      firstEchoParameters (makeMapper<FirstEchoParameters<2, 1>> ([this] (auto& m) { wireEchoMapper (m); })),
      firstEcho ("First Echo", firstEchoParameters),
      repeatEchoParameters (makeMapper<RepeatEchoParameters<2, 1>> ([this] (auto& m)
      {
          wireEchoMapper (m);
          m.firstEcho = firstEchoParameters.get();
          m.echoLink = echoLink;
      })),
      repeatEcho ("Repeat Echo", repeatEchoParameters),
      crossMixParameters (makeMapper<CrossMixParameters<2, 1>> ([this] (auto& m)
      {
          m.soundstageActive = soundstageSectionActive;
          m.delayType = delayType;
      })),
      xfeed ("XFeed", crossMixParameters),
      diffusionParameters (makeMapper<DiffusionParameters<2, 1>> ([this] (auto& m)
      {
          m.delayType = delayType;
          m.soundstageActive = soundstageSectionActive;
          m.minimumDelayMs = 4.0f;
          m.sizeMs = 160.0f;
          m.exchange = &echoTimeExchange;
      })),
      decay ("Decay", diffusionParameters),
      gritParameters (makeMapper<GritParameters<2, 1>> ([this] (auto& m) { m.characterActive = characterSectionActive; })),
      noise ("Noise", gritParameters),
      noiseDry ("Noise Dry", gritParameters),
      duckerEnvelopeParameters (std::make_shared<DuckerEnvelopeParameters<2, 1>>()),
      duckerEnv ("Ducker Env", duckerEnvelopeParameters),
      duckerParameters (makeMapper<DuckerParameters<2, 1>> ([this] (auto& m) { m.dynamicsActive = dynamicsSectionActive; })),
      ducker ("Ducker", duckerParameters),
      compressorEnvelopeParameters (std::make_shared<CompressorEnvelopeParameters<2, 1>>()),
      compressorEnv ("Compressor Env", compressorEnvelopeParameters),
      compressorEnvDry ("Compressor Env Dry", compressorEnvelopeParameters),
      compressorParameters (makeMapper<CompressorParameters<2, 1>> ([this] (auto& m)
      {
          m.dynamicsActive = dynamicsSectionActive;
          m.compressorAmount = compressorAmount;
      })),
      compressor ("Compressor", compressorParameters),
      compressorDry ("Compressor Dry", compressorParameters),
      slowDriveParameters (makeMapper<SlowDriveParameters<2, 1>> ([this] (auto& m)
      {
          m.characterActive = characterSectionActive;
          m.clipperType = clipperType;
      })),
      slowDrive ("Slow Drive", slowDriveParameters),
      transientParameters (makeMapper<TransientParameters<2, 1>> ([this] (auto& m) { m.dynamicsActive = dynamicsSectionActive; })),
      transient ("Transient", transientParameters),

      highpassOutParameters (makeFilterMapper<HighpassFilterParameters<2, 1, 0>> (true)),
      highpassInParameters (makeFilterMapper<HighpassFilterParameters<2, 1, 1>> (true)),
      highpassDryParameters (makeFilterMapper<HighpassFilterParameters<2, 1, 2>> (true)),
      lowpassOutParameters (makeFilterMapper<LowpassFilterParameters<2, 1, 0>> (false)),
      lowpassInParameters (makeFilterMapper<LowpassFilterParameters<2, 1, 1>> (false)),
      lowpassDryParameters (makeFilterMapper<LowpassFilterParameters<2, 1, 2>> (false)),
      hpFilterOut ("HP Filter Out", highpassOutParameters),
      hpFilterIn ("HP Filter In", highpassInParameters),
      hpFilterDry ("HP Filter Dry", highpassDryParameters),
      lpFilterOut ("LP Filter Out", lowpassOutParameters),
      lpFilterIn ("LP Filter In", lowpassInParameters),
      lpFilterDry ("LP Filter Dry", lowpassDryParameters),

      pingPongMixParameters (makeMapper<PingPongMixParameters<2, 1>> ([this] (auto& m) { m.delayType = delayType; })),
      pingPongMixer ("Ping Pong Mixer", pingPongMixParameters),
      feedbackMixerParameters (makeMapper<FeedbackMixerParameters<2, 1>> ([this] (auto& m) { m.feedbackLink = feedbackLink; })),
      feedbackMixer ("Feedback Mixer", feedbackMixerParameters),
      diodeClipperParameters (makeMapper<DiodeClipperParameters<2, 1>> ([this] (auto& m)
      {
          m.characterActive = characterSectionActive;
          m.characterDrive = characterDrive;
          m.filterActive = filterSectionActive;
          m.highpassFreq = highpassFilterFreq;
          m.highpassMode = highpassFilterMode;
          m.lowpassFreq = lowpassFilterFreq;
          m.lowpassMode = lowpassFilterMode;
          m.clipperType = clipperType;
      })),
      diodeClipper ("Diode Clipper", diodeClipperParameters),
      diodeClipperDry ("Diode Clipper Dry", diodeClipperParameters),
      compensationGainParameters (makeMapper<CompensationGainParameters<2, 1>> ([this] (auto& m)
      {
          m.characterActive = characterSectionActive;
          m.clipperType = clipperType;
          m.characterDrive = characterDrive;
          m.dynamicsActive = dynamicsSectionActive;
          m.compressorAmount = compressorAmount;
      })),
      compensationGain ("Compensation Gain", compensationGainParameters),
      widthMixParameters (std::make_shared<WidthMixParameters<2, 1>>()),
      widthMixer ("Width Mixer", widthMixParameters),
      wetDryMixParameters (std::make_shared<WetDryMixParameters<2, 1, 3>>()),
      mainMix ("Main Mix", wetDryMixParameters),

      inputPeakMeter ({}, std::make_shared<vlx::PeakMeter::ProcessorParametersDefault<2, 1>>()),
      inputRmsMeter ({}, std::make_shared<vlx::RmsMeter::ProcessorParametersDefault<2, 1>>()),
      outputPeakMeter ({}, std::make_shared<vlx::PeakMeter::ProcessorParametersDefault<2, 1>>()),
      outputRmsMeter ({}, std::make_shared<vlx::RmsMeter::ProcessorParametersDefault<2, 1>>()),

      parameterState (*this, &undoManager, "PARAMETERS", connectGraphAndCreateLayout())
{
    hostTempo = 120.0f;
    legacyFilterCentreSeen = false;
    legacyFilterWidthSeen = false;

    // A new instance starts from the user's default preset, when there is one.
    PresetPtr preset;
    {
        const juce::ScopedLock lock (stateLock);
        preset = presetManager->currentPreset != nullptr ? presetManager->currentPreset
                                                         : presetManager->defaultPreset;
    }

    if (preset != nullptr)
    {
        presetManager->loadPreset (preset, false, false);
        presetManager->resetSlots();
    }
}

OrbiskProcessor::~OrbiskProcessor() = default;

//==============================================================================
void OrbiskProcessor::connectGraph()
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

juce::AudioProcessorValueTreeState::ParameterLayout OrbiskProcessor::connectGraphAndCreateLayout()
{
    // The graph is wired before any parameter reaches the framework.
    connectGraph();

    const auto take = [this] (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                              std::initializer_list<juce::RangedAudioParameter*> parameters)
    {
        for (auto* parameter : parameters)
        {
            auto it = std::find_if (pendingParameters.begin(), pendingParameters.end(),
                                    [parameter] (const auto& p) { return p.get() == parameter; });
            jassert (it != pendingParameters.end());
            if (it != pendingParameters.end())
            {
                layout.add (std::move (*it));
                pendingParameters.erase (it);
            }
        }
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    addGlobalParameters (layout);

    take (layout, { mixLock, echoLock, toneLock, buss, clear, delayMode, delayNumSteps, tempoSync, manualTempo,
                    delaySnap, delayType });
    addMapperParameters (layout, *inputGainParameters);
    addMapperParameters (layout, *outputGainParameters);
    addMapperParameters (layout, *wetDryMixParameters);
    addMapperParameters (layout, *feedbackMixerParameters);
    addMapperParameters (layout, *widthMixParameters);
    take (layout, { feedbackLink });
    addMapperParameters (layout, *firstEchoParameters);
    addMapperParameters (layout, *repeatEchoParameters);
    take (layout, { channelLink, echoLink, filterSectionActive, highpassFilterFreq, lowpassFilterFreq,
                    highpassFilterMode, highpassFilterShape, lowpassFilterMode, lowpassFilterShape });
    addMapperParameters (layout, *highpassOutParameters);
    addMapperParameters (layout, *lowpassOutParameters);
    addMapperParameters (layout, *highpassInParameters);
    addMapperParameters (layout, *lowpassInParameters);
    addMapperParameters (layout, *highpassDryParameters);
    addMapperParameters (layout, *lowpassDryParameters);
    take (layout, { dynamicsSectionActive });
    addMapperParameters (layout, *transientParameters);
    take (layout, { compressorAmount });
    addMapperParameters (layout, *compressorParameters);
    addMapperParameters (layout, *duckerParameters);
    addMapperParameters (layout, *duckerEnvelopeParameters);
    take (layout, { characterSectionActive, characterDrive, clipperType });
    addMapperParameters (layout, *diodeClipperParameters);
    addMapperParameters (layout, *gritParameters);
    take (layout, { soundstageSectionActive, spread });
    addMapperParameters (layout, *crossMixParameters);
    addMapperParameters (layout, *pingPongMixParameters);
    take (layout, { modAmount, delayModAmount, modRate, grainSpray, grainSize });
    addMapperParameters (layout, *diffusionParameters);

    jassert (pendingParameters.empty());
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

    firstEcho.latencySamples.clear();
    firstEcho.latencySamples[rateKey] = 0;
    repeatEcho.latencySamples.clear();
    repeatEcho.latencySamples[rateKey] = repeatEchoLatencySamples;

    // The maps follow these flags rather than being swapped, because a meter copies its
    // map only when the graph is prepared at a new rate.
    inputMetersSum = getTotalNumInputChannels() == 1;
    outputMetersSum = getTotalNumOutputChannels() == 1;

    using Frame = PeakMeterNode::Frame;
    const auto mapFor = [] (const bool* sum)
    {
        return [sum] (const Frame& frame) -> Frame { return *sum ? Frame::Constant (frame.sum()) : frame; };
    };
    inputPeakMeter.channelMap = mapFor (&inputMetersSum);
    inputRmsMeter.channelMap = mapFor (&inputMetersSum);
    outputPeakMeter.channelMap = mapFor (&outputMetersSum);
    outputRmsMeter.channelMap = mapFor (&outputMetersSum);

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
            graph.reset();

        // The buffer holds max(inputs, outputs) channels; never let the graph index past it.
        const int numChannels = buffer.getNumChannels();
        graph.process (buffer.getArrayOfWritePointers(), buffer.getNumSamples(),
                       juce::jmin (getTotalNumInputChannels(), numChannels),
                       juce::jmin (getTotalNumOutputChannels(), numChannels),
                       static_cast<int> (static_cast<float> (getSampleRate())), position);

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
    switch (lockGroupOf (id))
    {
        case LockGroup::always: return true;
        case LockGroup::mix:  return mixLock->get();
        case LockGroup::echo: return echoLock->get();
        case LockGroup::tone: return toneLock->get();
        case LockGroup::none: break;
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
