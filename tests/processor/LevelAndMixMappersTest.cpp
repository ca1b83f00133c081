#include "processor/mappers/CompensationGainParameters.h"
#include "processor/mappers/CrossMixParameters.h"
#include "processor/mappers/FeedbackMixerParameters.h"
#include "processor/mappers/InputGainParameters.h"
#include "processor/mappers/OutputGainParameters.h"
#include "processor/mappers/PingPongMixParameters.h"
#include "processor/mappers/WetDryMixParameters.h"
#include "processor/mappers/WidthMixParameters.h"
#include "support/MapperFixtures.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>

namespace
{
using Bands = std::vector<vlx::AudioGraph<2>::Band>;
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;
using Matrix = Eigen::Matrix<float, 2, 2>;

float toDb (float gain) { return 20.0f * std::log10 (gain); }

// What a channel mixer does to one stereo frame with this matrix.
Eigen::Vector2f apply (const Matrix& m, float left, float right) { return m * Eigen::Vector2f (left, right); }

std::vector<juce::String> ids (const ParameterList& list)
{
    std::vector<juce::String> result;
    for (const auto& p : list)
        result.push_back (p->getParameterID());
    return result;
}
} // namespace

TEST (LevelMappers, InputAndOutputLevelBecomeLinearGain)
{
    InputGainParameters<2, 1> input;
    OutputGainParameters<2, 1> output;
    input.createParameters ("Input Gain");
    input.createParameters ("Input Gain");
    output.createParameters ("Output Gain");

    ParameterList list;
    input.addParameters (list);
    output.addParameters (list);
    EXPECT_EQ (ids (list), (std::vector<juce::String> { "inputlevel", "outputlevel" }));
    EXPECT_EQ (input.level->getName (100), "Input Level");
    EXPECT_EQ (output.level->getLabel(), "dB");

    struct Row { float db; float gain; };
    const Row rows[] = { { 0.0f, 1.0f }, { -24.0f, 0.0630957f }, { 24.0f, 15.8489f }, { -6.0f, 0.501187f } };
    for (auto* mapper : { static_cast<LevelGainParameters<2, 1>*> (&input), static_cast<LevelGainParameters<2, 1>*> (&output) })
    {
        for (const auto& row : rows)
        {
            setPlain (mapper->level, row.db);
            vlx::Gain::DspParameters<float, 2, 1> record;
            mapper->updateDspParameters (record, 48000.0f, {});
            EXPECT_NEAR (record.gain[0], row.gain, row.gain * 1e-4f) << mapper->level->getParameterID() << " at " << row.db;
            EXPECT_EQ (record.gain[0], record.gain[1]);
        }
    }

    setPlain (input.level, 0.0f);
    vlx::Gain::DspParameters<float, 2, 1> record;
    input.updateDspParameters (record, 48000.0f, {});
    EXPECT_EQ (record.gain[0], 1.0f);
}

TEST (LevelMappers, CompensationTakesClipperAndMakeUpOutOfTheLoop)
{
    ProcessorOwnedParameters owned;
    CompensationGainParameters<2, 1> mapper;
    mapper.characterActive = owned.characterActive;
    mapper.clipperType = owned.clipperType;
    mapper.characterDrive = owned.characterDrive;
    mapper.dynamicsActive = owned.dynamicsActive;
    mapper.compressorAmount = owned.compressorAmount;

    ParameterList list;
    mapper.createParameters ("Compensation Gain");
    mapper.addParameters (list);
    EXPECT_TRUE (list.empty());

    struct Row { const char* name; bool character; int type; float drive; bool dynamics; float amount; float expectedDb; };
    const Row rows[] = {
        { "both sections off", false, 1, 36.0f, false, 100.0f, 0.0f },
        { "full drive", true, 1, 36.0f, false, 0.0f, -12.0f },
        { "full drive and compression", true, 1, 36.0f, true, 100.0f, -21.0f },
        { "clipper NONE", true, 0, 36.0f, false, 0.0f, 0.0f },
        { "drive at the idle point", true, 2, 12.0f, false, 0.0f, 0.0f },
        { "drive 20", true, 6, 20.0f, false, 0.0f, -4.0f },
        { "half compression", false, 1, 0.0f, true, 50.0f, -4.5f },
    };

    for (const auto& row : rows)
    {
        setOn (owned.characterActive, row.character);
        setIndex (owned.clipperType, row.type);
        setPlain (owned.characterDrive, row.drive);
        setOn (owned.dynamicsActive, row.dynamics);
        setPlain (owned.compressorAmount, row.amount);

        vlx::Gain::DspParameters<float, 2, 1> record;
        mapper.updateDspParameters (record, 48000.0f, {});
        EXPECT_NEAR (toDb (record.gain[0]), row.expectedDb, 1e-3f) << row.name;
        EXPECT_EQ (record.gain[0], record.gain[1]) << row.name;
    }
}

TEST (MixMappers, WetDryLevelsAndSilenceAtTheBottom)
{
    WetDryMixParameters<2, 1, 3> mapper;
    mapper.createParameters ("Main Mix");
    ParameterList list;
    mapper.addParameters (list);
    EXPECT_EQ (ids (list), (std::vector<juce::String> { "dry", "wet", "dry_fx" }));
    EXPECT_FLOAT_EQ (mapper.dry->getNormalisableRange().skew, 2.5f);

    struct Row { const char* name; float dry, wet, dryFx; float clean, wetGain, processed; };
    const Row rows[] = {
        { "defaults", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f },
        { "all dry processed", 0.0f, 0.0f, 100.0f, 0.0f, 1.0f, 1.0f },
        { "half and half", -6.0f, -12.0f, 50.0f, 0.5f * 0.501187f, 0.251189f, 0.5f * 0.501187f },
        { "dry below -99 dB", -99.5f, -3.0f, 30.0f, 0.0f, 0.707946f, 0.0f },
        { "both at the floor", -100.0f, -100.0f, 50.0f, 0.0f, 0.0f, 0.0f },
        { "just above the floor", -98.5f, -98.5f, 0.0f, 1.1885e-5f, 1.1885e-5f, 0.0f },
    };

    for (const auto& row : rows)
    {
        setPlain (mapper.dry, row.dry);
        setPlain (mapper.wet, row.wet);
        setPlain (mapper.dryFx, row.dryFx);

        vlx::Mix::DspParameters<float, 2, 1, 3> record;
        mapper.updateDspParameters (record, 44100.0f, {});
        const float expected[] = { row.clean, row.wetGain, row.processed };

        for (int input = 0; input < 3; ++input)
        {
            // Silence is exact zero, not a tiny gain.
            if (expected[input] == 0.0f)
                EXPECT_EQ (record.gains[(size_t) input][0], 0.0f) << row.name << " input " << input;
            else
                EXPECT_NEAR (record.gains[(size_t) input][0], expected[input], expected[input] * 2e-3f) << row.name << " input " << input;

            EXPECT_EQ (record.gains[(size_t) input][0], record.gains[(size_t) input][1]) << row.name;
        }

        EXPECT_FALSE (record.dcBlock);
    }
}

TEST (MixMappers, FeedbackGainsFollowTheLink)
{
    ProcessorOwnedParameters owned;
    FeedbackMixerParameters<2, 1> mapper;
    mapper.feedbackLink = owned.feedbackLink;
    mapper.createParameters ("Feedback Mixer");
    ParameterList list;
    mapper.addParameters (list);
    EXPECT_EQ (ids (list), (std::vector<juce::String> { "feedback_left", "feedback_right" }));
    EXPECT_EQ (mapper.feedbackLeft->getLabel(), " %");

    struct Row { const char* name; bool link; float left, right; float expectedLeft, expectedRight; };
    const Row rows[] = {
        { "linked: right follows left", true, 100.0f, 30.0f, 1.0f, 1.0f },
        { "unlinked", false, 100.0f, 30.0f, 1.0f, 0.3f },
        { "double loop gain", false, 200.0f, 0.0f, 2.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        setOn (owned.feedbackLink, row.link);
        setPlain (mapper.feedbackLeft, row.left);
        setPlain (mapper.feedbackRight, row.right);

        vlx::Mix::DspParameters<float, 2, 1, 2> record;
        mapper.updateDspParameters (record, 48000.0f, {});
        EXPECT_EQ (record.gains[0][0], 1.0f) << row.name;
        EXPECT_EQ (record.gains[0][1], 1.0f) << row.name;
        EXPECT_NEAR (record.gains[1][0], row.expectedLeft, 1e-4f) << row.name;
        EXPECT_NEAR (record.gains[1][1], row.expectedRight, 1e-4f) << row.name;
        EXPECT_TRUE (record.dcBlock) << row.name;
    }
}

TEST (SoundstageMappers, WidthFoldsTowardsMono)
{
    WidthMixParameters<2, 1> mapper;
    mapper.createParameters ("Width Mixer");
    vlx::ChannelMixer::DspParameters<float, 2, 1> record;

    struct Row { float width; float c, s; };
    const Row rows[] = { { 100.0f, 1.0f, 0.0f }, { 50.0f, 0.92388f, 0.382683f }, { 0.0f, 0.707107f, 0.707107f } };
    for (const auto& row : rows)
    {
        setPlain (mapper.width, row.width);
        mapper.updateDspParameters (record, 48000.0f, {});
        const auto leftOnly = apply (record.matrix, 1.0f, 0.0f);
        EXPECT_NEAR (leftOnly[0], row.c, 1e-5f) << row.width;
        EXPECT_NEAR (leftOnly[1], row.s, 1e-5f) << row.width;
        const auto rightOnly = apply (record.matrix, 0.0f, 1.0f);
        EXPECT_NEAR (rightOnly[0], row.s, 1e-5f) << row.width;
        EXPECT_NEAR (rightOnly[1], row.c, 1e-5f) << row.width;
    }
}

TEST (SoundstageMappers, CrossFeedRotatesOrSwapsForPingPong)
{
    ProcessorOwnedParameters owned;
    CrossMixParameters<2, 1> mapper;
    mapper.soundstageActive = owned.soundstageActive;
    mapper.delayType = owned.delayType;
    mapper.createParameters ("XFeed");
    setPlain (mapper.crossmixAngle, 100.0f);

    struct Row { const char* name; int type; bool soundstage; float ll, lr, rl, rr; }; // out[side] for a unit input on L / R
    const Row rows[] = {
        { "standard, full rotation", 0, true, 0.0f, 1.0f, -1.0f, 0.0f },
        { "granular, full rotation", 2, true, 0.0f, 1.0f, -1.0f, 0.0f },
        { "pitch warp, soundstage off", 1, false, 1.0f, 0.0f, 0.0f, 1.0f },
        { "ping pong swaps", 3, true, 0.0f, 1.0f, 1.0f, 0.0f },
        { "ping pong ignores the switch", 3, false, 0.0f, 1.0f, 1.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        setIndex (owned.delayType, row.type);
        setOn (owned.soundstageActive, row.soundstage);
        vlx::ChannelMixer::DspParameters<float, 2, 1> record;
        mapper.updateDspParameters (record, 48000.0f, {});

        const auto fromLeft = apply (record.matrix, 1.0f, 0.0f);
        const auto fromRight = apply (record.matrix, 0.0f, 1.0f);
        EXPECT_NEAR (fromLeft[0], row.ll, 1e-6f) << row.name;
        EXPECT_NEAR (fromLeft[1], row.lr, 1e-6f) << row.name;
        EXPECT_NEAR (fromRight[0], row.rl, 1e-6f) << row.name;
        EXPECT_NEAR (fromRight[1], row.rr, 1e-6f) << row.name;
    }
}

TEST (SoundstageMappers, PingPongPanOnlyInPingPong)
{
    ProcessorOwnedParameters owned;
    PingPongMixParameters<2, 1> mapper;
    mapper.delayType = owned.delayType;
    mapper.createParameters ("Ping Pong Mixer");
    EXPECT_EQ (mapper.pingPongPan->get(), -100.0f);

    struct Row { const char* name; int type; float pan; float left, right; }; // output for input (L 1, R 2)
    const Row rows[] = {
        { "default pan: all to the right", 3, -100.0f, 0.0f, 3.0f },
        { "centre", 3, 0.0f, 1.5f, 1.5f },
        { "all to the left", 3, 100.0f, 3.0f, 0.0f },
        { "standard passes through", 0, 100.0f, 1.0f, 2.0f },
        { "granular passes through", 2, -100.0f, 1.0f, 2.0f },
    };

    for (const auto& row : rows)
    {
        setIndex (owned.delayType, row.type);
        setPlain (mapper.pingPongPan, row.pan);
        vlx::ChannelMixer::DspParameters<float, 2, 1> record;
        mapper.updateDspParameters (record, 48000.0f, {});
        const auto out = apply (record.matrix, 1.0f, 2.0f);
        EXPECT_NEAR (out[0], row.left, 1e-5f) << row.name;
        EXPECT_NEAR (out[1], row.right, 1e-5f) << row.name;
    }
}

TEST (LevelAndMixMappers, RefreshAllocatesNothing)
{
    ProcessorOwnedParameters owned;
    InputGainParameters<2, 1> input;
    CompensationGainParameters<2, 1> compensation;
    WetDryMixParameters<2, 1, 3> wetDry;
    FeedbackMixerParameters<2, 1> feedback;
    WidthMixParameters<2, 1> width;
    CrossMixParameters<2, 1> cross;
    PingPongMixParameters<2, 1> pingPong;

    compensation.characterActive = owned.characterActive;
    compensation.clipperType = owned.clipperType;
    compensation.characterDrive = owned.characterDrive;
    compensation.dynamicsActive = owned.dynamicsActive;
    compensation.compressorAmount = owned.compressorAmount;
    feedback.feedbackLink = owned.feedbackLink;
    cross.soundstageActive = owned.soundstageActive;
    cross.delayType = owned.delayType;
    pingPong.delayType = owned.delayType;

    input.createParameters ({});
    wetDry.createParameters ({});
    feedback.createParameters ({});
    width.createParameters ({});
    cross.createParameters ({});
    pingPong.createParameters ({});

    vlx::Gain::DspParameters<float, 2, 1> gain;
    vlx::Mix::DspParameters<float, 2, 1, 3> mix3;
    vlx::Mix::DspParameters<float, 2, 1, 2> mix2;
    vlx::ChannelMixer::DspParameters<float, 2, 1> matrix;
    const Bands bands;

    int violations = -1;
    {
        NoAllocationScope scope;
        for (int cycle = 0; cycle < 4; ++cycle)
        {
            owned.delayType->setValue ((float) cycle / 3.0f);
            input.updateDspParameters (gain, 48000.0f, bands);
            compensation.updateDspParameters (gain, 48000.0f, bands);
            wetDry.updateDspParameters (mix3, 48000.0f, bands);
            feedback.updateDspParameters (mix2, 48000.0f, bands);
            width.updateDspParameters (matrix, 48000.0f, bands);
            cross.updateDspParameters (matrix, 48000.0f, bands);
            pingPong.updateDspParameters (matrix, 48000.0f, bands);
        }
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}
