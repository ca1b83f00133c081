#include "OrbiskTestSupport.h"

#include <climits>

namespace
{
constexpr int continuous = INT_MAX;

// What a host sees of one parameter; a change here breaks saved automation and projects.
struct HostParameter
{
    const char* id;
    const char* name;
    float start, end, interval, skew;
    bool symmetricSkew;
    float defaultPlain;
    const char* label;
    int numSteps;
};

// Taken from the processor as it stood before its parameters came from a table.
const HostParameter hostOrder[] = {
    { "active", "Active", 0.0f, 1.0f, 1.0f, 1.0f, false, 1.0f, "", 2 },
    { "useOGL", "Use OpenGL", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, "", 2 },
    { "showmeters", "Show Meters", 0.0f, 1.0f, 1.0f, 1.0f, false, 1.0f, "", 2 },
    { "meterbrightness", "Animation Brightness", 0.0f, 100.0f, 0.0f, 1.0f, false, 100.0f, "%", continuous },
    { "colorscheme", "Color Scheme", 0.0f, 2.0f, 1.0f, 1.0f, false, 1.0f, "", 3 },
    { "uiscale", "UI Scale", 0.5f, 4.0f, 0.0f, 1.0f, false, 1.0f, "", continuous },
    { "mix_lock", "Mix Lock", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, "", 2 },
    { "echo_lock", "Echo Lock", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, "", 2 },
    { "tone_lock", "Tone Lock", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, "", 2 },
    { "buss", "Buss", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, "", 2 },
    { "clear", "Clear", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, "", 2 },
    { "delay_mode", "Delay Grid", 0.0f, 2.0f, 1.0f, 1.0f, false, 0.0f, "", 3 },
    { "delay_num_steps", "Num Steps", 0.0f, 14.0f, 1.0f, 1.0f, false, 14.0f, "", 15 },
    { "tempo_sync", "Tempo Sync", 0.0f, 1.0f, 1.0f, 1.0f, false, 1.0f, "", 2 },
    { "manual_tempo", "Tempo", 40.0f, 400.0f, 0.0f, 1.0f, false, 120.0f, " BPM", continuous },
    { "delay_snap", "Delay Snap", 0.0f, 15.0f, 1.0f, 1.0f, false, 3.0f, "", 16 },
    { "delay_type", "Delay Behavior", 0.0f, 3.0f, 1.0f, 1.0f, false, 0.0f, "", 4 },
    { "inputlevel", "Input Level", -24.0f, 24.0f, 0.0f, 1.0f, false, 0.0f, "dB", continuous },
    { "outputlevel", "Output Level", -24.0f, 24.0f, 0.0f, 1.0f, false, 0.0f, "dB", continuous },
    { "dry", "Dry", -100.0f, 0.0f, 0.0f, 2.5f, false, 0.0f, "dB", continuous },
    { "wet", "Wet", -100.0f, 0.0f, 0.0f, 2.5f, false, 0.0f, "dB", continuous },
    { "dry_fx", "Dry FX", 0.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "feedback_left", "Feedback L", 0.0f, 200.0f, 0.0f, 0.5f, false, 0.0f, " %", continuous },
    { "feedback_right", "Feedback R", 0.0f, 200.0f, 0.0f, 0.5f, false, 0.0f, " %", continuous },
    { "width", "Width", 0.0f, 100.0f, 0.0f, 1.0f, false, 100.0f, "%", continuous },
    { "feedback_link", "Feedback Link", 0.0f, 1.0f, 1.0f, 1.0f, false, 1.0f, "", 2 },
    { "first_echo_beats_left", "First Echo Beats L", 0.00100000005f, 4.0f, 0.0f, 1.0f, false, 0.5f, "", continuous },
    { "first_echo_beats_right", "First Echo Beats R", 0.00100000005f, 4.0f, 0.0f, 1.0f, false, 0.5f, "", continuous },
    { "first_echo_time_left", "First Echo Time L", 10.0f, 1000.0f, 0.0f, 1.0f, false, 250.0f, "mS", continuous },
    { "first_echo_time_right", "First Echo Time R", 10.0f, 1000.0f, 0.0f, 1.0f, false, 250.0f, "mS", continuous },
    { "repeat_echo_beats_left", "Repeat Echo Beats L", 0.00100000005f, 4.0f, 0.0f, 1.0f, false, 0.5f, "", continuous },
    { "repeat_echo_beats_right", "Repeat Echo Beats R", 0.00100000005f, 4.0f, 0.0f, 1.0f, false, 0.5f, "", continuous },
    { "repeat_echo_time_left", "Repeat Echo Time L", 10.0f, 1000.0f, 0.0f, 1.0f, false, 250.0f, "mS", continuous },
    { "repeat_echo_time_right", "Repeat Echo Time R", 10.0f, 1000.0f, 0.0f, 1.0f, false, 250.0f, "mS", continuous },
    { "channel_link", "Channel Link", 0.0f, 1.0f, 1.0f, 1.0f, false, 1.0f, "", 2 },
    { "echo_link", "Echo Link", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, "", 2 },
    { "filter_section_active", "Filter Active", 0.0f, 1.0f, 1.0f, 1.0f, false, 1.0f, "", 2 },
    { "highpass_filter_freq", "HP Freq", 20.0f, 20000.0f, 0.0f, 0.25f, false, 20.0f, "Hz", continuous },
    { "lowpass_filter_freq", "LP Freq", 20.0f, 20000.0f, 0.0f, 0.25f, false, 20000.0f, "Hz", continuous },
    { "highpass_filter_active", "HP Mode", 0.0f, 4.0f, 1.0f, 1.0f, false, 0.0f, "", 5 },
    { "highpass_filter_shape", "HP Shape", -100.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "lowpass_filter_active", "LP Mode", 0.0f, 4.0f, 1.0f, 1.0f, false, 0.0f, "", 5 },
    { "lowpass_filter_shape", "LP Shape", -100.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "dynamics_section_active", "Dynamics Active", 0.0f, 1.0f, 1.0f, 1.0f, false, 1.0f, "", 2 },
    { "transientamount", "Transient Level", -200.0f, 200.0f, 0.0f, 0.600000024f, true, 0.0f, "%", continuous },
    { "transientlength", "Transient Length", 5.0f, 800.0f, 0.0f, 0.25f, false, 100.0f, "mS ", continuous },
    { "compressor_amount", "Compression", 0.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "ducker_amount", "Ducking", 0.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "ducker_gate", "Gate", 0.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "ducker_speed", "Ducking Speed", 0.0f, 100.0f, 0.0f, 1.0f, false, 100.0f, "%", continuous },
    { "character_section_active", "Character Active", 0.0f, 1.0f, 1.0f, 1.0f, false, 1.0f, "", 2 },
    { "character_drive", "Drive", 0.0f, 36.0f, 0.0f, 1.0f, false, 0.0f, "dB", continuous },
    { "clipper_type", "Character Type", 0.0f, 6.0f, 1.0f, 1.0f, false, 1.0f, "", 7 },
    { "Noiseamount", "Noise Amount", 0.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "Noisetype", "Noise Type", 0.0f, 3.0f, 1.0f, 1.0f, false, 0.0f, "", 4 },
    { "soundstage_section_active", "Soundstage Active", 0.0f, 1.0f, 1.0f, 1.0f, false, 1.0f, "", 2 },
    { "spread", "Spread", -100.0f, 100.0f, 0.0f, 0.349999994f, true, 0.0f, "%", continuous },
    { "crossmix_angle", "XFeed Amount", 0.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "ping_pong_pan", "Ping Pong Pan", -100.0f, 100.0f, 0.0f, 1.0f, false, -100.0f, "%", continuous },
    { "mod_amount", "Chorus Amount", 0.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "delay_mod_amount", "Mod Amount", 0.0f, 100.0f, 0.0f, 1.0f, false, 30.0000019f, "%", continuous },
    { "mod_rate", "Chorus Speed", 0.100000001f, 10.0f, 0.0f, 0.330000013f, false, 0.99999994f, "Hz", continuous },
    { "grain_spray", "Grain Spray", 0.0f, 100.0f, 0.0f, 1.0f, false, 30.0000019f, "%", continuous },
    { "grain_size", "Grain Size", 10.0f, 1000.0f, 0.0f, 0.330000013f, false, 99.9999924f, "mS", continuous },
    { "drenchel_mix", "Reverb Mix", 0.0f, 100.0f, 0.0f, 1.0f, false, 0.0f, "%", continuous },
    { "drenchel_feedback", "Reverb Decay", 0.0f, 100.0f, 0.0f, 1.0f, false, 85.0f, "%", continuous },
};
} // namespace

TEST_F (OrbiskProcessorFixture, HostSeesEveryParameterInTheFixedOrderWithItsRange)
{
    auto& p = make();
    const auto& parameters = p.getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (hostOrder)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = hostOrder[i];
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*parameters[i]);
        const auto& range = parameter.getNormalisableRange();
        SCOPED_TRACE (juce::String (i) + ": " + expected.id);

        EXPECT_EQ (parameter.getParameterID(), juce::String (expected.id));
        EXPECT_EQ (parameter.getParameterIndex(), i);
        EXPECT_EQ (parameter.getName (100), juce::String (expected.name));
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_EQ (range.interval, expected.interval);
        EXPECT_EQ (range.skew, expected.skew);
        EXPECT_EQ (range.symmetricSkew, expected.symmetricSkew);
        EXPECT_EQ (parameter.convertFrom0to1 (parameter.getDefaultValue()), expected.defaultPlain);
        EXPECT_EQ (parameter.getLabel(), juce::String (expected.label));
        EXPECT_EQ (parameter.getNumSteps(), expected.numSteps);
    }
}
