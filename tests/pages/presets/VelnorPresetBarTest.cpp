#include "PresetBrowserTestSupport.h"
#include "processor/LoopbackHttpServer.h"

#include "state/VelnorIds.h"

#include "pages/presets/PresetLibraryPage.h"
#include "pages/presets/PresetSavePage.h"
#include "pages/presets/VelnorPresetBar.h"
#include "ui/ManagedTimerSource.h"

namespace
{
class NamedPage : public VelnorPage
{
public:
    explicit NamedPage (const juce::String& pageName) { setName (pageName); }
    bool showsPresetBar() override { return false; }
    NavigationComponent* getNavigationComponent() override { return nullptr; }
};

struct RecordingBarListener : VelnorPresetBar::Listener
{
    void pageRequested (VelnorPresetBar&, VelnorPage* page) override { events.add ("page " + page->getName()); }
    void mainPageRequested (VelnorPresetBar&) override { events.add ("main"); }
    juce::StringArray events;
};

struct TimerSource : ManagedTimerSource
{
};

juce::String describe (const VelnorPresetBar::Layout& l)
{
    juce::StringArray parts;
    for (const auto& r : { l.undo, l.redo, l.slot, l.copy, l.library, l.presetList, l.previous, l.next, l.save, l.settings })
        parts.add (juce::String (r.getX()) + "-" + juce::String (r.getRight()) + "@" + juce::String (r.getY()) + "x"
                   + juce::String (r.getHeight()));
    return parts.joinIntoString (" ");
}
} // namespace

// The bar at width 1000, and the same bar at scale 2.
TEST (VelnorPresetBarLayout, ReferenceLayoutAtScalesOneAndTwo)
{
    EXPECT_EQ (describe (VelnorPresetBar::computeLayout (1000, 32, 1.0f)),
               "6-30@6x20 36-60@6x20 76-112@6x20 118-154@6x20 350-374@6x20 380-620@6x20 626-642@6x20 648-664@6x20 "
               "670-694@6x20 970-994@6x20");
    EXPECT_EQ (describe (VelnorPresetBar::computeLayout (2000, 64, 2.0f)),
               "12-60@12x40 72-120@12x40 152-224@12x40 236-308@12x40 700-748@12x40 760-1240@12x40 1252-1284@12x40 "
               "1296-1328@12x40 1340-1388@12x40 1940-1988@12x40");

    // Too narrow: nothing gets a negative size.
    for (int w : { 0, 50, 300 })
    {
        const auto l = VelnorPresetBar::computeLayout (w, 32, 1.0f);
        for (const auto& r : { l.undo, l.redo, l.slot, l.copy, l.library, l.presetList, l.previous, l.next, l.save, l.settings })
            EXPECT_GE (r.getWidth(), 0) << w;
    }
}

class VelnorPresetBarTest : public PresetBrowserFixture
{
protected:
    std::unique_ptr<VelnorPresetBar> makeBar()
    {
        auto bar = std::make_unique<VelnorPresetBar> (*processor, std::make_unique<NamedPage> ("Settings"),
                                                      std::make_unique<NamedPage> ("Library preview"),
                                                      std::make_unique<NamedPage> ("Save preview"), timers,
                                                      processor->active);
        bar->addListener (&listener);
        bar->setSize (1000, 32);
        return bar;
    }

    TimerSource timers;
    RecordingBarListener listener;
};

TEST_F (VelnorPresetBarTest, PagesAreAskedForThroughTheListeners)
{
    REQUIRE_DESKTOP();
    auto bar = makeBar();

    Mouse::click (bar->saveButton);
    Mouse::click (bar->settingsButton);
    Mouse::click (bar->libraryButton);
    bar->libraryButton.selected = true;            // as the navigation bar marks it while the library shows
    Mouse::click (bar->libraryButton);
    EXPECT_EQ (listener.events.joinIntoString (","), "page Save page,page Settings,page Library page,main");

    EXPECT_NE (dynamic_cast<PresetLibraryPage*> (bar->getLibraryPage()), nullptr);
    EXPECT_TRUE (bar->getLibraryPage()->showsPresetBar());
    EXPECT_EQ (bar->getLibraryPage()->getNavigationComponent()->getPreferredWidth(), 240);
    EXPECT_FALSE (bar->getSavePage()->showsPresetBar());
    EXPECT_EQ (bar->getSavePage()->getNavigationComponent()->getPreferredWidth(), -1);
    EXPECT_EQ (bar->getLibraryPage()->getParentComponent(), nullptr);
}

TEST_F (VelnorPresetBarTest, PreviousAndNextStepAndWrap)
{
    REQUIRE_DESKTOP();
    populate();
    auto bar = makeBar();
    EXPECT_TRUE (bar->presetList.isVisible());

    // With no list chosen, next takes the all-presets list and loads its first preset.
    Mouse::click (bar->nextButton);
    const auto first = currentName();
    EXPECT_EQ (first, manager.getLists().all.front()->file.getFileNameWithoutExtension());
    EXPECT_EQ (bar->presetList.getText(), first);

    // Previous on the first preset wraps to the last.
    Mouse::click (bar->previousButton);
    EXPECT_EQ (currentName(), manager.getLists().all.back()->file.getFileNameWithoutExtension());
    Mouse::click (bar->nextButton);
    EXPECT_EQ (currentName(), first);
    Mouse::click (bar->nextButton);
    EXPECT_EQ (current(), manager.getLists().all[1]);
}

TEST_F (VelnorPresetBarTest, SlotButtonsFollowTheManager)
{
    REQUIRE_DESKTOP();
    populate();
    auto bar = makeBar();
    manager.loadPreset (findPreset ("Key 02"), true, true);
    const auto matchesManager = [&]
    {
        return bar->slotButton.activeSlot == manager.getActiveSlot() && bar->copyButton.activeSlot == manager.getActiveSlot()
               && bar->copyButton.slotsIdentical == manager.areSlotsIdentical();
    };
    EXPECT_TRUE (matchesManager());
    EXPECT_EQ (bar->slotButton.activeSlot, 0);

    // Slot A active: the click switches to B, and the buttons follow the manager's report.
    Mouse::click (bar->slotButton);
    EXPECT_EQ (bar->slotButton.activeSlot, 1);
    EXPECT_TRUE (matchesManager());

    Mouse::click (bar->copyButton);
    EXPECT_EQ (bar->copyButton.getContentText(), "B = A");

    set ("gain", -7.0f);
    pump (200);
    EXPECT_EQ (bar->copyButton.getContentText(), "B > A");

    Mouse::click (bar->copyButton);
    EXPECT_EQ (bar->copyButton.getContentText(), "B = A");
    Mouse::click (bar->copyButton);             // equal already: still copies, same look
    EXPECT_EQ (bar->copyButton.getContentText(), "B = A");

    Mouse::click (bar->slotButton);
    EXPECT_EQ (bar->slotButton.activeSlot, 0);
    EXPECT_TRUE (matchesManager());
}

TEST_F (VelnorPresetBarTest, UndoAndRedoFollowTheHistory)
{
    REQUIRE_DESKTOP();
    auto bar = makeBar();
    auto& undo = processor->getUndoManager();
    undo.clearUndoHistory();
    pump (50);
    EXPECT_FALSE (bar->undoButton.isEnabled());
    EXPECT_FALSE (bar->redoButton.isEnabled());

    juce::ValueTree tree ("t");
    undo.beginNewTransaction();
    tree.setProperty ("x", 1, &undo);
    pump (50);
    EXPECT_TRUE (bar->undoButton.isEnabled());
    EXPECT_FALSE (bar->redoButton.isEnabled());

    Mouse::click (bar->undoButton);
    EXPECT_FALSE (tree.hasProperty ("x"));
    EXPECT_FALSE (bar->undoButton.isEnabled());
    EXPECT_TRUE (bar->redoButton.isEnabled());

    Mouse::click (bar->redoButton);
    EXPECT_TRUE (tree.hasProperty ("x"));
    EXPECT_TRUE (bar->undoButton.isEnabled());
    EXPECT_FALSE (bar->redoButton.isEnabled());
}

TEST_F (VelnorPresetBarTest, ScanStatusReplacesThePresetControlsWhileScanning)
{
    REQUIRE_DESKTOP();
    populate();
    auto bar = makeBar();
    EXPECT_FALSE (bar->scanStatusLabel.isVisible());

    juce::StringArray texts;
    bool sawScanning = false;
    manager.rescan();
    pumpMessagesUntil ([&]
    {
        if (bar->scanStatusLabel.isVisible())
        {
            sawScanning = true;
            EXPECT_FALSE (bar->presetList.isVisible());
            EXPECT_FALSE (bar->previousButton.isVisible());
            texts.addIfNotAlreadyThere (bar->scanStatusLabel.getText());
        }
        return ! manager.isScanning();
    }, 20000);
    pump (50);

    EXPECT_TRUE (sawScanning);
    ASSERT_FALSE (texts.isEmpty());
    EXPECT_TRUE (texts[0].startsWith ("Scanning: ") && texts[0].endsWith (" presets found")) << texts[0];
    EXPECT_FALSE (bar->scanStatusLabel.isVisible());
    EXPECT_TRUE (bar->presetList.isVisible());
    EXPECT_TRUE (bar->nextButton.isVisible());
    EXPECT_TRUE (bar->undoButton.isVisible());
}

TEST_F (VelnorPresetBarTest, SettingsShowsOnlyTheCogWithoutAnUpdateAndNoKeyIsSwallowed)
{
    REQUIRE_DESKTOP();
    auto bar = makeBar();
    ASSERT_FALSE (processor->getVersionChecker().isUpdateAvailable());
    EXPECT_EQ (bar->settingsButton.backgroundAlpha, 0.0f);
    EXPECT_EQ (bar->settingsButton.findColour (juce::ToggleButton::textColourId),
               lookAndFeel.findColour (VelnorColourIds::textColourId));
    EXPECT_EQ (bar->previousButton.findColour (VelnorColourIds::accentColourId),
               lookAndFeel.findColour (VelnorColourIds::textColourId));

    // Buttons never take the keyboard focus, so space and friends reach the host.
    for (auto* child : bar->getChildren())
    {
        EXPECT_FALSE (child->getWantsKeyboardFocus()) << child->getName();
        EXPECT_FALSE (child->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey))) << child->getName();
    }
    EXPECT_FALSE (bar->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));

    for (float s : { 1.0f, 2.0f })
    {
        setScale (s);
        bar->setSize (static_cast<int> (1000 * s), static_cast<int> (32 * s));
        EXPECT_EQ (bar->presetList.getBounds(), VelnorPresetBar::computeLayout (bar->getWidth(), bar->getHeight(), s).presetList);
        render (*bar);
    }
    EXPECT_EQ (bar->presetList.getBounds(), juce::Rectangle<int> (760, 12, 480, 40));
}

// A version check that reports a newer version turns Settings into a solid block in the
// second accent colour with the cog in the background colour; the same version does not.
TEST_F (VelnorPresetBarTest, SettingsIndicatorFollowsTheVersionCheck)
{
    REQUIRE_DESKTOP();
    for (const auto& [offered, update] : { std::pair { "99.0.0", true }, { "1.3.2", false } })
    {
        LoopbackHttpServer server (LoopbackHttpServer::Mode::reply,
                                   R"({"messageVersion": "1.0", "shouldShowAlert": true, "tooltip": "There is an update available: v)"
                                       + juce::String (offered) + R"(. Click to download", "followupURL": ""})");
        ASSERT_TRUE (server.isListening());
        processor->settingsFile.setValue (VelnorIds::versionServicePrimary, server.getAddress());
        ASSERT_TRUE (processor->settingsFile.saveIfNeeded());

        // A second instance reads the service address when it is built, and checks at once.
        auto second = std::make_unique<LockableProcessor>();
        VelnorPresetBar bar (*second, std::make_unique<NamedPage> ("Settings"), std::make_unique<NamedPage> ("Library preview"),
                             std::make_unique<NamedPage> ("Save preview"), timers, second->active);
        bar.setSize (1000, 32);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return second->getVersionChecker().getStatus() != VelnorVersionChecker::statusPending; },
                                        5000));
        pump (100);

        EXPECT_EQ (second->getVersionChecker().isUpdateAvailable(), update) << offered;
        EXPECT_EQ (bar.settingsButton.backgroundAlpha, update ? 1.0f : 0.0f) << offered;
        EXPECT_EQ (bar.settingsButton.findColour (juce::ToggleButton::tickDisabledColourId),
                   lookAndFeel.findColour (update ? VelnorColourIds::secondAccentColourId : VelnorColourIds::backgroundColourId));
        EXPECT_EQ (bar.settingsButton.findColour (juce::ToggleButton::textColourId),
                   lookAndFeel.findColour (update ? VelnorColourIds::backgroundColourId : VelnorColourIds::textColourId));
        render (bar);

        waitForScan (second->getPresetManager());
    }
}
