#include "../editor/OrbiskEditorTestSupport.h"

#include "pages/main/OrbiskMainPageContainer.h"
#include "pages/main/OrbiskSettingsPage.h"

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
