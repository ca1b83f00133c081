#include "PresetBrowserTestSupport.h"

#include "pages/presets/TagBag.h"

namespace
{
struct RecordingBagListener : TagBag::Listener
{
    void tagClicked (TagBag&, const juce::String& name) override { events.add ("clicked " + name); }
    void tagRemoved (TagBag&, const juce::String& name) override { events.add ("removed " + name); }
    void addTagRequested (TagBag&) override { events.add ("add"); }
    juce::StringArray events;
};

juce::StringArray chipNames (const TagBag& bag)
{
    juce::StringArray names;
    for (const auto& t : bag.getTags())
        names.add (t->name);
    return names;
}
} // namespace

// A 300-pixel bag with four 60-pixel chips and a fifth. The first row
// is stretched to 71.25 pixels a chip; the fifth is centred alone on the second row.
TEST (TagBagLayout, ReferenceRowsAtScalesOneAndTwo)
{
    struct Case
    {
        float scale;
        float width;
        std::vector<juce::Rectangle<int>> expected;
        int contentHeight;
    };

    const Case cases[] = {
        { 1.0f, 300.0f, { { 0, 0, 71, 18 }, { 76, 0, 72, 18 }, { 152, 0, 72, 18 }, { 229, 0, 71, 18 }, { 120, 23, 60, 18 } }, 46 },
        { 2.0f, 600.0f, { { 0, 0, 142, 36 }, { 152, 0, 143, 36 }, { 305, 0, 143, 36 }, { 458, 0, 142, 36 }, { 240, 46, 120, 36 } }, 92 },
    };

    for (const auto& c : cases)
    {
        const auto layout = TagBag::computeLayout ({ 60, 60, 60, 60, 60 }, c.width, c.scale);
        EXPECT_EQ (layout.bounds, c.expected) << "scale " << c.scale;
        EXPECT_EQ (layout.contentHeight, c.contentHeight) << "scale " << c.scale;
    }
}

TEST (TagBagLayout, WideChipsAreCappedAtHalfTheBag)
{
    // 300 wide: a 200-pixel chip starting a row gets 150 - 5 = 145; the next starts at 150,
    // not below the middle, so it is capped the same way, fits, and the row is centred
    // (2.5 and 152.5 round to even).
    const auto layout = TagBag::computeLayout ({ 200, 200 }, 300.0f, 1.0f);
    const std::vector<juce::Rectangle<int>> expected { { 2, 0, 146, 18 }, { 152, 0, 146, 18 } };
    EXPECT_EQ (layout.bounds, expected);
    EXPECT_EQ (TagBag::computeLayout ({}, 300.0f, 1.0f).contentHeight, 0);
}

class TagBagTest : public PresetBrowserFixture
{
};

TEST_F (TagBagTest, SortsByOrderThenNameWithTheAddChipLastAndDuplicatesIgnored)
{
    TagBag bag (processor->uiscale, true);
    bag.setSize (300, 100);
    bag.addTag ({ "Warm", TagBag::Tag::enabled, 2, -1 }, false);
    bag.addTag ({ "Bright", TagBag::Tag::enabled, 1, -1 }, false);
    bag.addTag ({ "Airy", TagBag::Tag::enabled, 1, -1 }, false);
    bag.addTag ({ "Airy", TagBag::Tag::selected, 9, 3 }, false);
    bag.sortAndLayout();
    EXPECT_EQ (chipNames (bag).joinIntoString (","), "Warm,Airy,Bright");
    EXPECT_EQ (bag.getTags()[1]->flags, TagBag::Tag::enabled);

    // The add chip follows the last chip in the layout.
    const auto* add = bag.getAddChip();
    ASSERT_NE (add, nullptr);
    for (const auto& t : bag.getTags())
        EXPECT_TRUE (add->getY() > t->getY() || (add->getY() == t->getY() && add->getX() > t->getX()));

    bag.clearTags();
    for (auto* name : { "b", "C", "a" })
        bag.addTag ({ name, TagBag::Tag::enabled, 0, -1 }, false);
    bag.sortAndLayout();
    EXPECT_EQ (chipNames (bag).joinIntoString (","), "C,a,b");      // code points: upper case first
}

TEST_F (TagBagTest, ClicksRemovalsAndTheAddChip)
{
    REQUIRE_DESKTOP();
    TagBag bag (processor->uiscale, true);
    RecordingBagListener listener;
    bag.addListener (&listener);
    bag.setSize (400, 100);
    bag.addTag ({ "Lead", TagBag::Tag::enabled, 0, 4 }, false);
    bag.addTag ({ "Off", 0, 0, -1 }, false);
    bag.addTag ({ "Mine", TagBag::Tag::enabled | TagBag::Tag::removable, 0, -1 }, false);
    bag.sortAndLayout();

    const auto chip = [&bag] (const juce::String& name) -> TagBag::TagComponent&
    {
        for (const auto& t : bag.getTags())
            if (t->name == name)
                return *t;
        throw std::runtime_error ("no chip");
    };

    Mouse::click (chip ("Lead"));
    Mouse::click (chip ("Off"));
    auto& mine = chip ("Mine");
    Mouse::click (mine, { 2, mine.getHeight() / 2 });                      // outside the X
    Mouse::click (mine, { mine.getWidth() - 3, mine.getHeight() / 2 });    // in the remove zone
    Mouse::drag (chip ("Lead"), { 2, 2 }, { 30, 2 });
    Mouse::click (*bag.getAddChip());

    EXPECT_EQ (listener.events.joinIntoString ("; "), "clicked Lead; clicked Mine; removed Mine; add");
    EXPECT_FALSE (chip ("Off").isEnabled());

    // Hovering the remove zone switches the chip to the remove colour.
    Mouse::move (mine, { mine.getWidth() - 3, 3 });
    EXPECT_TRUE (mine.hoverRemove);
    Mouse::move (mine, { 2, 3 });
    EXPECT_FALSE (mine.hoverRemove);
    bag.removeListener (&listener);
}

TEST_F (TagBagTest, ChipSizeAndTextFollowTheCount)
{
    TagBag bag (processor->uiscale, false);
    bag.addTag ({ "Pad", TagBag::Tag::enabled, 0, -1 }, true);
    bag.addTag ({ "Pad0", TagBag::Tag::enabled, 0, -1 }, true);
    bag.addTag ({ "Pad ", TagBag::Tag::enabled | TagBag::Tag::removable, 0, 0 }, true);

    const auto font = lookAndFeel.getAlertWindowFont().withHeight (14.0f);
    const auto width = [&font] (const juce::String& text) { return static_cast<int> (std::ceil (font.getStringWidthFloat (text))); };
    EXPECT_EQ (bag.getTags()[0]->getIdealSize(), juce::Point<int> (width ("Pad") + 10, 18));
    // Sorted "Pad", "Pad ", "Pad0": a count is measured right after the name, and a
    // removable chip is 13 wider.
    EXPECT_EQ (bag.getTags()[1]->getIdealSize(), juce::Point<int> (width ("Pad 0") + 10 + 13, 18));
    EXPECT_EQ (bag.getTags()[2]->getIdealSize(), juce::Point<int> (width ("Pad0") + 10, 18));
}
