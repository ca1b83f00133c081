#include "OrbiskEditorTestSupport.h"

#include "state/VelnorIds.h"
#include "ui/SyncErrorOverlay.h"

// Every page the editor can show paints in software at the snapshot scales in every
// colour scheme, at the size the scale gives, with the bar across the top.
TEST_F (OrbiskEditorFixture, EveryPagePaintsAtEveryScaleAndScheme)
{
    SKIP_WITHOUT_DISPLAY();

    for (int scheme = 0; scheme < 3; ++scheme)
    {
        processor->colorscheme->setValueNotifyingHost (processor->colorscheme->convertTo0to1 (static_cast<float> (scheme)));
        auto editor = makeEditor();
        auto& presetBar = navBarOf (*editor).getPresetBar();
        const auto background = editor->getLookAndFeel().findColour (VelnorColourIds::backgroundColourId);
        const auto section = editor->getLookAndFeel().findColour (VelnorColourIds::sectionBackgroundColourId);

        for (auto* page : { editor->getMainPage(), presetBar.getSettingsPage(), presetBar.getLibraryPage(), presetBar.getSavePage() })
        {
            editor->showPage (page);

            for (const auto scale : { 0.5f, 1.0f, 2.0f })
            {
                SCOPED_TRACE (juce::String ("scheme ") + juce::String (scheme) + ", " + page->getName() + ", scale " + juce::String (scale));
                processor->uiscale->setPlainValueNotifyingHost (scale);
                editor->actionListenerCallback (VelnorIds::uiScaleChanged);

                const auto w = static_cast<int> (1000.0f * scale);
                const auto h = static_cast<int> (817.0f * scale);
                ASSERT_EQ (editor->getBounds().getWidth(), w);
                ASSERT_EQ (editor->getBounds().getHeight(), h);

                const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
                ASSERT_EQ (image.getWidth(), w);
                // At the left edge: the main page container's own margin shows the page
                // background; the browser pages show a section band there.
                const auto pixel = image.getPixelAt (1, h / 3);
                EXPECT_TRUE (pixel == background || pixel == section) << pixel.toDisplayString (true);
            }
        }
    }
}

// A failed factory-preset installation (its staging folder holds an unreadable payload)
// shows the problem overlay over the whole product editor on the next tick, before or
// after the pages exist, and above them.
TEST (OrbiskEditorOverlay, AFailedInstallationShowsTheOverlayInTheProductEditor)
{
    SKIP_WITHOUT_DISPLAY();

    RedirectedFolders folders;
    const auto staging = folders.support().getChildFile ("Application Support").getChildFile ("Velnor Audio").getChildFile ("Orbisk");
    ASSERT_TRUE (staging.createDirectory().wasOk());
    ASSERT_TRUE (staging.getChildFile ("payload.json").replaceWithText ("{ not json"));

    auto processor = std::make_unique<OrbiskProcessor>();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor->getPresetManager().isScanning(); }, 10000));

    {
        OrbiskEditor editor (*processor);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getSyncErrorOverlay() != nullptr && editor.getNavigationBar() != nullptr; }, 3000));

        auto* overlay = editor.getSyncErrorOverlay();
        EXPECT_TRUE (overlay->isVisible());
        EXPECT_EQ (overlay->getBounds(), editor.getLocalBounds());
        EXPECT_EQ (editor.getChildren().getLast(), overlay);

        // Above a page shown later, too.
        editor.showPage (navBarOf (editor).getPresetBar().getSettingsPage());
        EXPECT_GT (editor.getIndexOfChildComponent (overlay), editor.getIndexOfChildComponent (editor.getCurrentPage()));
    }

    processor.reset();
    pumpMessagesFor (20);
}
