#include "ManagerTestSupport.h"

namespace
{
juce::String nameOf (const PresetPtr& preset)
{
    return preset != nullptr ? preset->getName() : juce::String ("(none)");
}
} // namespace

class PresetStepping : public ManagerFixture
{
protected:
    void SetUp() override
    {
        a = writePreset ("User/A.vlx", -1.0f);
        b = writePreset ("User/B.vlx", -2.0f);
        c = writePreset ("User/C.vlx", -3.0f);
        outside = writePreset ("Factory/Outside.vlx", -4.0f);
        range = { a, b, c };
        manager.setPresets ({ c, outside, b, a });    // lists.all: A B C Outside
    }

    PresetPtr a, b, c, outside;
    PresetVector range;
};

TEST_F (PresetStepping, StepsWithAndWithoutWrap)
{
    struct Case { const char* name; PresetPtr start; int direction; bool wrap; const char* expected; };
    const Case cases[] = {
        { "next",                    a,       +1, true,  "B" },
        { "previous",                b,       -1, false, "A" },
        { "next at end, wrap",       c,       +1, true,  "A" },
        { "next at end",             c,       +1, false, "C" },
        { "previous at start, wrap", a,       -1, true,  "C" },
        { "previous at start",       a,       -1, false, "A" },
        { "next, not in range",      outside, +1, false, "A" },
        { "previous, not in range",  outside, -1, false, "A" },
    };

    for (const auto& s : cases)
    {
        ASSERT_TRUE (manager.loadPreset (s.start, true, true).wasOk()) << s.name;
        const auto result = s.direction > 0 ? manager.selectNextPreset (range.begin(), range.end(), s.wrap)
                                            : manager.selectPreviousPreset (range.begin(), range.end(), s.wrap);
        EXPECT_TRUE (result.wasOk()) << s.name;
        EXPECT_EQ (nameOf (manager.getCurrentPreset()), s.expected) << s.name;
        EXPECT_NEAR (plain ("gain"), -1.0f - static_cast<float> (juce::String (s.expected)[0] - 'A'), 1.0e-3f) << s.name;
    }
}

TEST_F (PresetStepping, WithoutACurrentPresetStartsTheAllList)
{
    RecordingListener listener (manager);
    ASSERT_TRUE (manager.selectNextPreset (range.begin() + 1, range.end(), false).wasOk());
    EXPECT_EQ (manager.getCurrentPreset(), a);
    EXPECT_EQ (manager.getCurrentList(), &manager.getLists().all);
    EXPECT_TRUE (listener.events.contains ("list"));

    // An empty range does the same even with a current preset.
    manager.setCurrentList (nullptr);
    manager.loadPreset (c, true, true);
    manager.selectPreviousPreset (range.end(), range.end(), true);
    EXPECT_EQ (manager.getCurrentPreset(), a);
    EXPECT_EQ (manager.getCurrentList(), &manager.getLists().all);

    // With nothing to step to, nothing happens.
    manager.setPresets ({});
    manager.loadPreset (nullptr, false, true);
    listener.events.clear();
    EXPECT_TRUE (manager.selectNextPreset (range.end(), range.end(), true).wasOk());
    EXPECT_EQ (manager.getCurrentPreset(), nullptr);
    EXPECT_TRUE (listener.events.isEmpty()) << listener.joined();
}

TEST_F (PresetStepping, OnePresetListReloadsIt)
{
    const PresetVector single { b };
    manager.loadPreset (b, true, true);
    set ("gain", 6.0f);

    manager.selectNextPreset (single.begin(), single.end(), true);
    EXPECT_EQ (manager.getCurrentPreset(), b);
    EXPECT_NEAR (plain ("gain"), -2.0f, 1.0e-3f);
    EXPECT_FALSE (manager.isModified());
}

TEST_F (PresetStepping, PassesOverPresetsThatCannotBeLoaded)
{
    b->file.replaceWithText ("{ damaged");

    manager.loadPreset (a, true, true);
    EXPECT_TRUE (manager.selectNextPreset (range.begin(), range.end(), false).wasOk());
    EXPECT_EQ (manager.getCurrentPreset(), c);

    EXPECT_TRUE (manager.selectPreviousPreset (range.begin(), range.end(), false).wasOk());
    EXPECT_EQ (manager.getCurrentPreset(), a);

    // Nothing loadable in the step's direction: the sound and the current preset stay.
    c->file.deleteFile();
    set ("gain", 7.0f);
    const auto result = manager.selectNextPreset (range.begin(), range.end(), false);
    EXPECT_EQ (result.getErrorMessage(), "not a valid preset file");
    EXPECT_EQ (manager.getCurrentPreset(), a);
    EXPECT_NEAR (plain ("gain"), 7.0f, 1.0e-3f);

    // With wrap, stepping comes round past the broken ones and stops before the start.
    const auto wrapped = manager.selectNextPreset (range.begin(), range.end(), true);
    EXPECT_TRUE (wrapped.failed());
    EXPECT_EQ (manager.getCurrentPreset(), a);
}
