#include "pages/presets/PageTestSupport.h"
#include "pages/presets/PresetSaveAsSection.h"
#include "pages/presets/PresetSaveDetailsSection.h"
#include "pages/presets/PresetSavePage.h"
#include "pages/presets/PresetSavePreviewSection.h"
#include "pages/presets/TagsSummary.h"
#include "presets/PresetLibrary.h"

namespace
{
using SavePage = ExitCountingPage<PresetSavePage>;

class PresetSavePageTest : public PresetBrowserFixture
{
public:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        page = std::make_unique<SavePage> (*processor, std::make_unique<GainPreviewPage> (*processor), timers, processor->active);
        page->setSize (1000, 785);
        page->pageShown (nullptr);
    }

    void TearDown() override { page.reset(); }

    // Reached by the table rows' lambdas.
    using PresetBrowserFixture::folders;

    PresetSavePage::SaveAsSection& strip() { return *page->saveAsSection; }
    PresetSavePage::DetailsSection& details() { return *page->detailsSection; }
    PresetSavePage::OverwriteAlert& alert() { return *page->overwriteAlert; }
    PresetSavePage::PreviewSection& preview() { return *page->previewSection; }

    // Text-change notices arrive as messages.
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text, true);
        pumpMessagesFor (5);
    }

    void typeName (const juce::String& name) { type (strip().nameEditor, name); }
    void click (juce::Button& b) { page->buttonClicked (&b); }
    juce::File user (const juce::String& name) { return root().getChildFile ("User").getChildFile (name); }

    ManagedTimerSource timers;
    std::unique_ptr<SavePage> page;
};
} // namespace

TEST_F (PresetSavePageTest, StripAndAlertFollowTheReferenceLayout)
{
    EXPECT_EQ (strip().getBounds(), juce::Rectangle<int> (0, 0, 1000, 96));
    EXPECT_EQ (strip().titleLabel.getBounds(), juce::Rectangle<int> (16, 16, 968, 20));
    EXPECT_EQ (strip().nameEditor.getBounds(), juce::Rectangle<int> (350, 52, 300, 28));
    EXPECT_EQ (strip().favouriteButton.getBounds(), juce::Rectangle<int> (318, 54, 24, 24));
    EXPECT_EQ (strip().saveToUserButton.getBounds(), juce::Rectangle<int> (737, 51, 80, 30));
    EXPECT_EQ (strip().saveAsButton.getBounds(), juce::Rectangle<int> (833, 51, 80, 30));
    EXPECT_EQ (strip().setDefaultButton.getBounds(), juce::Rectangle<int> (125, 51, 100, 30));

    EXPECT_EQ (preview().getBounds(), juce::Rectangle<int> (0, 96, 1000, 261));
    EXPECT_EQ (details().getBounds(), juce::Rectangle<int> (0, 357, 1000, 428));

    // The alert's box is centred: 300 by 200 at (350, 292).
    EXPECT_EQ (alert().titleLabel.getBounds(), juce::Rectangle<int> (350, 292, 300, 24));
    EXPECT_EQ (alert().cancelButton.getBounds(), juce::Rectangle<int> (382, 440, 60, 20));
    EXPECT_EQ (alert().saveButton.getBounds(), juce::Rectangle<int> (558, 440, 60, 20));
}

TEST (PresetSavePreviewLayout, ReferenceLayoutAtScaleOne)
{
    const auto l = PresetSavePage::PreviewSection::computeLayout (1000, 261, 1000, 785, 1.0f);
    EXPECT_EQ (l.top, 24);
    EXPECT_EQ (l.avail, 213);
    EXPECT_EQ (l.half, 468);
    EXPECT_NEAR (l.scale, 213.0f / 785.0f, 1.0e-6f);
    EXPECT_NEAR (l.x, 130.33f, 0.01f);
    EXPECT_NEAR (l.y, 24.0f, 1.0e-4f);
    EXPECT_NEAR (1000.0f * l.scale, 271.34f, 0.01f);
    EXPECT_EQ (l.infoX, 433);
    EXPECT_EQ (l.infoW, 535);
    EXPECT_EQ (l.pageBounds, juce::Rectangle<int> (480, 88, 1000, 785));
}

TEST (PresetTagsSummary, FitsTheLongestLeadingRunThatFits)
{
    const juce::Font font (16.0f);
    const juce::StringArray tags { "Ambient", "Dark", "Long" };
    const auto width = [&font] (const juce::String& t) { return (int) std::ceil (font.getStringWidthFloat (t)); };

    EXPECT_EQ (summariseTags (tags, 1000, font), "Ambient, Dark, Long");
    EXPECT_EQ (summariseTags (tags, width ("Ambient + 2 more"), font), "Ambient + 2 more");
    // The full list can fit where the second candidate does not.
    const auto fullWidth = width ("Ambient, Dark, Long");
    if (fullWidth < width ("Ambient, Dark + 1 more"))
    {
        EXPECT_EQ (summariseTags (tags, fullWidth, font), "Ambient, Dark, Long");
    }
    EXPECT_EQ (summariseTags (tags, 5, font), "");
    EXPECT_EQ (summariseTags ({ "Solo" }, 1000, font), "Solo");
}

TEST_F (PresetSavePageTest, SaveToUserWritesLoadsAndLeaves)
{
    typeName ("Dark Hall");
    type (details().authorEditor, "Ann");
    type (details().websiteEditor, "  example.com ");
    ASSERT_TRUE (strip().saveToUserButton.isEnabled());

    click (strip().saveToUserButton);

    EXPECT_EQ (page->exits, 1);
    EXPECT_FALSE (alert().isVisible());
    EXPECT_TRUE (user ("Dark Hall.vlx").existsAsFile());
    EXPECT_EQ (currentName(), "Dark Hall");
    EXPECT_EQ (current()->category, "Generic");
    EXPECT_EQ (current()->authorUrl.toString (false), "http://example.com");
    EXPECT_EQ (manager.getCurrentList(), &manager.getLists().user);
    EXPECT_EQ (processor->settingsFile.getValue ("last_saved_preset_author"), "Ann");
}

// A save remembers the author the user typed, not the author of the preset that was current
// before it: the next new preset offers the user's own name, never the factory author's.
// And a favourite chosen with the save is on disk at once, not only when the library page
// is next hidden, so a host that dies or a second instance that starts meanwhile keeps it.
TEST_F (PresetSavePageTest, SaveRemembersTheTypedAuthorAndWritesTheFavourite)
{
    writeBrowserPreset (root(), "Factory/Glass.vlx", -4.0f, "Pad", "Factory Author", {});
    rescanAndWait();
    ASSERT_TRUE (manager.loadPreset (findPreset ("Glass"), false, true).wasOk());
    page->pageShown (nullptr);
    ASSERT_EQ (details().authorEditor.getText(), "Factory Author");

    typeName ("Mine");
    type (details().authorEditor, "Ann");
    strip().buttonClicked (&strip().favouriteButton);
    ASSERT_TRUE (strip().favouriteButton.isSelected());
    click (strip().saveToUserButton);
    ASSERT_EQ (currentName(), "Mine");

    EXPECT_EQ (processor->settingsFile.getValue ("last_saved_preset_author"), "Ann");
    manager.setRandomised (true);
    page->pageShown (nullptr);
    EXPECT_EQ (strip().nameEditor.getText(), "") << "offered as a new preset";
    EXPECT_EQ (details().authorEditor.getText(), "Ann");

    PresetLibrary onDisk (root(), manager.getHasher(), manager.getPresetValidator(), manager.getLegacyPresetValidator());
    EXPECT_EQ (onDisk.readFavourites().count (current()->hash), 1u);
}

TEST_F (PresetSavePageTest, OverwriteAlertKeepsTheTargetItAskedAbout)
{
    typeName ("Warm");
    click (strip().saveToUserButton);
    const auto file = user ("Warm.vlx");
    const auto first = file.loadFileAsString();

    page->pageShown (nullptr);
    typeName ("Warm");
    set ("gain", 7.0f);
    click (strip().saveToUserButton);
    ASSERT_TRUE (alert().isVisible());
    EXPECT_TRUE (alert().isQuestion());
    EXPECT_EQ (page->exits, 1);
    EXPECT_EQ (file.loadFileAsString(), first);

    click (alert().cancelButton);
    EXPECT_FALSE (alert().isVisible());
    EXPECT_EQ (file.loadFileAsString(), first);

    // Typing while the alert is up does not move the save elsewhere.
    click (strip().saveToUserButton);
    ASSERT_TRUE (alert().isVisible());
    typeName ("Elsewhere");
    EXPECT_TRUE (page->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), page.get()));
    click (alert().saveButton);

    EXPECT_EQ (page->exits, 2) << alert().messageLabel.getText();
    EXPECT_FALSE (user ("Elsewhere.vlx").exists());
    EXPECT_NE (file.loadFileAsString(), first);
    EXPECT_EQ (currentName(), "Warm");
    const juce::ScopedLock sl (processor->getStateLock());
    const auto presets = manager.getPresets();
    EXPECT_EQ (std::count_if (presets.begin(), presets.end(), [&file] (auto& p) { return p->file == file; }), 1);
}

TEST_F (PresetSavePageTest, FailuresKeepThePageOpenAndSayWhy)
{
    struct Row { const char* name; std::function<void (PresetSavePageTest&)> prepare; std::function<void (PresetSavePageTest&)> act; };
    const Row rows[] = {
        { "name leaving the folder", [] (auto& t) { t.typeName ("../Escape"); }, [] (auto& t) { t.click (t.strip().saveToUserButton); } },
        { "control character", [] (auto& t) { t.typeName ("Bell\x07"); }, [] (auto& t) { t.click (t.strip().saveToUserButton); } },
        { "folder in the way", [] (auto& t) { t.typeName ("Busy"); t.user ("Busy.vlx").createDirectory(); },
          [] (auto& t) { t.click (t.strip().saveToUserButton); t.click (t.alert().saveButton); } },
        { "save as outside the library", [] (auto& t) { t.typeName ("Away"); },
          [] (auto& t) { t.page->saveAsChosen (t.folders.root.getChildFile ("Away.vlx")); } },
    };

    for (const auto& row : rows)
    {
        page->pageShown (nullptr);
        row.prepare (*this);
        row.act (*this);

        EXPECT_EQ (page->exits, 0) << row.name;
        EXPECT_TRUE (alert().isVisible()) << row.name;
        EXPECT_FALSE (alert().isQuestion()) << row.name;
        EXPECT_EQ (alert().titleLabel.getText(), "NOT SAVED") << row.name;
        EXPECT_TRUE (alert().messageLabel.getText().isNotEmpty()) << row.name;
        EXPECT_EQ (current(), nullptr) << row.name;

        click (alert().cancelButton);
        EXPECT_FALSE (alert().isVisible()) << row.name;
    }

    EXPECT_FALSE (folders.root.getChildFile ("Away.vlx").exists());
    EXPECT_FALSE (root().getChildFile ("Escape.vlx").exists());
}

TEST_F (PresetSavePageTest, SaveAsInsideTheLibraryRemembersItsFolder)
{
    typeName ("Deep");
    const auto chosen = root().getChildFile ("Mine/Deep.vlx");
    chosen.getParentDirectory().createDirectory();
    page->saveAsChosen (chosen);

    EXPECT_EQ (page->exits, 1);
    EXPECT_TRUE (chosen.existsAsFile());
    EXPECT_EQ (current()->file, chosen);

    page->pageHidden (nullptr);
    EXPECT_EQ (processor->stateProperties.getValue ("preset_saving_folder"), chosen.getParentDirectory().getFullPathName());

    SavePage again (*processor, nullptr, timers, nullptr);
    EXPECT_EQ (again.saveFolder, chosen.getParentDirectory());
    EXPECT_EQ (again.navComponent->activeToggle, nullptr);
}

TEST_F (PresetSavePageTest, SaveAsAsksAboutTheFileItWrites)
{
    // The chooser asked about "Lead v1.2", which does not exist; the file written is
    // "Lead v1.2.vlx", which does, and "Lead v1.vlx" is another preset.
    const auto stem = writeBrowserPreset (root(), "User/Lead v1.vlx", -4.0f, "Lead", "Bo");
    const auto existing = writeBrowserPreset (root(), "User/Lead v1.2.vlx", -6.0f, "Lead", "Bo");
    const auto pad = writeBrowserPreset (root(), "User/Pad.vlx", -8.0f, "Pad", "Bo");
    const auto stemBefore = stem.loadFileAsString();
    const auto padBefore = pad.loadFileAsString();
    const auto existingBefore = existing.loadFileAsString();

    typeName ("Lead v1.2");
    page->saveAsChosen (user ("Lead v1.2"));
    ASSERT_TRUE (alert().isVisible());
    EXPECT_TRUE (alert().isQuestion());
    EXPECT_EQ (existing.loadFileAsString(), existingBefore);

    click (alert().saveButton);
    EXPECT_EQ (page->exits, 1);
    EXPECT_NE (existing.loadFileAsString(), existingBefore);
    EXPECT_EQ (stem.loadFileAsString(), stemBefore);
    EXPECT_EQ (current()->file, existing);
    EXPECT_FALSE (user ("Lead v1.2").exists());

    // Nothing of that name yet: written at once, beside the preset of the stem's name.
    page->pageShown (nullptr);
    typeName ("Pad.txt");
    page->saveAsChosen (user ("Pad.txt"));
    EXPECT_FALSE (alert().isVisible());
    EXPECT_EQ (page->exits, 2);
    EXPECT_TRUE (user ("Pad.txt.vlx").existsAsFile());
    EXPECT_EQ (pad.loadFileAsString(), padBefore);
    EXPECT_EQ (current()->file, user ("Pad.txt.vlx"));
}

TEST_F (PresetSavePageTest, SetAsDefaultOncePerShowing)
{
    click (strip().setDefaultButton);
    EXPECT_TRUE (root().getChildFile (".default/default.vlx").existsAsFile());
    EXPECT_FALSE (strip().setDefaultButton.isEnabled());
    EXPECT_EQ (page->exits, 0);
    page->pageShown (nullptr);
    EXPECT_TRUE (strip().setDefaultButton.isEnabled());
}

TEST_F (PresetSavePageTest, ReturnSavesAndOtherKeysReachTheHost)
{
    EXPECT_FALSE (page->keyPressed (juce::KeyPress ('a'), page.get()));
    EXPECT_FALSE (page->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), page.get()));

    typeName (".hidden");
    EXPECT_FALSE (strip().saveToUserButton.isEnabled());
    EXPECT_TRUE (page->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), page.get()));
    EXPECT_EQ (page->exits, 0);

    typeName ("Keyed");
    EXPECT_TRUE (page->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), page.get()));
    EXPECT_EQ (page->exits, 1);
    EXPECT_TRUE (user ("Keyed.vlx").existsAsFile());
}

TEST_F (PresetSavePageTest, ShownPageTakesTheCurrentPresetOrANewOne)
{
    processor->settingsFile.setValue ("last_saved_preset_author", "Remembered");
    page->pageShown (nullptr);
    EXPECT_EQ (details().category, "Generic");
    EXPECT_EQ (details().authorEditor.getText(), "Remembered");
    EXPECT_EQ (preview().nameLabel.getText(), "empty");
    EXPECT_TRUE (preview().nameLabel.getFont().isItalic());
    EXPECT_EQ (preview().tagsLabel.getText(), "empty");

    writeBrowserPreset (root(), "Factory/Glass.vlx", -4.0f, "", "Bo", { "Dark", "Wide" });
    rescanAndWait();
    manager.toggleFavourite (findPreset ("Glass")->hash);
    ASSERT_TRUE (manager.loadPreset (findPreset ("Glass"), false, true).wasOk());

    page->pageShown (nullptr);
    EXPECT_EQ (strip().nameEditor.getText(), "Glass");
    EXPECT_EQ (details().category, "Generic");
    EXPECT_EQ (details().tags, juce::StringArray ({ "Dark", "Wide" }));
    EXPECT_EQ (details().authorEditor.getText(), "Bo");
    EXPECT_EQ (details().websiteEditor.getText(), "") << "a preset without a website shows none";
    EXPECT_TRUE (strip().favouriteButton.isSelected());
    EXPECT_TRUE (details().clearTagsButton.isVisible());
    EXPECT_EQ (preview().nameLabel.getText(), "Glass");
    EXPECT_EQ (preview().tagsLabel.getText(), "Dark, Wide");
    EXPECT_EQ (preview().tagsLabel.getTooltip(), "Dark, Wide");

    // A randomised sound is offered as a new preset, and saving it clears the flag.
    manager.setRandomised (true);
    page->pageShown (nullptr);
    EXPECT_EQ (strip().nameEditor.getText(), "");
    EXPECT_EQ (preview().tagsLabel.getText(), "empty");
    EXPECT_EQ (preview().tagsLabel.getTooltip(), "") << "the tags of the preset shown before must not linger";
    EXPECT_EQ (details().category, "Generic");
    typeName ("Fresh");
    click (strip().saveToUserButton);
    EXPECT_FALSE (manager.isRandomised());
}

TEST_F (PresetSavePageTest, CategoryAndTagChipsEditTheDetails)
{
    auto& d = details();

    d.addTagRequested (d.categoryBag);
    EXPECT_FALSE (d.categoryBag.isVisible());
    EXPECT_TRUE (d.categoryEditor.isVisible());
    EXPECT_FALSE (d.categoryAddButton.isEnabled());

    // Return in the empty field adds nothing and keeps the category.
    d.textEditorReturnKeyPressed (d.categoryEditor);
    EXPECT_EQ (d.category, "Generic");
    EXPECT_TRUE (d.userCategories.isEmpty());

    type (d.categoryEditor, "deep   SPACE");
    EXPECT_TRUE (d.categoryAddButton.isEnabled());
    d.textEditorReturnKeyPressed (d.categoryEditor);
    EXPECT_EQ (d.category, "Deep   Space");
    EXPECT_TRUE (d.categoryBag.isVisible());
    const auto chip = std::find_if (d.categoryBag.getTags().begin(), d.categoryBag.getTags().end(),
                                    [] (auto& t) { return t->name == "Deep   Space"; });
    ASSERT_NE (chip, d.categoryBag.getTags().end());
    EXPECT_TRUE ((*chip)->flags & TagBag::Tag::removable);
    EXPECT_TRUE ((*chip)->flags & TagBag::Tag::selected);
    EXPECT_EQ (preview().categoryLabel.getText(), "Deep   Space");

    typeName ("Named");
    EXPECT_TRUE (strip().saveToUserButton.isEnabled());
    d.tagRemoved (d.categoryBag, "Deep   Space");
    EXPECT_EQ (d.category, "");
    EXPECT_FALSE (strip().saveToUserButton.isEnabled());
    EXPECT_FALSE (strip().saveAsButton.isEnabled());

    // Tags are a set, in the order chosen.
    d.addTagRequested (d.tagBag);
    type (d.tagEditor, "lo-fi");
    d.textEditorReturnKeyPressed (d.tagEditor);
    d.addTagRequested (d.tagBag);
    type (d.tagEditor, "LO-FI");
    d.textEditorReturnKeyPressed (d.tagEditor);
    EXPECT_EQ (d.tags, juce::StringArray ({ "Lo-fi" }));
    d.tagClicked (d.tagBag, "Lo-fi");
    EXPECT_TRUE (d.tags.isEmpty());
    d.tagClicked (d.tagBag, "Lo-fi");
    EXPECT_EQ (d.tags, juce::StringArray ({ "Lo-fi" }));
    EXPECT_TRUE (d.clearTagsButton.isVisible());
    d.buttonClicked (&d.clearTagsButton);
    EXPECT_TRUE (d.tags.isEmpty());
}
