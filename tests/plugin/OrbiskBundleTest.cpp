#include "tests/plugin/PluginTestSupport.h"

#include <cmath>

using namespace orbisk::test;

namespace
{
// The plug-in's parameters as a host lists them, by the plug-in's own ids.
const char* const hostOrder[] {
    "active", "useOGL", "showmeters", "meterbrightness", "colorscheme", "uiscale", "mix_lock", "echo_lock",
    "tone_lock", "buss", "clear", "delay_mode", "delay_num_steps", "tempo_sync", "manual_tempo", "delay_snap",
    "delay_type", "inputlevel", "outputlevel", "dry", "wet", "dry_fx", "feedback_left", "feedback_right", "width",
    "feedback_link", "first_echo_beats_left", "first_echo_beats_right", "first_echo_time_left",
    "first_echo_time_right", "repeat_echo_beats_left", "repeat_echo_beats_right", "repeat_echo_time_left",
    "repeat_echo_time_right", "channel_link", "echo_link", "filter_section_active", "highpass_filter_freq",
    "lowpass_filter_freq", "highpass_filter_active", "highpass_filter_shape", "lowpass_filter_active",
    "lowpass_filter_shape", "dynamics_section_active", "transientamount", "transientlength", "compressor_amount",
    "ducker_amount", "ducker_gate", "ducker_speed", "character_section_active", "character_drive", "clipper_type",
    "Noiseamount", "Noisetype", "soundstage_section_active", "spread", "crossmix_angle", "ping_pong_pan",
    "mod_amount", "delay_mod_amount", "mod_rate", "grain_spray", "grain_size", "drenchel_mix", "drenchel_feedback",
};

// Sets a parameter as a user types it into the host's parameter list.
bool setText (HeadlessHost& host, const juce::String& id, const juce::String& text)
{
    return host.setText (id, text).has_value();
}

// Index of the first sample in [from, to) of channel 0 that reaches a tenth of the largest there.
int onsetIndex (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    const auto* data = buffer.getReadPointer (0);
    float peak = 0.0f;
    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::abs (data[i]));
    for (int i = from; i < to; ++i)
        if (std::abs (data[i]) >= 0.1f * peak && peak > 0.0f)
            return i;
    return to;
}
} // namespace

TEST (OrbiskBundle, HostListsTheParametersInTheProductsOrder)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    auto parameters = host->getParameters();
    std::erase_if (parameters, [] (const auto& p) { return p.isBypass; });
    ASSERT_EQ (parameters.size(), std::size (hostOrder));

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ (parameters[i].id, HeadlessHost::vst3IdFor (hostOrder[i])) << "index " << i << ": " << hostOrder[i];
        EXPECT_EQ (parameters[i].index, (int) i);
    }

    EXPECT_EQ (host->getText ("delay_snap"), "NOTES, DOTTED");
    EXPECT_EQ (host->getText ("clipper_type"), "HOT");
    EXPECT_EQ (host->getText ("delay_num_steps"), "16");
    EXPECT_DOUBLE_EQ (host->getTailLengthSeconds(), 10800.0);
    EXPECT_EQ (host->getLatencySamples(), 0);
}

// Through the real wrapper and its transport: half a beat at the host's 100 bpm is 300 ms.
TEST (OrbiskBundle, EchoesFollowTheHostsTempo)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (std::to_string ((int) rate) + " Hz");
        auto host = loadPlugin();
        ASSERT_NE (host, nullptr);
        host->getPlayHead().setTempo (100.0);

        for (const auto* id : { "filter_section_active", "character_section_active", "dynamics_section_active",
                                "soundstage_section_active" })
            ASSERT_TRUE (setText (*host, id, "off")) << id;
        ASSERT_TRUE (setText (*host, "dry", "-100"));
        ASSERT_TRUE (setText (*host, "feedback_left", "50"));

        juce::String error;
        ASSERT_TRUE (host->prepare (makeSetup (rate, 333), &error)) << error;

        const int echo = (int) std::lround (0.3 * rate);
        const int start = (int) (rate / 2);
        const auto output = host->render (makeImpulse (2, start + 2 * echo + echo / 2, start, 0.5f), 333);

        EXPECT_EQ (onsetIndex (output, start + echo / 2, start + echo + echo / 2), start + echo);
        EXPECT_EQ (onsetIndex (output, start + echo + echo / 2, start + 2 * echo + echo / 2), start + 2 * echo);
    }
}

TEST (OrbiskBundle, ProductSettingsTravelInTheProjectChunk)
{
    auto saved = loadPlugin();
    ASSERT_NE (saved, nullptr);
    ASSERT_TRUE (setText (*saved, "delay_type", "PING PONG"));
    ASSERT_TRUE (setText (*saved, "feedback_left", "75"));
    ASSERT_TRUE (setText (*saved, "highpass_filter_freq", "250"));
    ASSERT_TRUE (setText (*saved, "mix_lock", "on"));
    const auto chunk = saved->getStateChunk();
    const auto text = HeadlessHost::processorStateOf (chunk).toString();
    EXPECT_TRUE (text.contains ("\"delay_type\"")) << text;
    EXPECT_LT (text.indexOf ("\"buss\""), text.indexOf ("\"dry\"")) << "buss is restored before the dry levels";

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    ASSERT_TRUE (restored->setStateChunk (chunk));

    for (const auto* id : { "delay_type", "feedback_left", "highpass_filter_freq", "mix_lock" })
    {
        EXPECT_EQ (restored->getText (id), saved->getText (id)) << id;
        EXPECT_NEAR (*restored->getNormalised (id), *saved->getNormalised (id), 1.0e-6f) << id;
    }
    EXPECT_EQ (restored->getText ("delay_type"), "PING PONG");
}
