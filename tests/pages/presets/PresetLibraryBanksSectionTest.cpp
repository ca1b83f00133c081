#include "PresetBrowserTestSupport.h"

#include "pages/presets/PresetLibraryBanksSection.h"
#include "pages/presets/PresetLibraryPage.h"
#include "ui/ManagedTimerSource.h"

using BanksSection = PresetLibraryPage::BanksSection;

// Six banks in an 800 x 400 pane at scale 1, and the same pane doubled.
TEST (PresetBanksLayout, ReferenceGridAtScalesOneAndTwo)
{
    struct Case
    {
        int width, height;
        float scale;
        juce::Rectangle<int> allBanks;
        std::vector<juce::Rectangle<int>> banks;
        juce::Point<int> content;
        juce::Rectangle<int> viewport;
    };

    const Case cases[] = {
        { 800, 400, 1.0f, { 317, 0, 134, 150 },
          { { 60, 172, 134, 150 }, { 231, 172, 134, 150 }, { 402, 172, 134, 150 }, { 573, 172, 134, 150 },
            { 60, 344, 134, 150 }, { 231, 344, 134, 150 } },
          { 768, 494 }, { 16, 16, 768, 368 } },
        { 1600, 800, 2.0f, { 634, 0, 268, 300 },
          { { 119, 345, 268, 300 }, { 462, 345, 268, 300 }, { 805, 345, 268, 300 }, { 1148, 345, 268, 300 },
            { 119, 690, 268, 300 }, { 462, 690, 268, 300 } },
          { 1536, 990 }, { 32, 32, 1536, 736 } },
    };

    for (const auto& c : cases)
    {
        const auto layout = BanksSection::computeLayout (c.width, c.height, c.scale, 6);
        EXPECT_EQ (layout.allBanks, c.allBanks) << "scale " << c.scale;
        EXPECT_EQ (layout.banks, c.banks) << "scale " << c.scale;
        EXPECT_EQ (layout.contentSize, c.content) << "scale " << c.scale;
        EXPECT_EQ (layout.viewport, c.viewport) << "scale " << c.scale;
    }

    // Scale 1: T = 150, t = 134, g = 37, v = 22, four columns.
    const auto one = BanksSection::computeLayout (800, 400, 1.0f, 6);
    EXPECT_EQ (std::vector<int> ({ one.tileHeight, one.tileWidth, one.columnGap, one.rowGap, one.columns }),
               std::vector<int> ({ 150, 134, 37, 22, 4 }));

    // Few tiles: the viewport shrinks to the content and is centred vertically.
    const auto few = BanksSection::computeLayout (800, 1000, 1.0f, 0);
    EXPECT_EQ (few.contentSize.y, 150 * 2 + 22);
    EXPECT_EQ (few.viewport, juce::Rectangle<int> (16, 16 + (968 - 322) / 2, 768, 322));
}

// The unit is chosen after rounding: a count that rounds up to 1000 of one unit is shown in
// the next one.
TEST (PresetBanksLayout, CountBadgeText)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "0" }, { 999, "999" }, { 1000, "1.0K" }, { 1250, "1.2K" }, { 1350, "1.4K" }, { 12345, "12.3K" },
        { 999949, "999.9K" }, { 999950, "1.0M" }, { 999999, "1.0M" }, { 1000000, "1.0M" }, { 2500000, "2.5M" },
        { 999900000, "999.9M" }, { 999950000, "A LOT" }, { 999999999, "A LOT" }, { 1000000000, "A LOT" },
    };

    for (const auto& [count, text] : cases)
        EXPECT_EQ (BanksSection::formatCount (count), juce::String (text)) << count;
}

class PresetLibraryBanksSectionTest : public PresetBrowserFixture
{
protected:
    juce::String prefix()
    {
        return manager.getFilter().prefix;
    }

    // A pane of its own on a library page (without preview or ACTIVE toggle), through which
    // it reaches the preset manager.
    std::unique_ptr<BanksSection> makePane()
    {
        page = std::make_unique<PresetLibraryPage> (*processor, nullptr, nullptr, processor->uiscale, timers);
        return std::make_unique<BanksSection> (page.get(), processor->uiscale);
    }

    ManagedTimerSource timers;
    std::unique_ptr<PresetLibraryPage> page;
};

TEST_F (PresetLibraryBanksSectionTest, TilesFollowTheManagerAndAClickSelectsABank)
{
    REQUIRE_DESKTOP();
    populate();
    const auto pane = makePane();
    pane->setSize (800, 400);

    const auto& tiles = pane->getTiles();
    ASSERT_EQ (tiles.size(), 5u);
    EXPECT_EQ (tiles[0]->label.getText(), "All Banks");
    EXPECT_TRUE (tiles[0]->selected);
    EXPECT_EQ (tiles[0]->count, 36);
    juce::StringArray names;
    for (size_t i = 1; i < tiles.size(); ++i)
    {
        names.add (tiles[i]->label.getText());
        EXPECT_EQ (tiles[i]->count, 9);
        EXPECT_FALSE (tiles[i]->selected);
    }
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Experimental Sounds,Factory,Keys,User");

    // A click on the Keys tile narrows the filter; the rebuilt pane selects it.
    auto* keys = std::find_if (tiles.begin(), tiles.end(), [] (const auto& t) { return t->label.getText() == "Keys"; })->get();
    RecordingListener events (manager);
    Mouse::click (*keys);
    EXPECT_EQ (prefix(), "Keys");
    EXPECT_TRUE (events.events.contains ("filtered"));
    pane->rebuild();
    for (const auto& t : pane->getTiles())
        EXPECT_EQ (t->selected, t->label.getText() == "Keys") << t->label.getText();

    // Clicking the selected bank again re-applies nothing; a drag still counts as a click.
    events.events.clear();
    auto* again = std::find_if (pane->getTiles().begin(), pane->getTiles().end(),
                                [] (const auto& t) { return t->label.getText() == "Keys"; })->get();
    Mouse::drag (*again, { 5, 5 }, { 60, 40 });
    EXPECT_TRUE (events.events.isEmpty()) << events.joined();

    Mouse::click (*pane->getTiles().front());
    EXPECT_EQ (prefix(), "");
}

TEST_F (PresetLibraryBanksSectionTest, IconsByExactNameAndArtworkDrawnFromAScaledCopy)
{
    REQUIRE_DESKTOP();
    const auto pane = makePane();

    juce::Image artwork (juce::Image::RGB, 2000, 1000, true);
    const auto tile = [&pane] (const juce::String& name, juce::Image image)
    {
        auto bank = std::make_shared<VelnorPresetManager::Bank>();
        bank->name = name;
        bank->artwork = image;
        return std::make_unique<BanksSection::BankComponent> (pane.get(), bank, false, 3, nullptr);
    };

    using Rounded = BanksSection::BankComponent::RoundedImageComponent;
    EXPECT_NE (dynamic_cast<juce::Drawable*> (tile ("Factory", {})->image.get()), nullptr);
    EXPECT_NE (dynamic_cast<juce::Drawable*> (tile ("User", {})->image.get()), nullptr);
    EXPECT_NE (dynamic_cast<juce::Drawable*> (tile ("factory", {})->image.get()), nullptr);
    EXPECT_NE (dynamic_cast<Rounded*> (tile ("factory", artwork)->image.get()), nullptr);

    // The artwork is resampled once per size, to the size it is shown at.
    auto withArt = tile ("Art", artwork);
    withArt->setSize (134, 150);
    auto* rounded = dynamic_cast<Rounded*> (withArt->image.get());
    ASSERT_NE (rounded, nullptr);
    EXPECT_EQ (rounded->getScaledImage().getBounds(), juce::Rectangle<int> (0, 0, 134, 67));
    const auto pixels = rounded->getScaledImage().getPixelData();
    render (*withArt);
    render (*withArt);
    EXPECT_EQ (rounded->getScaledImage().getPixelData(), pixels);
}

TEST_F (PresetLibraryBanksSectionTest, LabelStripDoublesWithTheScaleButTheFontStays)
{
    REQUIRE_DESKTOP();
    populate();
    setScale (2.0f);
    const auto pane = makePane();
    pane->setSize (1600, 800);
    auto& tile = *pane->getTiles().front();
    EXPECT_EQ (tile.getBounds(), juce::Rectangle<int> (634, 0, 268, 300));
    EXPECT_EQ (tile.label.getBounds(), juce::Rectangle<int> (0, 268, 268, 32));
    EXPECT_EQ (tile.label.getFont().getHeight(), 15.0f);
    EXPECT_EQ (tile.getBadgeText(), "36");
}
