#include "OrbiskTestSupport.h"

#include "state/JsonHelpers.h"

#include <map>

namespace
{
using OrbiskStateMigrationTest = OrbiskProcessorFixture;

enum class Group { always, mix, echo, tone };

// Which lock protects each id; every parameter of the plug-in must have a row.
const std::map<juce::String, Group> lockGroups {
    { "active", Group::always }, { "useOGL", Group::always }, { "showmeters", Group::always },
    { "meterbrightness", Group::always }, { "colorscheme", Group::always }, { "uiscale", Group::always },
    { "meters", Group::always }, { "mix_lock", Group::always }, { "echo_lock", Group::always },
    { "tone_lock", Group::always }, { "buss", Group::always }, { "clear", Group::always },

    { "inputlevel", Group::mix }, { "outputlevel", Group::mix }, { "dry", Group::mix }, { "dry_fx", Group::mix },
    { "wet", Group::mix }, { "width", Group::mix },

    { "spread", Group::echo }, { "delay_mode", Group::echo }, { "tempo_sync", Group::echo },
    { "manual_tempo", Group::echo }, { "delay_snap", Group::echo }, { "delay_num_steps", Group::echo },
    { "channel_link", Group::echo }, { "echo_link", Group::echo },
    { "first_echo_beats_left", Group::echo }, { "first_echo_beats_right", Group::echo },
    { "first_echo_time_left", Group::echo }, { "first_echo_time_right", Group::echo },
    { "repeat_echo_beats_left", Group::echo }, { "repeat_echo_beats_right", Group::echo },
    { "repeat_echo_time_left", Group::echo }, { "repeat_echo_time_right", Group::echo },
    { "feedback_left", Group::echo }, { "feedback_right", Group::echo },

    { "filter_center_freq", Group::tone }, { "filter_width", Group::tone },
    { "mod_amount", Group::tone }, { "delay_mod_amount", Group::tone }, { "mod_rate", Group::tone },
    { "grain_spray", Group::tone }, { "grain_size", Group::tone }, { "character_drive", Group::tone },
    { "clipper_type", Group::tone }, { "compressor_amount", Group::tone }, { "delay_type", Group::tone },
    { "feedback_link", Group::tone }, { "filter_section_active", Group::tone },
    { "dynamics_section_active", Group::tone }, { "character_section_active", Group::tone },
    { "soundstage_section_active", Group::tone }, { "highpass_filter_active", Group::tone },
    { "highpass_filter_freq", Group::tone }, { "highpass_filter_shape", Group::tone },
    { "lowpass_filter_active", Group::tone }, { "lowpass_filter_freq", Group::tone },
    { "lowpass_filter_shape", Group::tone }, { "crossmix_angle", Group::tone }, { "ping_pong_pan", Group::tone },
    { "ducker_speed", Group::tone }, { "ducker_amount", Group::tone }, { "ducker_gate", Group::tone },
    { "transientamount", Group::tone }, { "transientlength", Group::tone }, { "Noiseamount", Group::tone },
    { "Noisetype", Group::tone }, { "drenchel_mix", Group::tone }, { "drenchel_feedback", Group::tone },
};

// The processor's own state with some values replaced (or removed, with a void value).
juce::var stateWith (OrbiskProcessor& p, const std::map<juce::String, juce::var>& changes)
{
    auto state = cloneJsonObject (p.getProcessorState());
    for (const auto& [key, value] : changes)
    {
        if (value.isVoid())
            state.getDynamicObject()->removeProperty (key);
        else
            setJsonProperty (state, key, value);
    }
    return state;
}

const juce::var removed;
} // namespace

TEST_F (OrbiskStateMigrationTest, EveryParameterBelongsToTheLockGroupOfItsName)
{
    auto& p = make();

    for (auto* parameter : p.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
        EXPECT_EQ (lockGroups.count (id), 1u) << id << " is covered by no lock";
    }

    struct Locks { const char* name; bool mix, echo, tone; };
    const Locks configurations[] {
        { "no lock", false, false, false },
        { "mix lock", true, false, false },
        { "echo lock", false, true, false },
        { "tone lock", false, false, true },
        { "all locks", true, true, true },
    };

    for (const auto& locks : configurations)
    {
        p.mixLock->setValue (locks.mix ? 1.0f : 0.0f);
        p.echoLock->setValue (locks.echo ? 1.0f : 0.0f);
        p.toneLock->setValue (locks.tone ? 1.0f : 0.0f);

        for (const auto& [id, group] : lockGroups)
        {
            const bool expected = group == Group::always || (group == Group::mix && locks.mix)
                               || (group == Group::echo && locks.echo) || (group == Group::tone && locks.tone);
            EXPECT_EQ (p.isParameterLocked (id), expected) << locks.name << ", " << id;
        }

        // Names are matched inside ids: anything with "dry" or "lock" in it follows the rule.
        EXPECT_EQ (p.isParameterLocked ("dry_something"), locks.mix) << locks.name;
        EXPECT_TRUE (p.isParameterLocked ("x_tone_lock")) << locks.name;
        EXPECT_FALSE (p.isParameterLocked ("unknown")) << locks.name;
    }
}

TEST_F (OrbiskStateMigrationTest, LockedGroupsKeepTheirValuesWhenAPresetRespectsLocks)
{
    struct Row { const char* name; const char* lockId; std::vector<const char*> kept; std::vector<const char*> changed; };
    const Row rows[] {
        { "mix lock", "mix_lock", { "inputlevel", "outputlevel", "dry", "dry_fx", "wet", "width" }, { "feedback_left", "drenchel_mix" } },
        { "echo lock", "echo_lock", { "feedback_left", "first_echo_time_left", "spread", "manual_tempo" }, { "dry", "drenchel_mix" } },
        { "tone lock", "tone_lock", { "drenchel_mix", "highpass_filter_freq", "Noiseamount", "delay_type" }, { "wet", "feedback_left" } },
    };

    // A value inside every parameter's range that differs from its default.
    const std::map<juce::String, float> presetValues {
        { "inputlevel", 3.0f }, { "outputlevel", -3.0f }, { "dry", -12.0f }, { "dry_fx", 40.0f }, { "wet", -6.0f },
        { "width", 50.0f }, { "feedback_left", 60.0f }, { "first_echo_time_left", 400.0f }, { "spread", 20.0f },
        { "manual_tempo", 90.0f }, { "drenchel_mix", 30.0f }, { "highpass_filter_freq", 200.0f },
        { "Noiseamount", 25.0f }, { "delay_type", 2.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& p = make();
        setPlain (p, row.lockId, 1.0f);

        std::map<juce::String, juce::var> changes;
        for (const auto& [id, value] : presetValues)
            changes[id] = value;
        // The preset also tries to switch every lock and the always-locked switches.
        for (const auto* id : { "mix_lock", "echo_lock", "tone_lock", "buss", "clear", "active", "uiscale" })
            changes[id] = juce::String (id) == "uiscale" ? 2.0f : (juce::String (id) == row.lockId || juce::String (id) == "active" ? 0.0f : 1.0f);

        p.setProcessorState (stateWith (p, changes), true, false);

        for (const auto* id : row.kept)
        {
            auto& parameter = parameterById (p, id);
            EXPECT_FLOAT_EQ (plainValueOf (p, id), parameter.convertFrom0to1 (parameter.getDefaultValue())) << id;
        }
        for (const auto* id : row.changed)
            EXPECT_NEAR (plainValueOf (p, id), presetValues.at (id), 0.01f) << id;

        EXPECT_FLOAT_EQ (plainValueOf (p, row.lockId), 1.0f);
        for (const auto* id : { "mix_lock", "echo_lock", "tone_lock", "buss", "clear" })
        {
            if (juce::String (id) != row.lockId)
            {
                EXPECT_FLOAT_EQ (plainValueOf (p, id), 0.0f) << id;
            }
        }
        EXPECT_FLOAT_EQ (plainValueOf (p, "active"), 1.0f);
        EXPECT_FLOAT_EQ (plainValueOf (p, "uiscale"), 1.0f);

        // Without respecting locks (a host restore) the same state goes in whole; "buss"
        // stays off here, as it would force the dry levels down.
        changes["buss"] = 0.0f;
        p.setProcessorState (stateWith (p, changes), false, false);
        for (const auto* id : row.kept)
            EXPECT_NEAR (plainValueOf (p, id), presetValues.at (id), 0.01f) << "host restore, " << id;
        EXPECT_FLOAT_EQ (plainValueOf (p, "clear"), 1.0f);
        EXPECT_FLOAT_EQ (plainValueOf (p, "uiscale"), 2.0f);
    }
}

TEST_F (OrbiskStateMigrationTest, OlderVersionsAreMigratedByTheVersionThatWroteThem)
{
    struct Row
    {
        const char* name;
        juce::var version; // void: the state carries no version
        std::map<juce::String, juce::var> stored;
        std::map<juce::String, float> expected;
    };

    const Row rows[] {
        { "crossmix below 50 doubles", "0.4.0", { { "crossmix_angle", 30.0f } }, { { "crossmix_angle", 60.0f } } },
        { "crossmix above 50 folds back", "0.4.0", { { "crossmix_angle", 80.0f } }, { { "crossmix_angle", 40.0f } } },
        { "crossmix from 0.4.1 stays", "0.4.1", { { "crossmix_angle", 30.0f } }, { { "crossmix_angle", 30.0f } } },
        { "numeric fields, not text order", "0.10.0", { { "crossmix_angle", 30.0f } }, { { "crossmix_angle", 30.0f } } },
        { "a version without digits is the oldest", "beta", { { "crossmix_angle", 30.0f } }, { { "crossmix_angle", 60.0f } } },
        { "no version, no migration", removed, { { "crossmix_angle", 30.0f }, { "highpass_filter_active", 1.0f } },
          { { "crossmix_angle", 30.0f }, { "highpass_filter_active", 1.0f } } },

        { "0.4.9 filter on becomes combo", "0.4.9",
          { { "highpass_filter_active", 1.0f }, { "highpass_filter_shape", 20.0f }, { "lowpass_filter_active", 1.0f }, { "lowpass_filter_shape", -30.0f } },
          { { "highpass_filter_active", 3.0f }, { "highpass_filter_shape", 20.0f }, { "lowpass_filter_active", 3.0f }, { "lowpass_filter_shape", -30.0f } } },
        { "0.4.9 filter off opens fully", "0.4.9",
          { { "highpass_filter_active", 0.0f }, { "highpass_filter_shape", 20.0f }, { "lowpass_filter_active", 0.0f }, { "lowpass_filter_shape", 20.0f } },
          { { "highpass_filter_active", 0.0f }, { "highpass_filter_shape", -100.0f }, { "lowpass_filter_active", 0.0f }, { "lowpass_filter_shape", -100.0f } } },
        { "0.4.9 without modes leaves shapes", "0.4.9",
          { { "highpass_filter_active", removed }, { "highpass_filter_shape", 20.0f } },
          { { "highpass_filter_active", 0.0f }, { "highpass_filter_shape", 20.0f } } },

        { "0.5.1 reso becomes combo", "0.5.1", { { "lowpass_filter_active", 1.0f }, { "highpass_filter_active", 1.0f } },
          { { "lowpass_filter_active", 3.0f }, { "highpass_filter_active", 3.0f } } },
        { "0.5.1 notch stays", "0.5.1", { { "lowpass_filter_active", 2.0f } }, { { "lowpass_filter_active", 2.0f } } },
        { "0.5.2 reso stays", "0.5.2", { { "lowpass_filter_active", 1.0f } }, { { "lowpass_filter_active", 1.0f } } },
        { "0.5 is 0.5.0", "0.5", { { "lowpass_filter_active", 1.0f } }, { { "lowpass_filter_active", 3.0f } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& p = make();

        auto changes = row.stored;
        changes["plugin_version"] = row.version;
        p.setProcessorState (stateWith (p, changes), false, false);

        for (const auto& [id, value] : row.expected)
            EXPECT_FLOAT_EQ (plainValueOf (p, id), value) << id;
    }
}

TEST_F (OrbiskStateMigrationTest, BussForcesBothDryLevelsDown)
{
    struct Row { const char* name; float buss; float dry; float dryFx; };
    const Row rows[] {
        { "buss on", 1.0f, -100.0f, 0.0f },
        { "buss off", 0.0f, -12.0f, 50.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& p = make();
        setPlain (p, "mix_lock", 0.0f);
        p.setProcessorState (stateWith (p, { { "buss", row.buss }, { "dry", -12.0f }, { "dry_fx", 50.0f } }), false, false);

        EXPECT_FLOAT_EQ (plainValueOf (p, "buss"), row.buss);
        EXPECT_FLOAT_EQ (plainValueOf (p, "dry"), row.dry);
        EXPECT_FLOAT_EQ (plainValueOf (p, "dry_fx"), row.dryFx);
    }
}

TEST_F (OrbiskStateMigrationTest, LegacyFilterCentreAndWidthBecomeTheCornerFrequencies)
{
    struct Row
    {
        const char* name;
        std::map<juce::String, juce::var> stored;
        float highpass, lowpass;
    };

    const Row rows[] {
        { "full width spans the range", { { "filter_center_freq", 632.456f }, { "filter_width", 100.0f } }, 20.0f, 20000.0f },
        { "no width closes on the centre", { { "filter_center_freq", 632.456f }, { "filter_width", 0.0f } }, 632.456f, 632.456f },
        { "half width", { { "filter_center_freq", 1000.0f }, { "filter_width", 50.0f } },
          1000.0f * std::exp2 (-0.25f * std::log2 (1000.0f)), 1000.0f * std::exp2 (0.25f * std::log2 (1000.0f)) },
        { "clamped at the ends", { { "filter_center_freq", 10000.0f }, { "filter_width", 100.0f } }, 316.228f, 20000.0f },
        { "centre alone", { { "filter_center_freq", 632.456f } }, 100.0f, 5000.0f },
        { "width alone", { { "filter_width", 100.0f } }, 100.0f, 5000.0f },
        { "tone lock switched on by the state", { { "filter_center_freq", 632.456f }, { "filter_width", 0.0f }, { "tone_lock", 1.0f } },
          100.0f, 5000.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& p = make();

        auto changes = row.stored;
        changes["highpass_filter_freq"] = 100.0f;
        changes["lowpass_filter_freq"] = 5000.0f;
        p.setProcessorState (stateWith (p, changes), false, false);

        EXPECT_NEAR (plainValueOf (p, "highpass_filter_freq"), row.highpass, row.highpass * 1.0e-3f);
        EXPECT_NEAR (plainValueOf (p, "lowpass_filter_freq"), row.lowpass, row.lowpass * 1.0e-3f);
    }

    // A centre from one restore is never paired with a width from the next.
    auto& p = make();
    p.setProcessorState (stateWith (p, { { "filter_center_freq", 632.456f }, { "filter_width", 0.0f } }), false, false);
    p.setProcessorState (stateWith (p, { { "filter_width", 100.0f }, { "highpass_filter_freq", 100.0f },
                                         { "lowpass_filter_freq", 5000.0f } }), false, false);
    EXPECT_NEAR (plainValueOf (p, "highpass_filter_freq"), 100.0f, 0.1f);
    EXPECT_NEAR (plainValueOf (p, "lowpass_filter_freq"), 5000.0f, 5.0f);

    // A preset that respects an active tone lock leaves the corners alone too.
    setPlain (p, "tone_lock", 1.0f);
    p.setProcessorState (stateWith (p, { { "filter_center_freq", 632.456f }, { "filter_width", 0.0f } }), true, false);
    EXPECT_NEAR (plainValueOf (p, "highpass_filter_freq"), 100.0f, 0.1f);
}

TEST_F (OrbiskStateMigrationTest, RestoredBehaviourIsComparedWithTheOneBeforeTheRestore)
{
    auto& p = make();
    setPlain (p, "delay_type", 1.0f);
    prepare (p, 48000.0, 256);
    ASSERT_EQ (p.lastDelayType.load(), 1);

    p.setProcessorState (stateWith (p, { { "delay_type", 2.0f } }), false, false);

    EXPECT_EQ (p.delayType->getIndex(), 2);
    EXPECT_EQ (p.currentDelayType.load(), 1);
    EXPECT_EQ (p.lastDelayType.load(), 1);
}

TEST_F (OrbiskStateMigrationTest, LegacyMetersKeySwitchesOpenGLUnlessLocksAreRespected)
{
    struct Row { const char* name; float meters; bool respectLocks; float useOGL; };
    const Row rows[] {
        { "above half", 0.7f, false, 1.0f },
        { "below half", 0.3f, false, 0.0f },
        { "locked", 0.7f, true, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& p = make();
        juce::var state (new juce::DynamicObject());
        setJsonProperty (state, "meters", row.meters);
        p.setProcessorState (state, row.respectLocks, true);
        EXPECT_FLOAT_EQ (plainValueOf (p, "useOGL"), row.useOGL);
    }
}
