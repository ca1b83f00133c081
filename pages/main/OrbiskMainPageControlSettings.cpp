#include "pages/main/OrbiskMainPageControlSettings.h"

#include <array>

namespace
{
using Row = OrbiskMainPageControlSetting;

constexpr std::array rows {
    Row { .member = "inputLabel", .centred = true, .bold = true },
    Row { .member = "inputKnob", .numDecimals = 1, .tooltip = "Overall Input Gain" },
    Row { .member = "outputLabel", .centred = true, .bold = true },
    Row { .member = "outputKnob", .numDecimals = 1, .tooltip = "Overall Output Gain" },
    Row { .member = "clearButton", .tooltip = "Clear the delay line" },
    Row { .member = "behaviorLabel", .centred = true },
    Row { .member = "behaviorBox", .fontSize = 14.0f },
    Row { .member = "gridLabel", .centred = true },
    Row { .member = "gridBox", .fontSize = 14.0f, .tooltip = "Select Stem Display Grid Type" },
    Row { .member = "stepsBox", .fontSize = 14.0f, .tooltip = "Set Number of Steps per Measure" },
    Row { .member = "tempoLabel", .centred = true },
    Row { .member = "tempoKnob", .numDecimals = 1, .tooltip = "Set BPM" },
    Row { .member = "syncToggle", .fontSize = 13.0f, .tooltip = "Sync BPM to Host Tempo" },
    Row { .member = "snapLabel", .centred = true },
    Row { .member = "snapNoteButton", .fontSize = 13.0f, .tooltip = "Snap Delay Time to Notes" },
    Row { .member = "snapDottedButton", .fontSize = 13.0f, .tooltip = "Snap Delay Time to Dotted Notes" },
    Row { .member = "snapTripletButton", .fontSize = 13.0f, .tooltip = "Snap Delay Time to Triplet Notes" },
    Row { .member = "snapStepButton", .fontSize = 13.0f, .tooltip = "Snap Delay Time to Step" },
    Row { .member = "firstEchoLabel", .labelFontHeight = 13.0f },
    Row { .member = "repeatEchoLabel", .labelFontHeight = 13.0f },
    Row { .member = "leftLabel", .labelFontHeight = 13.0f },
    Row { .member = "rightLabel", .labelFontHeight = 13.0f },
    Row { .member = "firstEchoBeatsLeftKnob", .tooltip = "Left Delay First Echo Beats" },
    Row { .member = "repeatEchoBeatsLeftKnobs", .tooltip = "Left Delay Repeat Echo Beats" },
    Row { .member = "firstEchoBeatsRightKnobs", .tooltip = "Right Delay First Echo Beats" },
    Row { .member = "repeatEchoBeatsRightKnobs", .tooltip = "Right Delay Repeat Echo Beats" },
    Row { .member = "firstEchoTimeLeftKnob", .numDecimals = 0, .tooltip = "Left Delay First Echo mS" },
    Row { .member = "repeatEchoTimeLeftKnobs", .numDecimals = 0, .tooltip = "Left Delay Repeat Echo mS" },
    Row { .member = "firstEchoTimeRightKnobs", .numDecimals = 0, .tooltip = "Right Delay First Echo mS" },
    Row { .member = "repeatEchoTimeRightKnobs", .numDecimals = 0, .tooltip = "Right Delay Repeat Echo mS" },
    Row { .member = "echoLinkToggle", .fontSize = 13.0f, .tooltip = "Link First Echo and Repeat Echo Times" },
    Row { .member = "channelLinkToggle", .fontSize = 13.0f, .tooltip = "Link Left and Right Echo Times" },
    Row { .member = "feedbackLinkToggle", .fontSize = 13.0f, .tooltip = "Link Left and Right Feedback Levels" },
    Row { .member = "drySlider", .numDecimals = 0, .tooltip = "Dry Level (Duplicated on Stem Display)" },
    Row { .member = "wetSlider", .numDecimals = 0, .tooltip = "Wet Level (Duplicated on Stem Display)" },
    Row { .member = "feedbackLeftSlider", .numDecimals = 0, .tooltip = "Left Feedback (Duplicated on Stem Display)" },
    Row { .member = "feedbackRightSliders", .numDecimals = 0, .tooltip = "Right Feedback (Duplicated on Stem Display)" },
    Row { .member = "dryFxKnob", .numDecimals = 0, .arcOrigin = 0.0f, .shortNameFontHeight = 14.0f,
          .tooltip = "Apply Filter, Compression, and Character to the DRY Signal" },
    Row { .member = "widthKnob", .numDecimals = 0, .arcOrigin = 0.0f, .shortNameFontHeight = 14.0f,
          .tooltip = "Stereo Width of WET signal" },
    Row { .member = "spreadKnob", .numDecimals = 0, .arcOrigin = 0.5f,
          .tooltip = "Shifts Left and Right Delays in Time to Create a Wider Stereo Image" },
    Row { .member = "chorusKnob", .numDecimals = 0, .tooltip = "Adds Stereo Chorus to the Delay Output" },
    Row { .member = "modKnob", .numDecimals = 0, .tooltip = "Adds Modulation to the Delay Time, Creating a Pitch Change" },
    Row { .member = "sprayKnob", .numDecimals = 0, .tooltip = "Randomizes the Read Point for each Grain, Creating a Jumbled Effect" },
    Row { .member = "reverbKnob", .numDecimals = 0, .tooltip = "Sets the Amount of Reverberation added to Each Repeat" },
    Row { .member = "crossfeedKnob", .numDecimals = 0, .arcOrigin = 0.0f, .shortNameFontHeight = 14.0f,
          .tooltip = "Cross Feeds the Left Feedback to the Right Channel and Vice Versa" },
    Row { .member = "pingPanKnob", .numDecimals = 0, .arcOrigin = 0.5f, .shortNameFontHeight = 14.0f,
          .tooltip = "Pans the First Ping from the Left to Right Channel (at 0% there is no Ping Pong)" },
    Row { .member = "modSpeedKnob", .numDecimals = 2, .shortNameFontHeight = 14.0f, .tooltip = "Delay/Chorus Modulation Speed" },
    Row { .member = "grainSizeKnob", .numDecimals = 0, .shortNameFontHeight = 14.0f, .tooltip = "Grain Size" },
    Row { .member = "decayKnob", .numDecimals = 0, .shortNameFontHeight = 14.0f,
          .tooltip = "Reverb Decay Time (very long decays might sound more dry than shorter ones)" },
    Row { .member = "driveKnob", .numDecimals = 0, .tooltip = "Drive into the Saturator" },
    Row { .member = "noiseKnob", .numDecimals = 0, .tooltip = "Amount of Noise added to the Delay Output" },
    Row { .member = "clipperTypeBox", .fontSize = 14.0f, .tooltip = "Selects the Character of the Saturation" },
    Row { .member = "noiseTypeBox", .fontSize = 14.0f, .tooltip = "Selects the Character of the Noise" },
    Row { .member = "highpassModeBox", .fontSize = 14.0f, .tooltip = "Selects the Highpass Filter Shape" },
    Row { .member = "lowpassModeBox", .fontSize = 14.0f, .tooltip = "Selects the Lowpass Filter Shape" },
    Row { .member = "compressKnob", .numDecimals = 0, .tooltip = "Adds Compression to the Delay Output" },
    Row { .member = "duckingKnob", .numDecimals = 0, .arcOrigin = 0.0f,
          .tooltip = "Ducks the Delay Output Under the Dry Output for a Cleaner Sound" },
    Row { .member = "transientKnob", .numDecimals = 0, .arcOrigin = 0.5f,
          .tooltip = "Turn Down to Remove Transients, Turn Up to Remove Sustain" },
    Row { .member = "gateKnob", .numDecimals = 0, .shortNameFontHeight = 14.0f,
          .tooltip = "Turn Up to Gate the Delay Output by the Dry Signal, the Wet Will Only be Present While the Dry is Present." },
    Row { .member = "duckSpeedKnob", .numDecimals = 0, .shortNameFontHeight = 14.0f,
          .tooltip = "The Speed of the Ducker and Gate Attack and Release" },
    Row { .member = "transientLengthKnob", .numDecimals = 0, .shortNameFontHeight = 14.0f,
          .tooltip = "The Transient Length" },
};
} // namespace

std::span<const OrbiskMainPageControlSetting> getMainPageControlSettings() noexcept
{
    return rows;
}

const OrbiskMainPageControlSetting* findMainPageControlSetting (std::string_view member) noexcept
{
    for (const auto& row : rows)
        if (row.member == member)
            return &row;
    return nullptr;
}
