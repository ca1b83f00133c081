#include "OrbiskTestSupport.h"

#include "state/JsonHelpers.h"
#include "presets/VelnorPresetManager.h"

#include <map>
#include <set>

namespace
{
using OrbiskConstructionTest = OrbiskProcessorFixture;

struct HostOrderRow
{
    const char* id;
    float plainDefault;
};

// The host's view of the plug-in: every parameter once, in this order, with its default.
const HostOrderRow hostOrder[] {
    { "active", 1.0f }, { "useOGL", 0.0f }, { "showmeters", 1.0f }, { "meterbrightness", 100.0f },
    { "colorscheme", 1.0f }, { "uiscale", 1.0f },
    { "mix_lock", 0.0f }, { "echo_lock", 0.0f }, { "tone_lock", 0.0f }, { "buss", 0.0f }, { "clear", 0.0f },
    { "delay_mode", 0.0f }, { "delay_num_steps", 14.0f }, { "tempo_sync", 1.0f }, { "manual_tempo", 120.0f },
    { "delay_snap", 3.0f }, { "delay_type", 0.0f },
    { "inputlevel", 0.0f }, { "outputlevel", 0.0f }, { "dry", 0.0f }, { "wet", 0.0f }, { "dry_fx", 0.0f },
    { "feedback_left", 0.0f }, { "feedback_right", 0.0f }, { "width", 100.0f }, { "feedback_link", 1.0f },
    { "first_echo_beats_left", 0.5f }, { "first_echo_beats_right", 0.5f },
    { "first_echo_time_left", 250.0f }, { "first_echo_time_right", 250.0f },
    { "repeat_echo_beats_left", 0.5f }, { "repeat_echo_beats_right", 0.5f },
    { "repeat_echo_time_left", 250.0f }, { "repeat_echo_time_right", 250.0f },
    { "channel_link", 1.0f }, { "echo_link", 0.0f }, { "filter_section_active", 1.0f },
    { "highpass_filter_freq", 20.0f }, { "lowpass_filter_freq", 20000.0f },
    { "highpass_filter_active", 0.0f }, { "highpass_filter_shape", 0.0f },
    { "lowpass_filter_active", 0.0f }, { "lowpass_filter_shape", 0.0f },
    { "dynamics_section_active", 1.0f }, { "transientamount", 0.0f }, { "transientlength", 100.0f },
    { "compressor_amount", 0.0f }, { "ducker_amount", 0.0f }, { "ducker_gate", 0.0f }, { "ducker_speed", 100.0f },
    { "character_section_active", 1.0f }, { "character_drive", 0.0f }, { "clipper_type", 1.0f },
    { "Noiseamount", 0.0f }, { "Noisetype", 0.0f },
    { "soundstage_section_active", 1.0f }, { "spread", 0.0f }, { "crossmix_angle", 0.0f },
    { "ping_pong_pan", -100.0f }, { "mod_amount", 0.0f }, { "delay_mod_amount", 30.0f }, { "mod_rate", 1.0f },
    { "grain_spray", 30.0f }, { "grain_size", 100.0f }, { "drenchel_mix", 0.0f }, { "drenchel_feedback", 85.0f },
};

enum class Kind { boolean, choice, floating, ordered };

struct OwnRow
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, skew;
    bool symmetric;
    const char* label;
};

// The parameters the product creates itself, beyond id and default.
const OwnRow ownParameters[] {
    { "mix_lock", "Mix Lock", Kind::boolean, 0, 1, 1, false, "" },
    { "echo_lock", "Echo Lock", Kind::boolean, 0, 1, 1, false, "" },
    { "tone_lock", "Tone Lock", Kind::boolean, 0, 1, 1, false, "" },
    { "buss", "Buss", Kind::boolean, 0, 1, 1, false, "" },
    { "delay_mode", "Delay Grid", Kind::choice, 0, 2, 1, false, "" },
    { "delay_num_steps", "Num Steps", Kind::choice, 0, 14, 1, false, "" },
    { "tempo_sync", "Tempo Sync", Kind::boolean, 0, 1, 1, false, "" },
    { "manual_tempo", "Tempo", Kind::floating, 40, 400, 1, false, " BPM" },
    { "delay_snap", "Delay Snap", Kind::choice, 0, 15, 1, false, "" },
    { "delay_type", "Delay Behavior", Kind::choice, 0, 3, 1, false, "" },
    { "channel_link", "Channel Link", Kind::boolean, 0, 1, 1, false, "" },
    { "echo_link", "Echo Link", Kind::boolean, 0, 1, 1, false, "" },
    { "feedback_link", "Feedback Link", Kind::boolean, 0, 1, 1, false, "" },
    { "filter_section_active", "Filter Active", Kind::boolean, 0, 1, 1, false, "" },
    { "highpass_filter_freq", "HP Freq", Kind::ordered, 20, 20000, 0.25f, false, "Hz" },
    { "lowpass_filter_freq", "LP Freq", Kind::ordered, 20, 20000, 0.25f, false, "Hz" },
    { "highpass_filter_active", "HP Mode", Kind::choice, 0, 4, 1, false, "" },
    { "highpass_filter_shape", "HP Shape", Kind::floating, -100, 100, 1, false, "%" },
    { "lowpass_filter_active", "LP Mode", Kind::choice, 0, 4, 1, false, "" },
    { "lowpass_filter_shape", "LP Shape", Kind::floating, -100, 100, 1, false, "%" },
    { "clipper_type", "Character Type", Kind::choice, 0, 6, 1, false, "" },
    { "dynamics_section_active", "Dynamics Active", Kind::boolean, 0, 1, 1, false, "" },
    { "compressor_amount", "Compression", Kind::floating, 0, 100, 1, false, "%" },
    { "character_section_active", "Character Active", Kind::boolean, 0, 1, 1, false, "" },
    { "character_drive", "Drive", Kind::floating, 0, 36, 1, false, "dB" },
    { "soundstage_section_active", "Soundstage Active", Kind::boolean, 0, 1, 1, false, "" },
    { "spread", "Spread", Kind::floating, -100, 100, 0.35f, true, "%" },
    { "mod_amount", "Chorus Amount", Kind::floating, 0, 100, 1, false, "%" },
    { "delay_mod_amount", "Mod Amount", Kind::floating, 0, 100, 1, false, "%" },
    { "mod_rate", "Chorus Speed", Kind::floating, 0.1f, 10, 0.33f, false, "Hz" },
    { "grain_spray", "Grain Spray", Kind::floating, 0, 100, 1, false, "%" },
    { "grain_size", "Grain Size", Kind::floating, 10, 1000, 0.33f, false, "mS" },
    { "clear", "Clear", Kind::boolean, 0, 1, 1, false, "" },
};

bool hasKind (juce::AudioProcessorParameter& parameter, Kind kind)
{
    switch (kind)
    {
        case Kind::boolean:  return dynamic_cast<VelnorParameterBool*> (&parameter) != nullptr;
        case Kind::choice:   return dynamic_cast<VelnorParameterChoice*> (&parameter) != nullptr;
        case Kind::floating: return dynamic_cast<VelnorParameterFloat*> (&parameter) != nullptr
                                 && dynamic_cast<VelnorParameterOrderedListFloat*> (&parameter) == nullptr;
        case Kind::ordered:  return dynamic_cast<VelnorParameterOrderedListFloat*> (&parameter) != nullptr;
    }
    return false;
}

using NodeBase = vlx::AudioGraph<2>::NodeBase;

// Every node reachable upstream of `start`, with its distinct (upstream, port key) pairs.
std::map<NodeBase*, std::vector<vlx::AudioGraph<2>::Connection>> reachableGraph (NodeBase& start)
{
    std::map<NodeBase*, std::vector<vlx::AudioGraph<2>::Connection>> result;
    std::vector<NodeBase*> open { &start };

    while (! open.empty())
    {
        auto* node = open.back();
        open.pop_back();
        if (result.count (node) != 0)
            continue;

        result[node] = node->getConnections();
        for (const auto& connection : result[node])
            open.push_back (connection.first);
    }
    return result;
}
} // namespace

TEST_F (OrbiskConstructionTest, HostSeesEveryParameterOnceInTheFixedOrderWithItsDefault)
{
    auto& p = make();
    const auto& parameters = p.getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (hostOrder));

    std::set<juce::String> seen;
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = hostOrder[i];
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*parameters[i]);
        SCOPED_TRACE (juce::String (i) + " " + row.id);

        EXPECT_EQ (parameter.getParameterID(), row.id);
        EXPECT_EQ (parameter.getVersionHint(), 1);
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getDefaultValue()), row.plainDefault);
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getValue()), row.plainDefault);
        EXPECT_TRUE (seen.insert (parameter.getParameterID()).second);
    }
}

TEST_F (OrbiskConstructionTest, ProductParametersHaveTheirNamesClassesRangesAndLabels)
{
    auto& p = make();

    for (const auto& row : ownParameters)
    {
        SCOPED_TRACE (row.id);
        auto& parameter = parameterById (p, row.id);
        const auto& range = parameter.getNormalisableRange();

        EXPECT_TRUE (hasKind (parameter, row.kind));
        EXPECT_EQ (parameter.getName (100), row.name);
        EXPECT_EQ (parameter.getLabel(), row.label);
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        if (row.kind == Kind::floating || row.kind == Kind::ordered)
        {
            EXPECT_FLOAT_EQ (range.skew, row.skew);
            EXPECT_EQ (range.symmetricSkew, row.symmetric);
        }
    }

    // The two corner frequencies form one ordered pair, high-pass first.
    EXPECT_EQ (p.lowpassFilterFreq->getPrevious(), p.highpassFilterFreq);
    EXPECT_EQ (p.highpassFilterFreq->getNext(), p.lowpassFilterFreq);
    EXPECT_EQ (p.highpassFilterFreq->getPrevious(), nullptr);

    // The member pointers are the parameters the host sees.
    EXPECT_EQ (&parameterById (p, "delay_type"), p.delayType);
    EXPECT_EQ (&parameterById (p, "clear"), p.clear);
    EXPECT_EQ (&parameterById (p, "spread"), p.spread);
}

TEST_F (OrbiskConstructionTest, ChoiceItemsReadAsTheEditorShowsThem)
{
    auto& p = make();

    struct Row { VelnorParameterChoice* parameter; int index; const char* text; };
    const Row rows[] {
        { p.delayNumSteps, 0, "2" },
        { p.delayNumSteps, 14, "16" },
        { p.delaySnap, 0, "OFF" },
        { p.delaySnap, 3, "NOTES, DOTTED" },
        { p.delaySnap, 10, "DOTTED, STEP" },
        { p.delaySnap, 15, "NOTES, DOTTED, TRIPLET, STEP" },
        { p.delayMode, 2, "MILLISECONDS" },
        { p.delayType, 3, "PING PONG" },
        { p.highpassFilterMode, 4, "SCOOP" },
        { p.clipperType, 1, "HOT" },
        { p.clipperType, 6, "DIRTY" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.parameter->getParameterID() + " " + juce::String (row.index));
        EXPECT_EQ (row.parameter->textFromIndex (row.index, 100), row.text);
    }

    EXPECT_EQ (p.delaySnap->choices.size(), 16);
    EXPECT_EQ (p.delayNumSteps->choices.size(), 15);
}

TEST_F (OrbiskConstructionTest, GraphIsWiredAsTheMixingDelayWithOneCycleOfFeedback)
{
    auto& p = make();
    const auto graph = reachableGraph (p.graph.outputNode);

    // 29 effects, four meters, the input and the output node.
    EXPECT_EQ (graph.size(), 35u);
    EXPECT_EQ (graph.count (&p.graph.sideChainInput), 0u);

    size_t connections = 0;
    for (const auto& [node, list] : graph)
        connections += list.size();
    EXPECT_EQ (connections, 40u);

    // The pair made twice leaves one connection; mixers have one upstream node per input.
    EXPECT_EQ (p.outputGain.inputs[0].connections.size(), 1u);
    for (int input = 0; input < 3; ++input)
        EXPECT_EQ (p.mainMix.inputs[(size_t) input].connections.size(), 1u) << "Main Mix input " << input;
    for (int input = 0; input < 2; ++input)
        EXPECT_EQ (p.feedbackMixer.inputs[(size_t) input].connections.size(), 1u) << "Feedback Mixer input " << input;

    const auto upstream = [] (auto& node, int input) { return node.inputs[(size_t) input].connections.front()->owner; };
    EXPECT_EQ (upstream (p.mainMix, 0), &p.inputRmsMeter);
    EXPECT_EQ (upstream (p.mainMix, 1), &p.widthMixer);
    EXPECT_EQ (upstream (p.mainMix, 2), &p.noiseDry);
    EXPECT_EQ (upstream (p.feedbackMixer, 1), &p.repeatEcho);
    EXPECT_EQ (upstream (p.repeatEcho, 0), &p.compensationGain);
    EXPECT_EQ (upstream (p.hpFilterIn, 0), &p.decay);
    EXPECT_EQ (upstream (p.compressor, 1), &p.compressorEnv);
    EXPECT_EQ (upstream (p.compressorEnv, 0), &p.feedbackMixer);
    EXPECT_EQ (upstream (p.compressorDry, 1), &p.compressorEnvDry);
    EXPECT_EQ (upstream (p.compressorEnvDry, 0), &p.lpFilterDry);
    EXPECT_EQ (upstream (p.ducker, 1), &p.duckerEnv);
    EXPECT_EQ (upstream (p.duckerEnv, 0), &p.inputRmsMeter);
    EXPECT_EQ (upstream (p.inputGain, 0), &p.graph.mainInput);
    EXPECT_EQ (upstream (p.graph.outputNode, 0), &p.outputRmsMeter);

    // The wet line from the transient shaper to the width mixer, one node after the other.
    const std::vector<NodeBase*> wetLine { &p.inputRmsMeter, &p.transient, &p.firstEcho, &p.hpFilterOut, &p.lpFilterOut,
                                           &p.pingPongMixer, &p.feedbackMixer, &p.diodeClipper, &p.compressor,
                                           &p.ducker, &p.noise, &p.xfeed, &p.slowDrive, &p.decay, &p.widthMixer };
    for (size_t i = 1; i < wetLine.size(); ++i)
    {
        const auto& list = graph.at (wetLine[i]);
        EXPECT_EQ (list.front().first, wetLine[i - 1]) << wetLine[i]->getName().toStdString();
        EXPECT_EQ (list.front().second, 0u) << "input 0 from output 0 of " << wetLine[i - 1]->getName().toStdString();
    }
}

TEST_F (OrbiskConstructionTest, NodesCarryTheirNamesAndShareMappersInPairs)
{
    auto& p = make();

    EXPECT_EQ (p.inputPeakMeter.getName(), "Peak Meter");
    EXPECT_EQ (p.outputPeakMeter.getName(), "Peak Meter");
    EXPECT_EQ (p.inputRmsMeter.getName(), "RMS Meter");
    EXPECT_EQ (p.outputRmsMeter.getName(), "RMS Meter");
    EXPECT_EQ (p.decay.getName(), "Decay");
    EXPECT_EQ (p.compressorEnvDry.getName(), "Compressor Env Dry");
    EXPECT_FLOAT_EQ (p.decay.tailFactor, 0.15f);

    EXPECT_EQ (p.noise.getMapper(), p.noiseDry.getMapper());
    EXPECT_EQ (p.diodeClipper.getMapper(), p.diodeClipperDry.getMapper());
    EXPECT_EQ (p.compressor.getMapper(), p.compressorDry.getMapper());
    EXPECT_EQ (p.compressorEnv.getMapper(), p.compressorEnvDry.getMapper());
    EXPECT_NE (p.hpFilterOut.getMapper(), p.hpFilterIn.getMapper());

    // The mappers read the processor's own parameters and the one shared echo record.
    EXPECT_EQ (p.firstEchoParameters->delayType, p.delayType);
    EXPECT_EQ (p.repeatEchoParameters->firstEcho, p.firstEchoParameters.get());
    EXPECT_EQ (p.repeatEchoParameters->echoLink, p.echoLink);
    EXPECT_EQ (p.firstEchoParameters->exchange, &p.echoTimeExchange);
    EXPECT_EQ (p.repeatEchoParameters->exchange, &p.echoTimeExchange);
    EXPECT_EQ (p.diffusionParameters->exchange, &p.echoTimeExchange);
    EXPECT_EQ (p.lowpassDryParameters->mode, p.lowpassFilterMode);
    EXPECT_EQ (p.highpassInParameters->shape, p.highpassFilterShape);
    EXPECT_EQ (p.echoTimeExchange.shortestEchoMs, std::numeric_limits<float>::max());

    EXPECT_FLOAT_EQ (p.hostTempo.load(), 120.0f);
    EXPECT_FALSE (p.wasActive);
}

TEST_F (OrbiskConstructionTest, ReportsItselfToTheHostAsAStereoEffectThatTakesMidi)
{
    auto& p = make();

    EXPECT_EQ (p.getName(), "Orbisk");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 10800.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST_F (OrbiskConstructionTest, AcceptsOnlyTheThreeBusPairs)
{
    auto& p = make();

    using Set = juce::AudioChannelSet;
    struct Row { const char* name; Set in; Set out; bool accepted; };
    const Row rows[] {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
        { "5.1 output", Set::stereo(), Set::create5point1(), false },
        { "LCR input", Set::createLCR(), Set::stereo(), false },
    };

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), row.accepted) << row.name;
    }
}

TEST_F (OrbiskConstructionTest, NewInstanceStartsFromTheDefaultPreset)
{
    {
        auto& first = make();
        setPlain (first, "delay_type", 2.0f);
        setPlain (first, "feedback_left", 65.0f);
        setPlain (first, "mix_lock", 1.0f);
        setPlain (first, "dry", -20.0f);
        ASSERT_TRUE (first.getPresetManager().saveDefaultPreset (first.getProcessorState(), {}).wasOk());
    }

    // Applied without regard to locks, and both comparison slots hold it.
    auto& p = make();
    EXPECT_EQ (p.delayType->getIndex(), 2);
    EXPECT_NEAR (plainValueOf (p, "feedback_left"), 65.0f, 0.01f);
    EXPECT_NEAR (plainValueOf (p, "dry"), -20.0f, 0.01f);
    EXPECT_FLOAT_EQ (plainValueOf (p, "mix_lock"), 1.0f);

    const juce::ScopedLock lock (p.getStateLock());
    const auto& manager = p.getPresetManager();
    ASSERT_NE (manager.getCurrentPreset(), nullptr);
    EXPECT_EQ (juce::JSON::toString (manager.getSlotState (0)), juce::JSON::toString (manager.getSlotState (1)));
    EXPECT_EQ (static_cast<double> (getJsonProperty (manager.getSlotState (0), "feedback_left")),
               static_cast<double> (getJsonProperty (p.getProcessorState(), "feedback_left")));
}
