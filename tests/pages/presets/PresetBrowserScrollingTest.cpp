#include "pages/presets/DesktopMouse.h"
#include "pages/presets/PageTestSupport.h"
#include "pages/presets/PresetLibraryFiltersSection.h"
#include "pages/presets/PresetLibraryPage.h"
#include "pages/presets/PresetLibraryPreviewSection.h"
#include "pages/presets/PresetSaveDetailsSection.h"
#include "pages/presets/PresetSavePage.h"
#include "pages/presets/PresetSavePreviewSection.h"

// The scrolling panes of the library and save pages, driven through the window as a user
// drives them: the bar must show whenever a pane holds more than it can show, and dragging
// it (or the wheel) must bring the last part into view.
namespace
{
const juce::String longText = "A long dark tail with a slow wobble that smears every transient into the next bar. "
                              "Sweep the feedback filters for dub throws, push the drive for grit, and ride the "
                              "ducker so the vocal stays in front while the repeats bloom in the gaps between "
                              "phrases. Lower the width for mono-compatible sends, raise it for wide pads.";

// Whether a component's whole height lies in the visible part of a viewport's content. (Rows
// laid out at the column's full width run under a shown bar by its thickness.)
bool wholeInView (juce::Viewport& viewport, juce::Component& c)
{
    const auto view = viewport.getViewArea();
    const auto area = viewport.getViewedComponent()->getLocalArea (c.getParentComponent(), c.getBounds());
    return area.getY() >= view.getY() && area.getBottom() <= view.getBottom() && area.getX() < view.getRight();
}

// Whether the bar is drawn: its pixels on the rendered window differ from what lies behind it.
bool barIsDrawn (juce::Component& window, juce::ScrollBar& bar, juce::Colour behind)
{
    const auto image = render (window);
    const auto area = window.getLocalArea (&bar, bar.getLocalBounds());
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto d = std::max ({ std::abs (c.getRed() - behind.getRed()), std::abs (c.getGreen() - behind.getGreen()),
                                       std::abs (c.getBlue() - behind.getBlue()) });
            differing += d >= 8 ? 1 : 0;
        }
    return differing > area.getHeight();
}

// Drags the thumb from the top of its track (where it is at view position 0) past the end.
void dragThumbToEnd (juce::ScrollBar& bar)
{
    DesktopMouse::drag (bar, { bar.getWidth() / 2, 2 }, { bar.getWidth() / 2, bar.getHeight() + 40 });
}

void wheelUntilTop (juce::Viewport& viewport, juce::Point<int> over)
{
    for (int i = 0; i < 40 && viewport.getViewPositionY() > 0; ++i)
        DesktopMouse::wheel (viewport, over, 0.5f);
}

// Text-change notices arrive as messages.
void type (juce::TextEditor& editor, const juce::String& text)
{
    editor.setText (text, true);
    pumpMessagesFor (5);
}

void setDescription (const juce::File& presetFile, const juce::String& description)
{
    auto json = juce::JSON::parse (presetFile);
    json["creator"].getDynamicObject()->setProperty ("description", description);
    presetFile.replaceWithText (juce::JSON::toString (json));
}

class PresetBrowserScrollingTest : public PresetBrowserFixture
{
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        ASSERT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
        populate();
    }

    void TearDown() override
    {
        savePage.reset();
        libraryPage.reset();
    }

    void makeSavePage()
    {
        savePage = std::make_unique<ExitCountingPage<PresetSavePage>> (*processor, std::make_unique<GainPreviewPage> (*processor),
                                                                        timers, processor->active);
        savePage->setSize (1000, 785);
        savePage->pageShown (nullptr);
        ASSERT_TRUE (DesktopMouse::show (*savePage));
    }

    void makeLibraryPage (int height)
    {
        libraryPage = std::make_unique<ExitCountingPage<PresetLibraryPage>> (
            *processor, std::make_unique<GainPreviewPage> (*processor), processor->active, processor->uiscale, timers);
        libraryPage->setSize (1000, height);
        libraryPage->pageShown (nullptr);
        ASSERT_TRUE (DesktopMouse::show (*libraryPage));
    }

    juce::Colour colour (int id) { return lookAndFeel.findColour (id); }

    ManagedTimerSource timers;
    std::unique_ptr<ExitCountingPage<PresetSavePage>> savePage;
    std::unique_ptr<ExitCountingPage<PresetLibraryPage>> libraryPage;
};
} // namespace

// The save page of the 1000 x 817 editor at scale 1: the details pane's column is taller
// than the pane, so its bar shows and reaches the DESCRIPTION field.
TEST_F (PresetBrowserScrollingTest, SaveDetailsPaneReachesTheDescriptionThroughItsBar)
{
    makeSavePage();
    auto& d = *savePage->detailsSection;

    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 357, 1000, 428));
    EXPECT_EQ (d.viewport.getBounds(), juce::Rectangle<int> (10, 16, 980, 396));
    ASSERT_GT (d.descriptionEditor.getBottom(), 396) << "the column fits: nothing to scroll";
    EXPECT_FALSE (wholeInView (d.viewport, d.descriptionEditor));

    auto& bar = d.viewport.getVerticalScrollBar();
    ASSERT_TRUE (bar.isVisible()) << "the pane holds more than it shows but gives no sign of it";
    EXPECT_FALSE (d.viewport.getHorizontalScrollBar().isVisible());
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (976, 0, 4, 396));
    EXPECT_TRUE (barIsDrawn (*savePage, bar, colour (VelnorColourIds::backgroundColourId)));

    dragThumbToEnd (bar);
    EXPECT_EQ (d.viewport.getViewPositionY(), d.content.getHeight() - d.viewport.getViewHeight());
    EXPECT_TRUE (wholeInView (d.viewport, d.descriptionTitle));
    EXPECT_TRUE (wholeInView (d.viewport, d.descriptionEditor));
    writeSnapshot (*savePage, "save-details-scrolled-to-end");

    wheelUntilTop (d.viewport, d.viewport.getLocalBounds().getCentre());
    EXPECT_EQ (d.viewport.getViewPositionY(), 0);
    EXPECT_TRUE (wholeInView (d.viewport, d.categoryTitle));
}

// The summary beside the save preview: a bar when the summary is taller than the pane, and
// then only. At 1000 x 785 the summary column stands at x 433, 535 wide.
TEST_F (PresetBrowserScrollingTest, SavePreviewSummaryScrollsWithABarWhenTaller)
{
    makeSavePage();
    auto& p = *savePage->previewSection;
    auto& bar = p.viewport.getVerticalScrollBar();

    type (savePage->detailsSection->descriptionEditor, longText + "\n\n" + longText);
    savePage->detailsSection->tags = { "Dark", "Wide", "Lo-fi" };
    savePage->updatePreview();

    EXPECT_EQ (p.viewport.getBounds(), juce::Rectangle<int> (433, 24, 535, 213));
    ASSERT_GT (p.content.getHeight(), 213);
    ASSERT_TRUE (bar.isVisible()) << "a summary taller than the pane must show a bar";
    EXPECT_FALSE (p.viewport.getHorizontalScrollBar().isVisible());
    EXPECT_TRUE (barIsDrawn (*savePage, bar, colour (VelnorColourIds::sectionBackgroundColourId)));
    EXPECT_FALSE (wholeInView (p.viewport, p.tagsLabel));

    for (int i = 0; i < 40 && ! wholeInView (p.viewport, p.tagsLabel); ++i)
        DesktopMouse::wheel (p.viewport, p.viewport.getLocalBounds().getCentre(), -0.5f);
    EXPECT_TRUE (wholeInView (p.viewport, p.tagsLabel));
    writeSnapshot (*savePage, "save-summary-scrolled");

    // A short summary is centred, whole and without a bar.
    type (savePage->detailsSection->descriptionEditor, {});
    EXPECT_LT (p.viewport.getHeight(), 213);
    EXPECT_EQ (p.viewport.getHeight(), p.content.getHeight());
    EXPECT_FALSE (bar.isVisible());
    EXPECT_EQ (p.viewport.getViewPositionY(), 0);
}

// The library's preview of a preset with a long description: the info column scrolls with
// its bar down to the bank row.
TEST_F (PresetBrowserScrollingTest, LibraryPreviewColumnReachesTheBankRowThroughItsBar)
{
    const auto file = findPreset ("Key 03")->file;
    setDescription (file, longText + "\n\n" + longText);
    rescanAndWait();
    makeLibraryPage (785);
    ASSERT_TRUE (manager.loadPreset (findPreset ("Key 03"), false, true).wasOk());
    pump (20);

    auto& p = *libraryPage->previewSection;
    ASSERT_TRUE (p.isVisible());
    ASSERT_EQ (p.descriptionEditor.getText(), longText + "\n\n" + longText);

    // Pane 1000 x 316: info column at x 468, 500 wide, over the 268 pixels below the top margin.
    EXPECT_EQ (p.viewport.getBounds(), juce::Rectangle<int> (468, 16, 500, 268));
    ASSERT_GT (p.content.getHeight(), 268);
    auto& bar = p.viewport.getVerticalScrollBar();
    ASSERT_TRUE (bar.isVisible()) << "the column holds more than it shows but gives no sign of it";
    EXPECT_FALSE (p.viewport.getHorizontalScrollBar().isVisible());
    EXPECT_TRUE (barIsDrawn (*libraryPage, bar, colour (VelnorColourIds::sectionBackgroundColourId)));
    EXPECT_FALSE (wholeInView (p.viewport, p.bankLabel));

    dragThumbToEnd (bar);
    EXPECT_TRUE (wholeInView (p.viewport, p.bankLabel));
    EXPECT_EQ (p.bankLabel.getText(), "Keys");
    writeSnapshot (*libraryPage, "library-preview-scrolled-to-end");

    wheelUntilTop (p.viewport, p.viewport.getLocalBounds().getCentre());
    EXPECT_EQ (p.viewport.getViewPositionY(), 0);
}

// The filters pane of a short page holds more chips than it shows: the bar reaches TAGS.
TEST_F (PresetBrowserScrollingTest, LibraryFiltersPaneReachesTheTagsThroughItsBar)
{
    makeLibraryPage (600);
    auto& f = *libraryPage->filtersSection;
    ASSERT_TRUE (f.isVisible());

    // Pane 1000 x 224 below the 76-pixel search strip; the view keeps a 16-pixel margin.
    EXPECT_EQ (f.getBounds(), juce::Rectangle<int> (0, 76, 1000, 224));
    EXPECT_EQ (f.viewport.getBounds(), juce::Rectangle<int> (16, 16, 968, 192));
    ASSERT_GT (f.content.getHeight(), 192);

    auto& bar = f.viewport.getVerticalScrollBar();
    ASSERT_TRUE (bar.isVisible()) << "the chips run below the pane but the pane gives no sign of it";
    EXPECT_FALSE (f.viewport.getHorizontalScrollBar().isVisible());
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (964, 0, 4, 192));
    EXPECT_TRUE (barIsDrawn (*libraryPage, bar, colour (VelnorColourIds::sectionBackgroundColourId)));
    EXPECT_FALSE (wholeInView (f.viewport, f.tagsBag));

    dragThumbToEnd (bar);
    EXPECT_TRUE (wholeInView (f.viewport, f.tagsBag));
    EXPECT_TRUE (wholeInView (f.viewport, f.tagsTitle));
    writeSnapshot (*libraryPage, "library-filters-scrolled-to-end");

    // The chips stay clickable after scrolling: a click on a tag chip filters by it.
    auto& chip = *f.tagsBag.getTags().front();
    const auto name = chip.name;
    ASSERT_TRUE (wholeInView (f.viewport, chip));
    DesktopMouse::click (chip, chip.getLocalBounds().getCentre());
    EXPECT_EQ (manager.getFilter().tags, juce::StringArray (name));

    wheelUntilTop (f.viewport, f.viewport.getLocalBounds().getCentre());
    EXPECT_EQ (f.viewport.getViewPositionY(), 0);
}
