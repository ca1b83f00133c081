#include "../editor/OrbiskEditorTestSupport.h"

#include "pages/main/OrbiskMainPageContainer.h"
#include "pages/main/OrbiskSettingsPage.h"
#include "pages/presets/PresetLibraryPage.h"
#include "pages/presets/PresetLibraryPreviewSection.h"
#include "pages/presets/PresetSavePage.h"
#include "pages/presets/PresetSavePreviewSection.h"

#include <cstdlib>

namespace
{
bool displayOrFailUnderCi()
{
    if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return true;
    if (std::getenv ("CI") != nullptr)
        ADD_FAILURE() << "no display under CI";
    return false;
}
} // namespace

// RUN on the settings page returns to the main page and starts the tour there, even when
// the tour was seen before; on screen it shows its first step.
TEST_F (OrbiskEditorFixture, RunOnTheSettingsPageStartsTheTourOnTheMainPage)
{
    if (! displayOrFailUnderCi())
        GTEST_SKIP() << "no display";

    processor->settingsFile.setValue ("hasSeenOrbiskTutorial", true);
    auto editor = makeEditor();
    ASSERT_TRUE (showOnDesktop (*editor));

    auto* container = dynamic_cast<OrbiskMainPageContainer*> (editor->getMainPage());
    auto* settings = dynamic_cast<OrbiskSettingsPage*> (navBarOf (*editor).getPresetBar().getSettingsPage());
    ASSERT_NE (container, nullptr);
    ASSERT_NE (settings, nullptr);
    pumpMessagesFor (150);
    EXPECT_FALSE (container->mainPage.tutorial.isRunning()) << "a seen tour does not start by itself";

    editor->showPage (settings);
    ASSERT_EQ (editor->getCurrentPage(), settings);
    settings->buttonClicked (&settings->info.runButton);

    EXPECT_EQ (editor->getCurrentPage(), container);
    EXPECT_FALSE (processor->transientProperties.getBoolValue ("shouldRunTutorial"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return container->mainPage.tutorial.isRunning(); }, 2000));
    EXPECT_EQ (container->mainPage.tutorial.currentStep, 0);

    // The exit button leaves without asking for the tour.
    container->mainPage.tutorial.stop (false);
    editor->showPage (settings);
    settings->buttonClicked (&settings->navComponent.exitButton);
    EXPECT_EQ (editor->getCurrentPage(), container);
    pumpMessagesFor (120);
    EXPECT_FALSE (container->mainPage.tutorial.isRunning());
}

// The previews of the library and save pages are live main pages that take no clicks: a
// bubble there could never be dismissed. On a first run the main page shows its tour while
// neither preview ever does, with both previews on screen.
TEST_F (OrbiskEditorFixture, FirstRunTourShowsOnTheMainPageButNeverInAPreview)
{
    if (! displayOrFailUnderCi())
        GTEST_SKIP() << "no display";

    processor->settingsFile.removeValue ("hasSeenOrbiskTutorial");
    auto editor = makeEditor();
    ASSERT_TRUE (showOnDesktop (*editor));

    auto& bar = navBarOf (*editor).getPresetBar();
    auto* container = dynamic_cast<OrbiskMainPageContainer*> (editor->getMainPage());
    auto* library = dynamic_cast<PresetLibraryPage*> (bar.getLibraryPage());
    auto* save = dynamic_cast<PresetSavePage*> (bar.getSavePage());
    ASSERT_NE (container, nullptr);
    ASSERT_NE (library, nullptr);
    ASSERT_NE (save, nullptr);
    auto* libraryPreview = dynamic_cast<OrbiskMainPageContainer*> (library->previewSection->preview.get());
    auto* savePreview = dynamic_cast<OrbiskMainPageContainer*> (save->previewSection->preview.get());
    ASSERT_NE (libraryPreview, nullptr);
    ASSERT_NE (savePreview, nullptr);

    for (auto* page : { container, libraryPreview, savePreview })
        EXPECT_EQ (page->mainPage.tutorial.steps.size(), 10u) << "every page registers the tour";

    EXPECT_TRUE (pumpMessagesUntil ([&] { return container->mainPage.tutorial.isRunning(); }, 2000));
    ASSERT_NE (container->mainPage.tutorial.overlay, nullptr);

    const std::pair<VelnorPage*, OrbiskMainPageContainer*> shown[] { { library, libraryPreview }, { save, savePreview } };
    for (auto [page, preview] : shown)
    {
        editor->showPage (page);
        if (page == library)
        {
            // As after choosing a preset there: the preview view.
            library->viewMode = PresetLibraryPage::ViewMode::preview;
            library->applyViewMode();
        }
        pumpMessagesFor (300);

        auto& previewPage = preview->mainPage;
        ASSERT_TRUE (previewPage.isShowing()) << "the preview is on screen";
        ASSERT_GE (previewPage.getWidth(), 50);
        EXPECT_FALSE (previewPage.tutorial.isRunning());
        EXPECT_FALSE (previewPage.tutorial.isWaiting());
        EXPECT_EQ (previewPage.tutorial.overlay, nullptr);
    }

    EXPECT_TRUE (container->mainPage.tutorial.isRunning()) << "the main page keeps its tour";
}
