#include "OrbiskTestSupport.h"

#include "processor/OrbiskParameterTable.h"

// The table is the one place that decides the host order: its parameter rows are exactly
// the product's parameters after the base's six, in order, and the rows the processor
// makes carry the values the host sees.
TEST_F (OrbiskProcessorFixture, TableRowsAreTheProductParametersInHostOrder)
{
    auto& p = make();
    const auto& parameters = p.getParameters();
    constexpr int globalCount = 6;

    int index = globalCount;
    for (const auto* row = OrbiskParameterTable::begin(); row != OrbiskParameterTable::end(); ++row)
    {
        SCOPED_TRACE (row->id);
        EXPECT_EQ (OrbiskParameterTable::find (row->id), row);

        if (row->kind == OrbiskParameterKind::legacyKey)
        {
            for (auto* parameter : parameters)
                EXPECT_NE (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID(), juce::String (row->id));
            continue;
        }

        ASSERT_LT (index, parameters.size());
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*parameters[index++]);
        EXPECT_EQ (parameter.getParameterID(), juce::String (row->id));

        if (row->kind == OrbiskParameterKind::mapped)
            continue;

        EXPECT_EQ (parameter.getName (100), juce::String (row->name));
        if (row->kind == OrbiskParameterKind::number || row->kind == OrbiskParameterKind::orderedNumber)
        {
            EXPECT_EQ (parameter.getNormalisableRange().start, row->minimum);
            EXPECT_EQ (parameter.getNormalisableRange().end, row->maximum);
            EXPECT_EQ (parameter.getNormalisableRange().skew, row->skew);
            EXPECT_EQ (parameter.getLabel(), juce::String (row->unit));
        }
        if (row->kind == OrbiskParameterKind::choice)
        {
            EXPECT_EQ (parameter.getNumSteps(), row->choices().size());
        }
    }
    EXPECT_EQ (index, parameters.size());
}

// Keys of older or foreign states that name no parameter fall in the group of the first id
// they contain, the groups tried in the order always, mix, echo, tone; exact-only ids
// ("buss", "clear", "dry_fx" and the legacy filter keys) match nothing but themselves.
TEST (OrbiskParameterTable, LockGroupsOfKnownAndUnknownKeys)
{
    const std::pair<const char*, OrbiskLockGroup> cases[] = {
        { "mix_lock", OrbiskLockGroup::always },         { "buss", OrbiskLockGroup::always },
        { "clear", OrbiskLockGroup::always },            { "filter_center_freq", OrbiskLockGroup::tone },
        { "filter_width", OrbiskLockGroup::tone },       { "dry_fx", OrbiskLockGroup::mix },
        { "delay_mod_amount", OrbiskLockGroup::tone },   { "first_echo_time_left", OrbiskLockGroup::echo },
        { "Noisetype", OrbiskLockGroup::tone },          { "active", OrbiskLockGroup::none },

        { "old_tone_lock_wet", OrbiskLockGroup::always }, { "spread_wet", OrbiskLockGroup::mix },
        { "tempo_sync_2", OrbiskLockGroup::echo },        { "x_mod_rate", OrbiskLockGroup::tone },
        { "buss2", OrbiskLockGroup::none },               { "clear_all", OrbiskLockGroup::none },
        { "filter_width_old", OrbiskLockGroup::mix },     { "filter_center_freq2", OrbiskLockGroup::none },
        { "noiseamount", OrbiskLockGroup::none },         { "", OrbiskLockGroup::none },
    };

    for (const auto& [key, group] : cases)
        EXPECT_EQ (OrbiskParameterTable::lockGroupOf (key), group) << key;
}
