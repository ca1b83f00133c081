#include "pages/presets/PageTestSupport.h"
#include "pages/presets/PresetLibraryBanksSection.h"
#include "pages/presets/PresetLibraryFiltersSection.h"
#include "pages/presets/PresetLibraryPage.h"
#include "pages/presets/PresetLibraryPreviewSection.h"
#include "pages/presets/PresetLibraryResultsSection.h"
#include "pages/presets/PresetLibrarySearchSection.h"
#include "pages/presets/PresetManagerAccess.h"
#include "presets/PresetTestSupport.h"

#include <functional>

namespace
{
using ViewMode = PresetLibraryPage::ViewMode;

class TestLibraryPage : public ExitCountingPage<PresetLibraryPage>
{
public:
    using ExitCountingPage<PresetLibraryPage>::ExitCountingPage;
    void showImportFailure (const juce::String& reason) override { failures.add (reason); }
    void showLoadFailure (const Preset& preset, const juce::String& reason) override { loadFailures.add (preset.getName() + ": " + reason); }
    juce::StringArray failures, loadFailures;
};

class PresetLibraryPageTest : public PresetBrowserFixture
{
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        populate();
        makePage();
    }

    void TearDown() override { page.reset(); }

    void makePage()
    {
        page.reset();
        auto preview = std::make_unique<GainPreviewPage> (*processor);
        previewPage = preview.get();
        page = std::make_unique<TestLibraryPage> (*processor, std::move (preview), processor->active, processor->uiscale, timers);
        page->setSize (1000, 785);
        page->pageShown (nullptr);
    }

    PresetLibraryPage::ResultsSection& results() { return *page->resultsSection; }
    PresetLibraryPage::FiltersSection& filters() { return *page->filtersSection; }
    PresetLibraryPage::PreviewSection& preview() { return *page->previewSection; }

    juce::StringArray rowNames()
    {
        juce::StringArray names;
        for (auto& row : results().rows)
            names.add (row->preset->getName());
        return names;
    }

    juce::StringArray resultNames()
    {
        juce::StringArray names;
        const juce::ScopedLock sl (processor->getStateLock());
        for (auto& p : manager.getResults())
            names.add (p->getName());
        return names;
    }

    ManagedTimerSource timers;
    GainPreviewPage* previewPage = nullptr;
    std::unique_ptr<TestLibraryPage> page;
};
} // namespace

TEST_F (PresetLibraryPageTest, SearchStripFollowsTheReferenceLayout)
{
    auto& search = *page->searchSection;
    EXPECT_EQ (search.getBounds(), juce::Rectangle<int> (0, 0, 1000, 76));
    EXPECT_EQ (search.searchBar.getBounds(), juce::Rectangle<int> (250, 40, 500, 28));
    EXPECT_EQ (search.banksButton.getBounds(), juce::Rectangle<int> (108, 40, 50, 28));
    EXPECT_EQ (search.filtersButton.getBounds(), juce::Rectangle<int> (842, 40, 50, 28));
    EXPECT_EQ (search.bankConnector.getBounds(), juce::Rectangle<int> (158, 54, 92, 1));
    EXPECT_EQ (results().getY(), 392);
    EXPECT_EQ (preview().getBounds(), juce::Rectangle<int> (0, 76, 1000, 316));
}

TEST_F (PresetLibraryPageTest, ViewsSwitchAsTheUserAsks)
{
    EXPECT_EQ (page->viewMode, ViewMode::filters);
    EXPECT_TRUE (filters().isVisible());

    page->buttonClicked (&page->searchSection->banksButton);
    EXPECT_EQ (page->viewMode, ViewMode::banks);
    EXPECT_TRUE (page->banksSection->isVisible());
    page->buttonClicked (&page->searchSection->banksButton);
    EXPECT_EQ (page->viewMode, ViewMode::preview);
    EXPECT_TRUE (preview().isVisible());

    page->pageShown (nullptr);
    EXPECT_EQ (page->viewMode, ViewMode::filters);

    page->columnIconClicked (results().tableHeader, 4);
    EXPECT_EQ (page->viewMode, ViewMode::banks);
    page->columnIconClicked (results().tableHeader, 3);
    EXPECT_EQ (page->viewMode, ViewMode::filters);
}

TEST_F (PresetLibraryPageTest, RowsFollowFilterSearchAndSort)
{
    EXPECT_EQ (rowNames(), resultNames());
    EXPECT_EQ (results().rows.size(), 36u);
    EXPECT_EQ (results().headerLabel.getText(), "36 PRESETS");

    page->tagClicked (filters().categoryBag, "Bass");
    EXPECT_EQ (manager.getFilter().category, "Bass");
    EXPECT_EQ (rowNames(), resultNames());
    EXPECT_EQ (results().headerLabel.getText(), juce::String (rowNames().size()) + " PRESETS MATCHING CRITERIA");
    EXPECT_EQ (page->searchSection->searchBar.category, "Bass");
    EXPECT_EQ (page->searchSection->filterConnector.getAlpha(), 1.0f);

    // Case is ignored for the category: a click on "bass" clears it.
    page->tagClicked (filters().categoryBag, "bass");
    EXPECT_EQ (manager.getFilter().category, "");
    EXPECT_EQ (rowNames().size(), 36);

    page->tagClicked (filters().tagsBag, "warm");
    page->tagClicked (filters().tagsBag, "wide");
    EXPECT_EQ (manager.getFilter().tags, juce::StringArray ({ "warm", "wide" }));
    page->tagClicked (filters().tagsBag, "warm");
    EXPECT_EQ (manager.getFilter().tags, juce::StringArray ({ "wide" }));
    EXPECT_EQ (rowNames(), resultNames());
    page->filtersCleared (page->searchSection->searchBar);

    page->searchSection->searchBar.searchEditor.setText ("Key", false);
    page->searchTextChanged (page->searchSection->searchBar);
    EXPECT_EQ (manager.getFilter().phrase, "Key");
    EXPECT_EQ (rowNames().size(), 9);
    EXPECT_EQ (rowNames(), resultNames());

    page->columnClicked (results().tableHeader, 1);
    EXPECT_TRUE (manager.getSortOrder().descending);
    EXPECT_EQ (rowNames(), resultNames());
    EXPECT_EQ (rowNames()[0], "Key 09");
    EXPECT_EQ (results().tableHeader.labels[1]->sortState, 2);

    page->columnClicked (results().tableHeader, 2);
    EXPECT_EQ (manager.getSortOrder().column, 1);
    EXPECT_FALSE (manager.getSortOrder().descending);
    EXPECT_EQ (results().tableHeader.labels[2]->sortState, 1);
    EXPECT_EQ (results().tableHeader.labels[1]->sortState, 0);

    const auto favouritesFirst = manager.getSortOrder().favouritesFirst;
    page->columnClicked (results().tableHeader, 0);
    EXPECT_NE (manager.getSortOrder().favouritesFirst, favouritesFirst);
    EXPECT_EQ (manager.getSortOrder().column, 1);

    page->searchSection->searchBar.searchEditor.setText ("nothing like this", false);
    page->searchTextChanged (page->searchSection->searchBar);
    EXPECT_TRUE (results().rows.empty());
    EXPECT_TRUE (results().noResultsLabel.isVisible());
    EXPECT_EQ (results().headerLabel.getText(), "0 PRESETS MATCHING CRITERIA");
}

// Every filter change of the page is stored with the host project before the results are
// announced: a listener (or a host saving the project meanwhile) finds the new filter saved.
TEST_F (PresetLibraryPageTest, FilterChangesAreSavedBeforeTheResultsAreAnnounced)
{
    struct SavedAtNotice : VelnorPresetManager::Listener
    {
        explicit SavedAtNotice (juce::PropertySet& p) : properties (p) {}
        void filteredPresetsChanged (VelnorPresetManager&) override
        {
            if (saved.isEmpty())
                saved = properties.getValue ("preset_filters");
        }
        juce::PropertySet& properties;
        juce::String saved;
    } notice (processor->hostProperties);
    manager.addListener (&notice);

    struct Row
    {
        const char* what;
        std::function<void()> change;
        const char* savedText;
    };
    const Row rows[] = {
        { "category chip", [this] { page->tagClicked (filters().categoryBag, "Bass"); }, "Bass" },
        { "tag chip", [this] { page->tagClicked (filters().tagsBag, "wide"); }, "wide" },
        { "search text", [this]
          {
              page->searchSection->searchBar.searchEditor.setText ("Key", false);
              page->searchTextChanged (page->searchSection->searchBar);
          }, "Key" },
        { "bank tile", [this] { PresetManagerAccess::selectBank (manager, "Experimental Sounds"); }, "Experimental Sounds" },
    };

    for (const auto& row : rows)
    {
        notice.saved.clear();
        row.change();
        EXPECT_TRUE (notice.saved.contains (row.savedText)) << row.what << ": " << notice.saved;
    }

    manager.removeListener (&notice);
}

TEST_F (PresetLibraryPageTest, RowsComeBackAfterASearchWithTheirCurrentMarks)
{
    const auto* firstRow = results().rows[0].get();
    const auto firstPreset = firstRow->preset;

    page->searchSection->searchBar.searchEditor.setText ("Key", false);
    page->searchTextChanged (page->searchSection->searchBar);
    manager.toggleFavourite (firstPreset->hash);
    page->searchSection->searchBar.searchEditor.setText ({}, false);
    page->searchTextChanged (page->searchSection->searchBar);

    EXPECT_EQ (rowNames(), resultNames());
    const auto again = std::find_if (results().rows.begin(), results().rows.end(), [&] (auto& r) { return r->preset == firstPreset; });
    ASSERT_NE (again, results().rows.end());
    EXPECT_EQ (again->get(), firstRow) << "the row was built again";
    EXPECT_TRUE ((*again)->favouriteButton.isSelected());
    EXPECT_EQ ((*again)->getParentComponent(), &results().rowsContainer);

    // A new preset list keeps only rows of presets it still holds.
    page->searchSection->searchBar.searchEditor.setText ("Key", false);
    page->searchTextChanged (page->searchSection->searchBar);
    EXPECT_EQ (results().spareRows.size(), 27u);
    rescanAndWait();
    EXPECT_TRUE (results().spareRows.empty());
    EXPECT_EQ (rowNames(), resultNames());
}

TEST_F (PresetLibraryPageTest, RowClickLoadsAndThePreviewShowsIt)
{
    auto& row = *results().rows[3];
    const auto chosen = row.preset;
    page->presetClicked (row);

    EXPECT_EQ (current(), chosen);
    EXPECT_EQ (manager.getCurrentList(), &manager.getLists().filtered);
    EXPECT_EQ (page->viewMode, ViewMode::preview);
    EXPECT_TRUE (row.isSelected());
    EXPECT_EQ (preview().presetLabel.getText(), chosen->getName());
    EXPECT_EQ (preview().bankLabel.getText(), manager.getBankName (chosen->file));
    EXPECT_NEAR (previewPage->gain(), plain ("gain"), 1.0e-4f);
    const auto expectedCategory = chosen->category.isEmpty() ? juce::String ("empty") : chosen->category;
    EXPECT_EQ (preview().categoryLabel.getText(), expectedCategory);
    EXPECT_EQ (preview().categoryLabel.getFont().isItalic(), chosen->category.isEmpty());

    // Arrow keys step through the results; other keys go on to the host.
    EXPECT_TRUE (page->keyPressed (juce::KeyPress (juce::KeyPress::downKey), page.get()));
    EXPECT_EQ (current(), results().rows[4]->preset);
    EXPECT_TRUE (results().rows[4]->isSelected());
    EXPECT_FALSE (row.isSelected());
    EXPECT_TRUE (page->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), page.get()));
    EXPECT_FALSE (page->keyPressed (juce::KeyPress ('a'), page.get()));
    EXPECT_FALSE (page->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), page.get()));

    set ("gain", 3.0f);
    pump (200);
    EXPECT_TRUE (preview().presetLabel.getText().endsWith ("*"));
    EXPECT_TRUE (preview().presetLabel.getFont().isItalic());
}

TEST_F (PresetLibraryPageTest, RowThatCannotBeLoadedSaysWhy)
{
    auto& good = *results().rows[2];
    page->presetClicked (good);
    ASSERT_EQ (current(), good.preset);
    const auto gain = plain ("gain");

    // Files gone or damaged since the scan; the row stays until the next one.
    auto& missing = *results().rows[5];
    auto& damaged = *results().rows[6];
    ASSERT_TRUE (missing.preset->file.deleteFile());
    ASSERT_TRUE (damaged.preset->file.replaceWithText ("{\"preset_version\": "));

    for (auto* row : { &missing, &damaged })
    {
        page->presetClicked (*row);
        EXPECT_EQ (current(), good.preset) << row->preset->getName();
        EXPECT_NEAR (plain ("gain"), gain, 1.0e-4f) << row->preset->getName();
    }

    ASSERT_EQ (page->loadFailures.size(), 2) << page->loadFailures.joinIntoString ("\n");
    EXPECT_TRUE (page->loadFailures[0].startsWith (missing.preset->getName() + ": "));
    EXPECT_TRUE (page->loadFailures[1].startsWith (damaged.preset->getName() + ": "));
    EXPECT_TRUE (good.isSelected());
    EXPECT_TRUE (page->failures.isEmpty());
}

TEST_F (PresetLibraryPageTest, FavouritesAreWrittenAtOnce)
{
    auto& row = *results().rows[0];
    page->favouriteClicked (row);
    EXPECT_TRUE (root().getChildFile (".favorites").loadFileAsString().contains (row.preset->hash));
    const auto again = std::find_if (results().rows.begin(), results().rows.end(),
                                     [&row] (auto& r) { return r->preset == row.preset; });
    ASSERT_NE (again, results().rows.end());
    EXPECT_TRUE ((*again)->favouriteButton.isSelected());
}

TEST (PresetLibraryColumnWidths, HostileValuesFallBack)
{
    struct Row { const char* text; bool accepted; std::vector<int> widths; };
    const Row rows[] = {
        { "30,130,130,130,130", true, { 30, 130, 130, 130, 130 } },
        { " 30, 200 ,90,100,+120", true, { 30, 200, 90, 100, 120 } },
        { "30,1e9,130,130,130", false, {} },
        { "30,99999999,130,130,130", true, { 30, 4000, 130, 130, 130 } },
        { "30,-5,0,130,130", true, { 30, 16, 16, 130, 130 } },
        { "30,130,130,130", false, {} },
        { "30,130,130,130,130,130", false, {} },
        { "30,nan,130,130,130", false, {} },
        { "30,inf,130,130,130", false, {} },
        { "30,abc,130,130,130", false, {} },
        { "", false, {} },
        { "30,,130,130,130", false, {} },
    };

    for (const auto& row : rows)
    {
        std::vector<int> widths;
        EXPECT_EQ (PresetLibraryPage::parseColumnWidths (row.text, widths), row.accepted) << row.text;
        if (row.accepted)
        {
            EXPECT_EQ (widths, row.widths) << row.text;
        }
    }
}

TEST_F (PresetLibraryPageTest, ColumnWidthsTravelWithTheHostProject)
{
    page->pageHidden (nullptr);
    EXPECT_FALSE (processor->stateProperties.containsKey (PresetLibraryPage::columnWidthsKey)) << "untouched widths are not stored";

    auto& header = results().tableHeader;
    header.columns[1].width = 250;
    header.columns[2].width = 90;
    page->columnWidthsChanged (header);
    EXPECT_EQ (results().rows[0]->columnWidths[1], 250);
    page->pageHidden (nullptr);
    EXPECT_EQ (processor->stateProperties.getValue (PresetLibraryPage::columnWidthsKey), juce::String ("30,250,90,") + juce::String (header.columns[3].width) + "," + juce::String (header.columns[4].width));

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    processor->stateProperties.clear();
    processor->setStateInformation (block.getData(), (int) block.getSize());
    makePage();
    EXPECT_TRUE (results().widthsCustomised);
    EXPECT_EQ (results().getColumnWidths()[1], 250);
    EXPECT_EQ (results().getColumnWidths()[2], 90);

    page.reset();     // its destructor stores the widths it has
    processor->stateProperties.setValue (PresetLibraryPage::columnWidthsKey, "30,NaN,1,2");
    makePage();
    EXPECT_FALSE (results().widthsCustomised);
    EXPECT_EQ (results().getColumnWidths()[0], 30);
    EXPECT_EQ (results().getColumnWidths()[1], (int) ((1000 - 30) * 0.4));
}

TEST_F (PresetLibraryPageTest, ImportInstallsAUniqueCopyOrSaysWhyNot)
{
    TemporaryFolder outside;
    const auto good = writeBrowserPreset (outside.get(), "Warm.vlx", -7.0f, "Pad", "Ann");

    page->importFile (good);
    page->importFile (good);
    EXPECT_EQ (page->exits, 2);
    EXPECT_TRUE (root().getChildFile ("User/Warm.vlx").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("User/Warm-1.vlx").existsAsFile());
    EXPECT_EQ (currentName(), "Warm-1");
    EXPECT_EQ (manager.getCurrentList(), &manager.getLists().user);
    EXPECT_EQ (page->importFolder, outside.get());
    EXPECT_TRUE (page->failures.isEmpty());

    const auto damaged = outside.write ("Broken.vlx", "{\"preset_version\": ");
    page->importFile (damaged);
    EXPECT_EQ (page->exits, 2);
    EXPECT_EQ (page->failures.size(), 1);
    EXPECT_FALSE (root().getChildFile ("User/Broken.vlx").exists());
}

TEST_F (PresetLibraryPageTest, PreviewShowsOnlyTheNameForTheDefaultPreset)
{
    ASSERT_TRUE (manager.saveDefaultPreset (processor->getProcessorState(), {}).wasOk());
    ASSERT_TRUE (manager.loadPreset (manager.getDefaultPreset(), false, true).wasOk());
    EXPECT_TRUE (preview().presetLabel.isVisible());
    EXPECT_FALSE (preview().categoryLabel.isVisible());
    EXPECT_FALSE (preview().tagsLabel.isVisible());
    EXPECT_EQ (preview().presetLabel.getText(), "default");
}

TEST_F (PresetLibraryPageTest, TagsLineShortensWithItsWidth)
{
    writeBrowserPreset (root(), "User/Tagged.vlx", 0.0f, "Pad", "Ann", { "Dark", "Wide", "Lo-Fi", "Tape", "Slow" });
    rescanAndWait();
    ASSERT_TRUE (manager.loadPreset (findPreset ("Tagged"), false, true).wasOk());

    EXPECT_EQ (preview().tagsLabel.getText(), "Dark, Wide, Lo-fi, Tape, Slow");
    page->setSize (520, 785);
    EXPECT_TRUE (preview().tagsLabel.getText().endsWith (" more")) << preview().tagsLabel.getText();
    EXPECT_EQ (preview().tagsLabel.getTooltip(), "Dark, Wide, Lo-fi, Tape, Slow");
}

TEST_F (PresetLibraryPageTest, ScanOverlayFollowsTheScan)
{
    manager.rescan();
    EXPECT_TRUE (page->scanOverlay.isVisible());
    EXPECT_FALSE (page->navComponent->importButton.isVisible());
    EXPECT_TRUE (page->navComponent->scanningLabel.getText().startsWith ("scanning "));
    ASSERT_TRUE (waitForScan (manager));
    pump (50);
    EXPECT_FALSE (page->scanOverlay.isVisible());
    EXPECT_TRUE (page->navComponent->importButton.isVisible());
    EXPECT_EQ (results().rows.size(), 36u);
}
