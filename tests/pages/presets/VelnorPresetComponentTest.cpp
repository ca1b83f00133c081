#include "PresetBrowserTestSupport.h"

#include "pages/presets/VelnorPresetComponent.h"

namespace
{
struct RecordingRowListener : VelnorPresetComponent::Listener
{
    void presetClicked (VelnorPresetComponent&) override { events.add ("row"); }
    void favouriteClicked (VelnorPresetComponent&) override { events.add ("heart"); }
    juce::StringArray events;
};
} // namespace

class VelnorPresetComponentTest : public PresetBrowserFixture
{
protected:
    std::unique_ptr<VelnorPresetComponent> makeRow (const juce::String& category, const juce::String& author,
                                                    const juce::String& bank)
    {
        auto preset = makeRecord (root(), "Keys/Glass Pad.vlx", category, author);
        auto row = std::make_unique<VelnorPresetComponent> (preset, bank, processor->uiscale);
        row->addListener (&listener);
        return row;
    }

    RecordingRowListener listener;
};

// Widths 24, 200, 120, 120, 120: heart 0-20, name 26-222, category 226-342, author 346-462,
// bank 466-582, and twice that at scale 2.
TEST_F (VelnorPresetComponentTest, CellsFollowTheColumnWidthsAtScalesOneAndTwo)
{
    REQUIRE_DESKTOP();
    for (float s : { 1.0f, 2.0f })
    {
        setScale (s);
        auto row = makeRow ("Pad", "Ann", "Keys");
        const auto H = static_cast<int> (20 * s);
        row->setSize (static_cast<int> (600 * s), H);
        row->setColumnWidths ({ 24, 200, 120, 120, 120 });
        const auto k = static_cast<int> (s);
        EXPECT_EQ (row->favouriteButton.getBounds(), juce::Rectangle<int> (0, 0, 24 * k - 4, H));
        EXPECT_EQ (row->nameLabel.getBounds(), juce::Rectangle<int> (24 * k + 2, 0, 200 * k - 4, H));
        EXPECT_EQ (row->categoryLabel.getBounds(), juce::Rectangle<int> (224 * k + 2, 0, 120 * k - 4, H));
        EXPECT_EQ (row->authorLabel.getBounds(), juce::Rectangle<int> (344 * k + 2, 0, 120 * k - 4, H));
        EXPECT_EQ (row->bankLabel.getBounds(), juce::Rectangle<int> (464 * k + 2, 0, 120 * k - 4, H));
        render (*row);
    }

    auto narrow = makeRow ("Pad", "Ann", "Keys");
    narrow->setSize (100, 20);
    narrow->setColumnWidths ({ 2, 3, 0, 1, 0 });
    for (auto* c : narrow->getChildren())
        EXPECT_GE (c->getWidth(), 0);
}

TEST_F (VelnorPresetComponentTest, EmptyValuesShowPlaceholders)
{
    auto full = makeRow ("Pad", "Ann", "Keys");
    EXPECT_EQ (full->nameLabel.getText(), "Glass Pad");
    EXPECT_EQ (full->categoryLabel.getText(), "Pad");
    EXPECT_FALSE (full->categoryLabel.placeholder || full->authorLabel.placeholder || full->bankLabel.placeholder);

    auto empty = makeRow ({}, {}, {});
    EXPECT_EQ (empty->categoryLabel.getText(), "no category");
    EXPECT_EQ (empty->authorLabel.getText(), "unknown");
    EXPECT_EQ (empty->bankLabel.getText(), "no bank");
    EXPECT_TRUE (empty->categoryLabel.placeholder && empty->authorLabel.placeholder && empty->bankLabel.placeholder);
    EXPECT_FALSE (empty->nameLabel.placeholder);
}

TEST_F (VelnorPresetComponentTest, SelectionColoursAndAlphas)
{
    auto row = makeRow ("Pad", {}, "Keys");
    const auto text = lookAndFeel.findColour (VelnorColourIds::textColourId);
    const auto accent = lookAndFeel.findColour (VelnorColourIds::accentColourId);
    EXPECT_EQ (row->nameLabel.findColour (juce::Label::textColourId), text);
    EXPECT_NEAR (row->nameLabel.getAlpha(), 1.0f, 0.01f);
    EXPECT_NEAR (row->categoryLabel.getAlpha(), 0.75f, 0.01f);

    row->setSelected (true);
    for (auto* label : { &row->nameLabel, &row->categoryLabel, &row->authorLabel, &row->bankLabel })
    {
        EXPECT_EQ (label->findColour (juce::Label::textColourId), accent);
        EXPECT_NEAR (label->getAlpha(), 1.0f, 0.01f);
    }

    row->setSelected (false);
    EXPECT_NEAR (row->authorLabel.getAlpha(), 0.75f, 0.01f);
    EXPECT_EQ (row->authorLabel.findColour (juce::Label::textColourId), text);
}

TEST_F (VelnorPresetComponentTest, RowClickHeartClickAndDrag)
{
    REQUIRE_DESKTOP();
    auto row = makeRow ("Pad", "Ann", "Keys");
    row->setSize (600, 20);
    row->setColumnWidths ({ 24, 200, 120, 120, 120 });

    Mouse::click (*row, { 100, 10 });
    Mouse::drag (*row, { 100, 10 }, { 160, 12 });
    Mouse::click (row->favouriteButton);
    row->mouseUp (Mouse::event (*row, { 300, 10 }, { 300, 10 }, false, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (listener.events.joinIntoString (","), "row,heart,row");

    // The labels let clicks through to the row and take no keys.
    bool self = true, children = true;
    row->nameLabel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    EXPECT_FALSE (row->favouriteButton.getWantsKeyboardFocus());
}
