#include "PresetBrowserTestSupport.h"

#include "pages/presets/DelayedLambdaCaller.h"
#include "pages/presets/PresetSearchBar.h"

#include <functional>

namespace
{
struct RecordingSearchListener : PresetSearchBar::Listener
{
    void banksRequested (PresetSearchBar&) override { events.add ("banks"); }
    void searchTextChanged (PresetSearchBar& bar) override
    {
        events.add ("text " + bar.searchEditor.getText());
        times.push_back (juce::Time::getMillisecondCounterHiRes());
        if (onText)
            onText (bar);
    }
    void filtersRequested (PresetSearchBar&) override { events.add ("filters"); }
    void filtersCleared (PresetSearchBar&) override { events.add ("cleared"); }

    juce::StringArray events;
    std::vector<double> times;
    std::function<void (PresetSearchBar&)> onText;
};

void type (juce::TextEditor& editor, juce::juce_wchar character)
{
    editor.keyPressed (juce::KeyPress (static_cast<int> (character), juce::ModifierKeys(), character));
}
} // namespace

class PresetSearchBarTest : public PresetBrowserFixture
{
protected:
    PresetSearchBarTest() { bar.addListener (&listener); }
    ~PresetSearchBarTest() override { bar.removeListener (&listener); }

    void setFilters (const juce::String& bank, const juce::String& category, const juce::String& author,
                     const juce::StringArray& tags)
    {
        bar.bankName = bank;
        bar.category = category;
        bar.author = author;
        bar.tags = tags;
        bar.updateFilters();
    }

    PresetSearchBar bar { processor->uiscale };
    RecordingSearchListener listener;
};

TEST_F (PresetSearchBarTest, FiveKeystrokesGiveOneNotification250MsAfterTheLast)
{
    REQUIRE_DESKTOP();
    bar.setSize (600, 24);

    // One edit first, so that the framework's first-use work (fonts, caches) is not timed.
    type (bar.searchEditor, 'x');
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! listener.events.isEmpty(); }, 3000));
    bar.searchEditor.clear();
    pump (400);
    listener.events.clear();
    listener.times.clear();

    double lastKey = 0.0;
    for (auto c : juce::String ("delay"))
    {
        type (bar.searchEditor, c);
        lastKey = juce::Time::getMillisecondCounterHiRes();
        pump (100);
    }
    EXPECT_TRUE (listener.events.isEmpty()) << listener.events.joinIntoString (",");
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! listener.events.isEmpty(); }, 2000));
    pump (400);
    EXPECT_EQ (listener.events.joinIntoString (","), "text delay");
    ASSERT_EQ (listener.times.size(), 1u);
    EXPECT_GE (listener.times[0] - lastKey, 240.0);
    EXPECT_FALSE (bar.isDebouncePending());
}

// A listener that edits the text again from inside the notification must not make the bar
// delete the caller that is running: the next edit gets a fresh one.
TEST_F (PresetSearchBarTest, ListenerThatChangesTheTextAgainGetsASecondNotification)
{
    REQUIRE_DESKTOP();
    int rounds = 0;
    listener.onText = [&rounds] (PresetSearchBar& b)
    {
        if (++rounds == 1)
        {
            b.searchEditor.setText ("again", false);
            b.textEditorTextChanged (b.searchEditor);
        }
    };

    type (bar.searchEditor, 'x');
    EXPECT_TRUE (pumpMessagesUntil ([&rounds] { return rounds >= 2; }, 3000));
    pump (300);
    EXPECT_EQ (listener.events.joinIntoString (","), "text x,text again");
    EXPECT_FALSE (bar.isDebouncePending());
}

TEST_F (PresetSearchBarTest, DestroyingTheBarCancelsAPendingNotification)
{
    REQUIRE_DESKTOP();
    int calls = 0;
    {
        PresetSearchBar temporary (processor->uiscale);
        RecordingSearchListener counting;
        counting.onText = [&calls] (PresetSearchBar&) { ++calls; };
        temporary.addListener (&counting);
        temporary.textEditorTextChanged (temporary.searchEditor);
        EXPECT_TRUE (temporary.isDebouncePending());
        temporary.removeListener (&counting);
    }
    pump (400);
    EXPECT_EQ (calls, 0);

    // A caller deleted before it fires never runs.
    auto* caller = new DelayedLambdaCaller ([&calls] { ++calls; }, 10);
    delete caller;
    pump (100);
    EXPECT_EQ (calls, 0);
}

TEST_F (PresetSearchBarTest, ClearTextNotifiesAtOnceAndHidesTheControl)
{
    REQUIRE_DESKTOP();
    bar.setSize (600, 24);
    bar.searchEditor.setText ("pad", false);
    bar.clearTextButton.setVisible (true);
    Mouse::click (bar.clearTextButton);
    EXPECT_EQ (listener.events.joinIntoString (","), "text ");
    EXPECT_FALSE (bar.clearTextButton.isVisible());
    EXPECT_TRUE (bar.searchEditor.isEmpty());
    EXPECT_EQ (bar.searchEditor.getTextToShowWhenEmpty(), "search presets");

    bar.clearFiltersButton.setVisible (true);
    Mouse::click (bar.clearFiltersButton);
    EXPECT_EQ (listener.events[1], "cleared");
}

TEST_F (PresetSearchBarTest, ChipsTheirTextsAndTheirClicks)
{
    REQUIRE_DESKTOP();
    bar.setSize (700, 24);
    setFilters ("Experimental Sounds", "Pad", "Ann", { "warm", "wide" });
    ASSERT_NE (bar.bankChip, nullptr);
    EXPECT_EQ (bar.bankChip->label.getText(), "Experiment");
    ASSERT_EQ (bar.filterChips.size(), 3u);
    EXPECT_EQ (bar.filterChips[0]->label.getText(), "2");
    EXPECT_EQ (bar.filterChips[1]->label.getText(), "Ann");
    EXPECT_EQ (bar.filterChips[2]->label.getText(), "Pad");

    setFilters ({}, {}, {}, { "warm" });
    ASSERT_EQ (bar.filterChips.size(), 1u);
    EXPECT_EQ (bar.filterChips[0]->label.getText(), "warm");

    setFilters ("Keys", "Lead", {}, {});
    Mouse::click (*bar.bankChip);
    Mouse::click (*bar.filterChips[0]);
    Mouse::drag (*bar.filterChips[0], { 2, 2 }, { 40, 2 });
    EXPECT_EQ (listener.events.joinIntoString (","), "banks,filters");
}

TEST_F (PresetSearchBarTest, LayoutOfTheJoinedBoxesAtScalesOneAndTwo)
{
    REQUIRE_DESKTOP();
    for (float s : { 1.0f, 2.0f })
    {
        setScale (s);
        const auto px = [s] (float v) { return static_cast<int> (v * s); };
        const auto W = px (600), H = px (24), m = px (6), G = px (16), B = px (12);
        bar.setSize (W, H);
        setFilters ({}, {}, {}, {});

        // One box: clear text at the right, the icon square at the left, the field between.
        EXPECT_EQ (bar.clearTextButton.getBounds(), juce::Rectangle<int> (W - m - B, 0, B, H)) << s;
        EXPECT_EQ (bar.searchIcon.getBounds(), juce::Rectangle<int> (m, 0, H, H)) << s;
        EXPECT_EQ (bar.searchEditor.getBounds(), juce::Rectangle<int> (m + H, 0, W - 2 * m - B - m - H, H)) << s;
        EXPECT_FALSE (bar.clearTextButton.isVisible());
        EXPECT_FALSE (bar.clearFiltersButton.isVisible());
        EXPECT_EQ (bar.searchEditor.getTopIndent(), px (3));

        // With chips: bank chip at the left; category, author, tags, clear-filters at the right.
        setFilters ("Keys", "Lead", "Bo", { "dark" });
        const auto bank = bar.bankChip->getBounds();
        EXPECT_EQ (bank, juce::Rectangle<int> (m, 0, bar.bankChip->getPreferredWidth(), H)) << s;
        const auto clearFilters = bar.clearFiltersButton.getBounds();
        EXPECT_EQ (clearFilters.getRight(), W - m) << s;
        EXPECT_EQ (clearFilters.getWidth(), B) << s;
        auto right = clearFilters.getX();
        for (const auto& chip : bar.filterChips)        // tags, author, category, right to left
        {
            EXPECT_EQ (chip->getRight(), right - m) << s;
            EXPECT_EQ (chip->getWidth(), chip->getPreferredWidth()) << s;
            right = chip->getX();
        }
        EXPECT_EQ (bar.clearTextButton.getRight(), right - G) << s;
        EXPECT_EQ (bar.searchIcon.getX(), bank.getRight() + G) << s;
        EXPECT_EQ (bar.searchEditor.getRight(), bar.clearTextButton.getX() - m) << s;
        render (bar);
    }
}

TEST_F (PresetSearchBarTest, NarrowBarClampsEverythingAndDimmingFollowsThePanes)
{
    REQUIRE_DESKTOP();
    setFilters ("Experimental Sounds", "Pad", "Ann", { "warm", "wide" });
    for (int w : { 0, 5, 40, 90 })
    {
        bar.setSize (w, 24);
        for (auto* c : bar.getChildren())
            EXPECT_GE (c->getWidth(), 0) << w;
        EXPECT_GE (bar.searchEditor.getWidth(), 0);
        render (bar);
    }

    bar.banksOpen = true;
    bar.updateDimming();
    EXPECT_NEAR (bar.bankChip->getAlpha(), 1.0f, 0.01f);
    for (const auto& chip : bar.filterChips)
        EXPECT_NEAR (chip->getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (bar.clearFiltersButton.getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (bar.clearTextButton.getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (bar.searchEditor.getAlpha(), 0.5f, 0.01f);

    // A field with text stays clear; the alpha is re-evaluated only by updateDimming.
    bar.searchEditor.setText ("x", false);
    EXPECT_NEAR (bar.searchEditor.getAlpha(), 0.5f, 0.01f);
    bar.updateDimming();
    EXPECT_NEAR (bar.searchEditor.getAlpha(), 1.0f, 0.01f);

    bar.banksOpen = false;
    bar.filtersOpen = true;
    bar.updateDimming();
    EXPECT_NEAR (bar.bankChip->getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (bar.filterChips[0]->getAlpha(), 1.0f, 0.01f);
}

// The "search presets" hint is the scheme's text colour at half alpha over the field, so it
// reads on the light scheme's near-white field as on the dark ones, and follows a change of
// scheme.
TEST_F (PresetSearchBarTest, HintIsTheSchemesTextColourAtHalfAlpha)
{
    REQUIRE_DESKTOP();
    bar.setSize (600, 24);

    const auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()) });
    };

    for (int scheme : { 0, 1, 2, 0 })
    {
        lookAndFeel.setColourScheme (scheme);
        bar.sendLookAndFeelChange();
        const auto image = render (bar);
        // Inside the search box's outline, which runs along the top and bottom of the field.
        const auto field = bar.searchEditor.getBounds().reduced (0, 2);

        // The field's own colour, right of the hint, and the hint's colour drawn over it.
        const auto fill = image.getPixelAt (field.getRight() - 3, field.getCentreY());
        const auto text = lookAndFeel.findColour (VelnorColourIds::textColourId);
        const auto expected = fill.overlaidWith (text.withAlpha (static_cast<juce::uint8> (0x80)));
        ASSERT_GE (distance (fill, expected), 24) << "scheme " << scheme;

        // The hint's strongest pixel: glyph cores are fully covered, so it is the expected colour.
        auto strongest = fill;
        for (int y = field.getY(); y < field.getBottom(); ++y)
            for (int x = field.getX(); x < field.getRight(); ++x)
                if (distance (image.getPixelAt (x, y), fill) > distance (strongest, fill))
                    strongest = image.getPixelAt (x, y);

        EXPECT_LE (distance (strongest, expected), distance (fill, expected) / 4)
            << "scheme " << scheme << ": field " << fill.toDisplayString (false) << ", hint drawn as "
            << strongest.toDisplayString (false) << ", expected " << expected.toDisplayString (false);
    }
}
