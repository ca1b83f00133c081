#include "processor/mappers/CompressorEnvelopeParameters.h"
#include "processor/mappers/CompressorParameters.h"
#include "processor/mappers/DiffusionParameters.h"
#include "processor/mappers/DiodeClipperParameters.h"
#include "processor/mappers/DuckerEnvelopeParameters.h"
#include "processor/mappers/DuckerParameters.h"
#include "processor/mappers/GritParameters.h"
#include "processor/mappers/HighpassFilterParameters.h"
#include "processor/mappers/LowpassFilterParameters.h"
#include "processor/mappers/SlowDriveParameters.h"
#include "processor/mappers/TransientParameters.h"
#include "support/MapperFixtures.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;
using FilterRecord = vlx::Sievon::DspParameters<float, 2, 1>;

std::vector<juce::String> ids (const ParameterList& list)
{
    std::vector<juce::String> result;
    for (const auto& p : list)
        result.push_back (p->getParameterID());
    return result;
}

template <typename Mapper>
void wireFilter (Mapper& m, ProcessorOwnedParameters& owned, bool highpass)
{
    m.filterActive = owned.filterActive;
    m.mode = highpass ? owned.highpassMode : owned.lowpassMode;
    m.shape = highpass ? owned.highpassShape : owned.lowpassShape;
    m.highpassFreq = owned.highpassFreq;
    m.lowpassFreq = owned.lowpassFreq;
}

// The six filter mappers as the processor wires them.
struct Filters
{
    Filters()
    {
        wireFilter (hpOut, owned, true);
        wireFilter (hpIn, owned, true);
        wireFilter (hpDry, owned, true);
        wireFilter (lpOut, owned, false);
        wireFilter (lpIn, owned, false);
        wireFilter (lpDry, owned, false);
    }

    // Records of Out, In, Dry for one side.
    std::array<FilterRecord, 3> refresh (bool highpass)
    {
        std::array<FilterRecord, 3> r;
        if (highpass)
        {
            hpOut.updateDspParameters (r[0], 48000.0f, {});
            hpIn.updateDspParameters (r[1], 48000.0f, {});
            hpDry.updateDspParameters (r[2], 48000.0f, {});
        }
        else
        {
            lpOut.updateDspParameters (r[0], 48000.0f, {});
            lpIn.updateDspParameters (r[1], 48000.0f, {});
            lpDry.updateDspParameters (r[2], 48000.0f, {});
        }
        return r;
    }

    ProcessorOwnedParameters owned;
    HighpassFilterParameters<2, 1, 0> hpOut;
    HighpassFilterParameters<2, 1, 1> hpIn;
    HighpassFilterParameters<2, 1, 2> hpDry;
    LowpassFilterParameters<2, 1, 0> lpOut;
    LowpassFilterParameters<2, 1, 1> lpIn;
    LowpassFilterParameters<2, 1, 2> lpDry;
};
} // namespace

//==============================================================================
TEST (FilterMappers, ModeChoosesTheInstanceAndSetsQAndMix)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name; int mode; float shape; float hp, lp;
        bool inLoop; // true: the In instance filters; false: Out and Dry
        float q; float highpassMix; float lowpassMix; float bandMix;
    };
    const Row rows[] = {
        { "slope, full range", 0, 0.0f, 20.0f, 20000.0f, true, 0.200687f, 50.0f, -50.0f, -50.0f },
        { "slope, two octaves, steep", 0, 100.0f, 1000.0f, 4000.0f, true, 1.0f, 100.0f, -100.0f, -100.0f },
        { "slope, corners met", 0, 0.0f, 1000.0f, 1000.0f, true, 1.0f, 50.0f, -50.0f, -50.0f },
        { "reso +100", 1, 100.0f, 20.0f, 20000.0f, false, 8.0f, 100.0f, -100.0f, -100.0f },
        { "reso 0", 1, 0.0f, 20.0f, 20000.0f, false, 0.707f, 100.0f, -100.0f, -100.0f },
        { "reso -100", 1, -100.0f, 20.0f, 20000.0f, false, 0.2f, 100.0f, -100.0f, -100.0f },
        { "notch, full range", 2, 0.0f, 20.0f, 20000.0f, true, 0.5f, 0.0f, 0.0f, -50.0f },
        { "notch, two octaves", 2, -60.0f, 1000.0f, 4000.0f, true, 1.0f, 0.0f, 0.0f, -20.0f },
        { "notch, corners met", 2, 0.0f, 1000.0f, 1000.0f, true, inf, 0.0f, 0.0f, -50.0f },
        { "combo -40", 3, -40.0f, 20.0f, 20000.0f, false, 0.701f, 60.0f, -60.0f, -100.0f },
        { "combo +50", 3, 50.0f, 20.0f, 20000.0f, false, 2.3505f, 100.0f, -100.0f, -100.0f },
        { "scoop", 4, 20.0f, 200.0f, 8000.0f, true, 0.707f, 0.0f, 0.0f, -60.0f },
    };

    for (const auto& row : rows)
    {
        Filters f;
        setPlain (f.owned.lowpassFreq, row.lp);
        setPlain (f.owned.highpassFreq, row.hp);
        setIndex (f.owned.highpassMode, row.mode);
        setIndex (f.owned.lowpassMode, row.mode);
        setPlain (f.owned.highpassShape, row.shape);
        setPlain (f.owned.lowpassShape, row.shape);

        for (bool highpass : { true, false })
        {
            const auto records = f.refresh (highpass);
            const char* side = highpass ? " high-pass" : " low-pass";

            for (int instance = 0; instance < 3; ++instance)
            {
                const auto& r = records[(size_t) instance];
                const bool acts = (instance == 1) == row.inLoop;
                EXPECT_EQ (r.enabled, acts) << row.name << side << " instance " << instance;
                EXPECT_NEAR (r.frequency, highpass ? f.owned.highpassFreq->get() : f.owned.lowpassFreq->get(), 1e-3f) << row.name;

                if (! acts)
                    continue;

                if (std::isinf (row.q))
                    EXPECT_TRUE (std::isinf (r.q)) << row.name;
                else
                    EXPECT_NEAR (r.q, row.q, 2e-4f) << row.name << side;

                EXPECT_NEAR (r.lowHighMix, highpass ? row.highpassMix : row.lowpassMix, 1e-3f) << row.name << side;
                EXPECT_NEAR (r.bandMix, row.bandMix, 1e-3f) << row.name << side;
            }
        }
    }
}

TEST (FilterMappers, SectionOffPassesEverythingThrough)
{
    Filters f;
    setPlain (f.owned.highpassFreq, 500.0f);
    for (int mode = 0; mode < 5; ++mode)
    {
        setIndex (f.owned.highpassMode, mode);
        setIndex (f.owned.lowpassMode, mode);
        setOn (f.owned.filterActive, false);

        for (bool highpass : { true, false })
            for (const auto& r : f.refresh (highpass))
                EXPECT_FALSE (r.enabled) << "mode " << mode;

        // Switching the section back on brings back exactly one instance per side.
        setOn (f.owned.filterActive, true);
        for (bool highpass : { true, false })
        {
            int enabled = 0;
            for (const auto& r : f.refresh (highpass))
                enabled += r.enabled ? 1 : 0;
            EXPECT_EQ (enabled, (mode == 1 || mode == 3) ? 2 : 1) << "mode " << mode;
        }
    }
}

//==============================================================================
TEST (TransientMapper, AmountSlowLevelAndTimes)
{
    ProcessorOwnedParameters owned;
    TransientParameters<2, 1> mapper;
    mapper.dynamicsActive = owned.dynamicsActive;
    mapper.createParameters ("Transient");
    EXPECT_EQ (mapper.transientLength->getLabel(), "mS ");
    EXPECT_TRUE (mapper.transientAmount->getNormalisableRange().symmetricSkew);

    struct Row
    {
        const char* name; float amount; bool dynamics; float length;
        float expectedAmount, slowLevel, release, slowAttack;
    };
    const Row rows[] = {
        { "full positive", 200.0f, true, 100.0f, 100.0f, 12.0f, 0.2f, 0.1001f },
        { "full positive, section off", 200.0f, false, 100.0f, 0.0f, 12.0f, 0.2f, 0.1001f },
        { "-150", -150.0f, true, 5.0f, -100.0f, -6.0f, 0.2f, 0.0051f },
        { "half", 50.0f, true, 800.0f, 50.0f, 0.0f, 0.8f, 0.8001f },
        { "short length", 0.0f, true, 300.0f, 0.0f, 0.0f, 0.3f, 0.3001f },
    };

    for (const auto& row : rows)
    {
        setPlain (mapper.transientAmount, row.amount);
        setPlain (mapper.transientLength, row.length);
        setOn (owned.dynamicsActive, row.dynamics);

        vlx::Transient::DspParameters<float, 2, 1> r;
        r.normalise = false;
        mapper.firstRefresh = true;
        mapper.updateDspParameters (r, 48000.0f, {});

        EXPECT_NEAR (r.amount, row.expectedAmount, 1e-3f) << row.name;
        EXPECT_NEAR (r.slowLevelDb, row.slowLevel, 1e-3f) << row.name;
        EXPECT_NEAR (r.fastRelease, row.release, 1e-5f) << row.name;
        EXPECT_NEAR (r.slowRelease, row.release, 1e-5f) << row.name;
        EXPECT_NEAR (r.slowAttack, row.slowAttack, 1e-5f) << row.name;
        EXPECT_EQ (r.fastAttack, 0.0001f) << row.name;
        EXPECT_TRUE (r.enabled && ! r.resetEnvelopes) << row.name;
        EXPECT_EQ (r.outputGain, 1.0f);
        EXPECT_EQ (r.sharpness, 7.5f);
        EXPECT_EQ (r.rangeDb, 60.0f);
        EXPECT_FALSE (r.normalise) << "not written";
        EXPECT_FALSE (mapper.firstRefresh);
    }
}

TEST (TransientMapper, TimesConvertOnlyWhenTheLengthChanges)
{
    ProcessorOwnedParameters owned;
    TransientParameters<2, 1> mapper;
    mapper.dynamicsActive = owned.dynamicsActive;
    mapper.createParameters ("Transient");
    setPlain (mapper.transientLength, 400.0f);

    vlx::Transient::DspParameters<float, 2, 1> r;
    mapper.updateDspParameters (r, 48000.0f, {});
    EXPECT_NEAR (r.slowRelease, 0.4f, 1e-5f);

    r.slowRelease = 7.0f; // a mark that only a conversion would overwrite
    mapper.updateDspParameters (r, 48000.0f, {});
    EXPECT_EQ (r.slowRelease, 7.0f);

    setPlain (mapper.transientLength, 600.0f);
    mapper.updateDspParameters (r, 48000.0f, {});
    EXPECT_NEAR (r.slowRelease, 0.6f, 1e-5f);
    EXPECT_EQ (r.convertedLengthMs, mapper.transientLength->get());
}

//==============================================================================
TEST (CharacterMappers, DiodeClipperDriveFiltersAndType)
{
    ProcessorOwnedParameters owned;
    DiodeClipperParameters<2, 1> mapper;
    mapper.characterActive = owned.characterActive;
    mapper.characterDrive = owned.characterDrive;
    mapper.filterActive = owned.filterActive;
    mapper.highpassFreq = owned.highpassFreq;
    mapper.highpassMode = owned.highpassMode;
    mapper.lowpassFreq = owned.lowpassFreq;
    mapper.lowpassMode = owned.lowpassMode;
    mapper.clipperType = owned.clipperType;
    setPlain (owned.lowpassFreq, 5000.0f);
    setPlain (owned.highpassFreq, 200.0f);

    struct Row
    {
        const char* name; bool character; int type; float drive; bool filters; int hpMode, lpMode;
        float driveDb, outputDb; float hp, lp; unsigned int clipper;
    };
    const Row rows[] = {
        { "character off", false, 2, 36.0f, true, 0, 0, -12.0f, 12.0f, 200.0f, 5000.0f, 0u },
        { "type NONE", true, 0, 36.0f, true, 1, 1, -12.0f, 12.0f, 200.0f, 5000.0f, 0u },
        { "hot, full drive", true, 1, 36.0f, true, 0, 0, 24.0f, -12.0f, 200.0f, 5000.0f, 1u },
        { "crunch, low drive", true, 2, 6.0f, true, 0, 0, -6.0f, 6.0f, 200.0f, 5000.0f, 2u },
        { "filters off", true, 6, 12.0f, false, 0, 0, 0.0f, 0.0f, 20.0f, 20000.0f, 6u },
        { "high-pass scoop", true, 1, 12.0f, true, 4, 1, 0.0f, 0.0f, 20.0f, 5000.0f, 1u },
        { "low-pass scoop", true, 1, 12.0f, true, 2, 4, 0.0f, 0.0f, 200.0f, 20000.0f, 1u },
    };

    for (const auto& row : rows)
    {
        setOn (owned.characterActive, row.character);
        setIndex (owned.clipperType, row.type);
        setPlain (owned.characterDrive, row.drive);
        setOn (owned.filterActive, row.filters);
        setIndex (owned.highpassMode, row.hpMode);
        setIndex (owned.lowpassMode, row.lpMode);

        vlx::DiodeClip::DspParameters<float, 2, 1> r;
        r.capacitorScalePercent = 42.0f;
        mapper.updateDspParameters (r, 48000.0f, {});
        EXPECT_NEAR (r.driveDb, row.driveDb, 1e-4f) << row.name;
        EXPECT_NEAR (r.outputGainDb, row.outputDb, 1e-4f) << row.name;
        EXPECT_NEAR (r.highpassHz, row.hp, 1e-2f) << row.name;
        EXPECT_NEAR (r.lowpassHz, row.lp, 0.1f) << row.name;
        EXPECT_EQ (r.clipperType, row.clipper) << row.name;
        EXPECT_EQ (r.capacitorScalePercent, 42.0f) << row.name;
    }
}

TEST (CharacterMappers, SlowDriveAndNoise)
{
    ProcessorOwnedParameters owned;
    SlowDriveParameters<2, 1> drive;
    drive.characterActive = owned.characterActive;
    drive.clipperType = owned.clipperType;

    struct DriveRow { bool character; int type; float hardness; };
    for (const auto& row : { DriveRow { true, 1, 0.0f }, DriveRow { true, 0, 90.0f }, DriveRow { false, 3, 90.0f } })
    {
        setOn (owned.characterActive, row.character);
        setIndex (owned.clipperType, row.type);
        vlx::SlowDrive::DspParameters<float, 2, 1> r;
        r.enabled = false;
        drive.updateDspParameters (r, 48000.0f, {});
        EXPECT_EQ (r.hardnessPercent, row.hardness) << row.character << " type " << row.type;
        EXPECT_EQ (r.driveDb, 3.0f);
        EXPECT_EQ (r.rmsAttackMs, 60.0f);
        EXPECT_EQ (r.rmsReleaseMs, 100.0f);
        EXPECT_EQ (r.headroomDb, 9.0f);
        EXPECT_NEAR (r.outputGain, 0.7079458f, 1e-7f);
        EXPECT_FALSE (r.enabled) << "not written";
    }

    GritParameters<2, 1> grit;
    grit.characterActive = owned.characterActive;
    grit.createParameters ("Noise");
    grit.createParameters ("Noise Dry");
    ParameterList list;
    grit.addParameters (list);
    EXPECT_EQ (ids (list), (std::vector<juce::String> { "Noiseamount", "Noisetype" }));
    EXPECT_EQ (grit.noiseType->getCurrentValueAsText(), "GRIT");

    struct NoiseRow { int type; float filterHz, modNoise, hiss, saturation, crush; };
    const NoiseRow noises[] = { { 0, 666.0f, 100.0f, 0.0f, 0.0f, 0.0f }, { 1, 3000.0f, 30.0f, 0.0f, 100.0f, 0.0f },
                                { 2, 3000.0f, 0.0f, 0.0f, 0.0f, 100.0f }, { 3, 3000.0f, 15.0f, 100.0f, 0.0f, 0.0f } };
    setPlain (grit.noiseAmount, 40.0f);
    for (bool character : { true, false })
    {
        setOn (owned.characterActive, character);
        for (const auto& row : noises)
        {
            setIndex (grit.noiseType, row.type);
            vlx::Asperity::DspParameters<float, 2, 1> r;
            grit.updateDspParameters (r, 48000.0f, {});
            EXPECT_NEAR (r.amountPercent, character ? 40.0f : 0.0f, 1e-4f) << row.type;
            EXPECT_EQ (r.noiseFilterHz, row.filterHz) << row.type;
            EXPECT_EQ (r.modNoisePercent, row.modNoise) << row.type;
            EXPECT_EQ (r.hissPercent, row.hiss) << row.type;
            EXPECT_EQ (r.saturationPercent, row.saturation) << row.type;
            EXPECT_EQ (r.crushPercent, row.crush) << row.type;
            EXPECT_EQ (r.bitDepth, 6.0f);
            EXPECT_EQ (r.amountScale, 1.0f);
            EXPECT_EQ (r.reservedA + r.reservedB, 0.0f);
            EXPECT_EQ (r.emphasisDb, 10.0f) << "not written";
        }
    }
}

//==============================================================================
TEST (DynamicsMappers, CompressorAndItsEnvelope)
{
    ProcessorOwnedParameters owned;
    CompressorParameters<2, 1> mapper;
    mapper.dynamicsActive = owned.dynamicsActive;
    mapper.compressorAmount = owned.compressorAmount;

    struct Row { bool dynamics; float amount; float threshold, makeup; };
    for (const auto& row : { Row { true, 100.0f, -30.0f, 9.0f }, Row { true, 50.0f, -15.0f, 4.5f }, Row { false, 100.0f, 0.0f, 0.0f } })
    {
        setOn (owned.dynamicsActive, row.dynamics);
        setPlain (owned.compressorAmount, row.amount);
        vlx::Dynamics::DspParameters<float, 2, 1> r;
        mapper.updateDspParameters (r, 48000.0f, {});
        EXPECT_NEAR (r.thresholdDb, row.threshold, 1e-4f) << row.amount << " " << row.dynamics;
        EXPECT_NEAR (r.makeupDb, row.makeup, 1e-4f) << row.amount << " " << row.dynamics;
        EXPECT_EQ (r.lowerSlope, 1.0f);
        EXPECT_NEAR (r.upperSlope, 1.0f / 7.0f, 1e-7f);
        EXPECT_EQ (r.kneeDb, 12.0f);
    }

    CompressorEnvelopeParameters<2, 1> envelope;
    vlx::Envelope::DspParameters<float, 2, 1> e;
    envelope.updateDspParameters (e, 48000.0f, {});
    EXPECT_EQ (e.detectorType, 1);
    EXPECT_EQ (e.attackMs, 8.61f);
    EXPECT_EQ (e.releaseMs, 108.53f);
    EXPECT_EQ (e.exponent, 6.7f);
    EXPECT_EQ (e.filterFrequency, 0.0f);
    EXPECT_EQ (e.stereoLinkPercent, 0.0f);
}

TEST (DynamicsMappers, DuckerCurveAndSpeed)
{
    ProcessorOwnedParameters owned;
    DuckerParameters<2, 1> ducker;
    ducker.dynamicsActive = owned.dynamicsActive;
    ducker.createParameters ("Ducker");
    DuckerEnvelopeParameters<2, 1> envelope;
    envelope.createParameters ("Ducker Env");

    ParameterList list;
    ducker.addParameters (list);
    envelope.addParameters (list);
    EXPECT_EQ (ids (list), (std::vector<juce::String> { "ducker_amount", "ducker_gate", "ducker_speed" }));

    struct Row { const char* name; bool dynamics; float amount, gate; float threshold, lower, upper; };
    const Row rows[] = {
        { "full", true, 100.0f, 100.0f, -50.0f, 2.0f, 0.25f },
        { "half, no gate", true, 50.0f, 0.0f, -45.0f, 1.0f, 0.625f },
        { "section off is the identity", false, 100.0f, 100.0f, -40.0f, 1.0f, 1.0f },
    };
    for (const auto& row : rows)
    {
        setOn (owned.dynamicsActive, row.dynamics);
        setPlain (ducker.duckerAmount, row.amount);
        setPlain (ducker.duckerGate, row.gate);
        vlx::Dynamics::DspParameters<float, 2, 1> r;
        ducker.updateDspParameters (r, 48000.0f, {});
        EXPECT_NEAR (r.thresholdDb, row.threshold, 1e-4f) << row.name;
        EXPECT_NEAR (r.lowerSlope, row.lower, 1e-5f) << row.name;
        EXPECT_NEAR (r.upperSlope, row.upper, 1e-5f) << row.name;
        EXPECT_EQ (r.kneeDb, 12.0f);
        EXPECT_EQ (r.makeupDb, 0.0f);
    }

    struct SpeedRow { float speed, releaseMs; };
    for (const auto& row : { SpeedRow { 0.0f, 200.0f }, SpeedRow { 50.0f, 70.7107f }, SpeedRow { 100.0f, 25.0f } })
    {
        setPlain (envelope.duckerSpeed, row.speed);
        vlx::Envelope::DspParameters<float, 2, 1> e;
        envelope.updateDspParameters (e, 48000.0f, {});
        EXPECT_NEAR (e.releaseMs, row.releaseMs, row.releaseMs * 1e-4f) << row.speed;
        EXPECT_EQ (e.detectorType, 10);
        EXPECT_EQ (e.attackMs, 25.0f);
        EXPECT_EQ (e.filterFrequency, 100.0f);
        EXPECT_EQ (e.exponent, 1.0f);
    }
}

//==============================================================================
TEST (DiffusionMapper, StagesDecayMixAndAlignment)
{
    ProcessorOwnedParameters owned;
    EchoTimeExchange exchange;
    DiffusionParameters<2, 1> mapper;
    mapper.delayType = owned.delayType;
    mapper.soundstageActive = owned.soundstageActive;
    mapper.exchange = &exchange;
    mapper.createParameters ("Decay");
    ParameterList list;
    mapper.addParameters (list);
    EXPECT_EQ (ids (list), (std::vector<juce::String> { "drenchel_mix", "drenchel_feedback" }));

    vlx::Drenchel::DspParameters<float, 2, 1, 6, 2> r;
    mapper.updateDspParameters (r, 48000.0f, {});

    const float lines[] = { 28.764f, 28.870f, 29.826f, 32.864f, 39.452f, 51.236f };
    const float preDelays[] = { 8.0f, 8.024f, 8.225f, 8.823f, 10.069f, 12.2265f };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (r.lineLeftMs[i], lines[i], 1e-3f) << "stage " << i;
        EXPECT_EQ (r.lineRightMs[i], r.lineLeftMs[i]);
        EXPECT_NEAR (r.stagePreDelayLeftMs[i], preDelays[i], 1e-3f) << "stage " << i;
        EXPECT_EQ (r.stagePreDelayRightMs[i], r.stagePreDelayLeftMs[i]);
    }

    // Default decay 85 %, then the ends of the range.
    struct DecayRow { float feedback, decay; };
    for (const auto& row : { DecayRow { 85.0f, 95.4565f }, DecayRow { 0.0f, 10.0f }, DecayRow { 100.0f, 99.0f } })
    {
        setPlain (mapper.drenchelFeedback, row.feedback);
        mapper.updateDspParameters (r, 48000.0f, {});
        EXPECT_NEAR (r.decay, row.decay, 1e-3f) << row.feedback;
    }

    setPlain (mapper.drenchelMix, 40.0f);
    mapper.updateDspParameters (r, 48000.0f, {});
    EXPECT_NEAR (r.mix, 40.0f, 1e-4f);
    EXPECT_EQ (r.scatter, 60.05f);
    EXPECT_EQ (r.size, 50.0f);
    EXPECT_EQ (r.modulation, 100.0f);
    EXPECT_EQ (r.wetLevel, 100.0f);
    EXPECT_EQ (r.decayCurve, 100.0f);
    EXPECT_EQ (r.highFreq, 20000.0f);
    EXPECT_EQ (r.preDelayMs, 0.0f);

    setOn (owned.soundstageActive, false);
    setIndex (owned.delayType, 3);
    mapper.updateDspParameters (r, 48000.0f, {});
    EXPECT_EQ (r.mix, 0.0f);
    EXPECT_EQ (r.scatter, 0.0f);

    // Alignment: the shortest echo reported since the last refresh, capped at 150 ms.
    exchange.reportFirstEcho ({ 80.0f, 120.0f }, 0.0f);
    exchange.reportRepeatEcho ({ 300.0f, 90.0f }, 2.0f);
    mapper.updateDspParameters (r, 48000.0f, {});
    EXPECT_EQ (r.alignDelayMs, 80.0f);
    EXPECT_EQ (exchange.firstLineMs[0], 0.0f);
    EXPECT_EQ (exchange.firstLineMs[1], 40.0f);
    EXPECT_EQ (exchange.repeatLineMs[0], 218.0f);
    EXPECT_EQ (exchange.repeatLineMs[1], 8.0f);

    mapper.updateDspParameters (r, 48000.0f, {});
    EXPECT_EQ (r.alignDelayMs, 150.0f);
}

TEST (FilterCharacterDynamicsMappers, RefreshAllocatesNothing)
{
    Filters f;
    ProcessorOwnedParameters& owned = f.owned;
    EchoTimeExchange exchange;

    TransientParameters<2, 1> transient;
    transient.dynamicsActive = owned.dynamicsActive;
    transient.createParameters ({});
    GritParameters<2, 1> grit;
    grit.characterActive = owned.characterActive;
    grit.createParameters ({});
    DuckerParameters<2, 1> ducker;
    ducker.dynamicsActive = owned.dynamicsActive;
    ducker.createParameters ({});
    DuckerEnvelopeParameters<2, 1> duckerEnvelope;
    duckerEnvelope.createParameters ({});
    DiffusionParameters<2, 1> diffusion;
    diffusion.delayType = owned.delayType;
    diffusion.soundstageActive = owned.soundstageActive;
    diffusion.exchange = &exchange;
    diffusion.createParameters ({});
    SlowDriveParameters<2, 1> slowDrive;
    slowDrive.characterActive = owned.characterActive;
    slowDrive.clipperType = owned.clipperType;
    CompressorParameters<2, 1> compressor;
    compressor.dynamicsActive = owned.dynamicsActive;
    compressor.compressorAmount = owned.compressorAmount;
    DiodeClipperParameters<2, 1> clipper;
    clipper.characterActive = owned.characterActive;
    clipper.characterDrive = owned.characterDrive;
    clipper.filterActive = owned.filterActive;
    clipper.highpassFreq = owned.highpassFreq;
    clipper.highpassMode = owned.highpassMode;
    clipper.lowpassFreq = owned.lowpassFreq;
    clipper.lowpassMode = owned.lowpassMode;
    clipper.clipperType = owned.clipperType;

    vlx::Transient::DspParameters<float, 2, 1> transientRecord;
    vlx::Asperity::DspParameters<float, 2, 1> gritRecord;
    vlx::Dynamics::DspParameters<float, 2, 1> dynamicsRecord;
    vlx::Envelope::DspParameters<float, 2, 1> envelopeRecord;
    vlx::Drenchel::DspParameters<float, 2, 1, 6, 2> diffusionRecord;
    vlx::SlowDrive::DspParameters<float, 2, 1> slowDriveRecord;
    vlx::DiodeClip::DspParameters<float, 2, 1> clipperRecord;

    int violations = -1;
    {
        NoAllocationScope scope;
        for (int cycle = 0; cycle < 10; ++cycle)
        {
            owned.highpassMode->setValue ((float) (cycle % 5) * 0.25f);
            transient.transientLength->setValue ((float) cycle * 0.1f);
            f.refresh (true);
            f.refresh (false);
            transient.updateDspParameters (transientRecord, 48000.0f, {});
            grit.updateDspParameters (gritRecord, 48000.0f, {});
            ducker.updateDspParameters (dynamicsRecord, 48000.0f, {});
            compressor.updateDspParameters (dynamicsRecord, 48000.0f, {});
            duckerEnvelope.updateDspParameters (envelopeRecord, 48000.0f, {});
            diffusion.updateDspParameters (diffusionRecord, 48000.0f, {});
            slowDrive.updateDspParameters (slowDriveRecord, 48000.0f, {});
            clipper.updateDspParameters (clipperRecord, 48000.0f, {});
        }
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}
