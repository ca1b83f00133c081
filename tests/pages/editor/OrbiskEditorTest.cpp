#include "OrbiskEditorTestSupport.h"

#include "state/VelnorIds.h"
#include "pages/main/OrbiskMainPageContainer.h"
#include "pages/main/OrbiskSettingsPage.h"

TEST_F (OrbiskEditorFixture, TheProcessorBuildsTheProductEditorOnceTheFactoryIsRegistered)
{
    SKIP_WITHOUT_DISPLAY();

    OrbiskEditor::registerEditorFactory();
    EXPECT_TRUE (processor->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (dynamic_cast<OrbiskEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 817);
    EXPECT_FALSE (editor->isResizable());     // only the corner resizes
}

TEST_F (OrbiskEditorFixture, PagesAreBuiltAfterTheRenderingDecision)
{
    SKIP_WITHOUT_DISPLAY();

    auto editor = std::make_unique<OrbiskEditor> (*processor);
    EXPECT_EQ (editor->getNavigationBar(), nullptr);
    EXPECT_EQ (editor->getCurrentPage(), nullptr);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getNavigationBar() != nullptr; }, 3000));
    auto& bar = navBarOf (*editor);
    auto& presetBar = bar.getPresetBar();

    EXPECT_NE (dynamic_cast<OrbiskMainPageContainer*> (editor->getMainPage()), nullptr);
    EXPECT_EQ (editor->getCurrentPage(), editor->getMainPage());
    EXPECT_NE (dynamic_cast<OrbiskSettingsPage*> (presetBar.getSettingsPage()), nullptr);
    EXPECT_EQ (presetBar.getLibraryPage()->getName(), "Library page");
    EXPECT_EQ (presetBar.getSavePage()->getName(), "Save page");
}

// The editor's own layout at the three snapshot scales, reached through the host's scale
// message (no display limit applies there): the bar is int(32 s) high across the top,
// the page fills the rest, and the main page's strip is 188 s wide ending 36 s short of
// the right edge.
TEST_F (OrbiskEditorFixture, LayoutAtEachScale)
{
    SKIP_WITHOUT_DISPLAY();

    struct Row { float scale; int width, height, barHeight; juce::Rectangle<int> strip; };
    const Row rows[] = {
        { 0.5f, 500, 408, 15, { 500 - 18 - 94, 0, 94, 15 } },     // 408 / 817 < 0.5
        { 1.0f, 1000, 817, 32, { 776, 0, 188, 32 } },
        { 2.0f, 2000, 1634, 64, { 2000 - 72 - 376, 0, 376, 64 } },
    };

    auto editor = makeEditor();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.scale);
        processor->uiscale->setPlainValueNotifyingHost (row.scale);
        editor->actionListenerCallback (VelnorIds::uiScaleChanged);

        EXPECT_EQ (editor->getWidth(), row.width);
        EXPECT_EQ (editor->getHeight(), row.height);
        EXPECT_FLOAT_EQ (processor->uiscale->get(), row.scale);

        auto& bar = navBarOf (*editor);
        EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, row.width, row.barHeight));
        EXPECT_EQ (editor->getCurrentPage()->getBounds(), juce::Rectangle<int> (0, row.barHeight, row.width, row.height - row.barHeight));
        EXPECT_EQ (bar.getPresetBar().getBounds(), bar.getLocalBounds());
        ASSERT_NE (bar.getNavigationComponent(), nullptr);
        EXPECT_EQ (bar.getNavigationComponent()->getBounds(), row.strip);
    }
}

// The page states of the navigation bar, driven through the preset bar's buttons as a
// user would.
TEST_F (OrbiskEditorFixture, PresetBarButtonsSwitchPagesAndTheBarFollows)
{
    SKIP_WITHOUT_DISPLAY();

    auto editor = makeEditor();
    auto& bar = navBarOf (*editor);
    auto& presetBar = bar.getPresetBar();
    auto* mainPage = editor->getMainPage();

    const auto click = [] (juce::Button& button)
    {
        button.triggerClick();
        pumpMessagesFor (30);
    };

    struct Expected { VelnorPage* page; bool presetBarShown, libraryMarked, saveAndSettingsShown; juce::Rectangle<int> strip; };
    const auto check = [&] (const Expected& e, const char* what)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (editor->getCurrentPage(), e.page);
        EXPECT_EQ (e.page->getParentComponent(), editor.get());
        EXPECT_EQ (e.page->editor, editor.get());
        EXPECT_EQ (presetBar.isVisible(), e.presetBarShown);
        EXPECT_EQ (presetBar.getLibraryButton().selected, e.libraryMarked);
        EXPECT_EQ (presetBar.getSaveButton().isVisible(), e.saveAndSettingsShown);
        EXPECT_EQ (presetBar.getSettingsButton().isVisible(), e.saveAndSettingsShown);
        EXPECT_EQ (bar.getNavigationComponent(), e.page->getNavigationComponent());
        EXPECT_EQ (bar.getNavigationComponent()->getParentComponent(), &bar);
        EXPECT_EQ (bar.getNavigationComponent()->getBounds(), e.strip);
    };

    const Expected onMain { mainPage, true, false, true, { 776, 0, 188, 32 } };
    check (onMain, "main page at start");

    click (presetBar.getLibraryButton());
    check ({ presetBar.getLibraryPage(), true, true, false, { 760, 0, 240, 32 } }, "library");
    EXPECT_EQ (mainPage->getParentComponent(), nullptr);
    EXPECT_EQ (mainPage->editor, nullptr);

    click (presetBar.getLibraryButton());
    check (onMain, "library pressed again: back to the main page");

    click (presetBar.getSettingsButton());
    check ({ presetBar.getSettingsPage(), false, false, false, { 0, 0, 1000, 32 } }, "settings");

    presetBar.getSettingsPage()->exitPage();
    check (onMain, "settings left");

    click (presetBar.getSaveButton());
    check ({ presetBar.getSavePage(), false, false, false, { 0, 0, 1000, 32 } }, "save");

    editor->getCurrentPage()->showPage (presetBar.getLibraryPage());
    check ({ presetBar.getLibraryPage(), true, true, false, { 760, 0, 240, 32 } }, "save page asks for the library");

    // No page: the bar hides the preset bar and offers Save and Settings again.
    bar.setPage (nullptr, false);
    EXPECT_FALSE (presetBar.isVisible());
    EXPECT_FALSE (presetBar.getLibraryButton().selected);
    EXPECT_TRUE (presetBar.getSaveButton().isVisible());
    EXPECT_EQ (bar.getNavigationComponent(), nullptr);
}

TEST_F (OrbiskEditorFixture, DestroyingTheEditorLeavesThePagesStripsDetached)
{
    SKIP_WITHOUT_DISPLAY();

    // Every page, shown or not, goes with the editor; nothing of it may be left on the
    // processor or in the shared tooltip window.
    for (int i = 0; i < 3; ++i)
    {
        auto editor = makeEditor();
        navBarOf (*editor).getPresetBar().getLibraryButton().triggerClick();
        pumpMessagesFor (20);
        editor.reset();
        EXPECT_EQ (processor->currentRenderer, nullptr);
    }
}

// The host's highlight reaches the controls that paint from their own cached images (combo
// box, toggle, compact knob, fader, knob): through the editor's own highlight path, what the
// editor shows of each control changes, and changes back.
TEST_F (OrbiskEditorFixture, HostHighlightIsDrawnOnBufferedControls)
{
    SKIP_WITHOUT_DISPLAY();

    auto editor = makeEditor();
    auto* container = dynamic_cast<OrbiskMainPageContainer*> (editor->getMainPage());
    ASSERT_NE (container, nullptr);
    auto& page = container->mainPage;

    const auto indexOf = [this] (const juce::String& id)
    {
        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID() == id)
                    return ranged->getParameterIndex();
        return -1;
    };

    const juce::Colour hostColour (0xff00ff00);
    const auto hostPixelsIn = [&] (juce::Component& control)
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        const auto area = editor->getLocalArea (&control, control.getLocalBounds()).getIntersection (image.getBounds());
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                count += (c.getGreen() > 180 && c.getRed() < 90 && c.getBlue() < 90) ? 1 : 0;
            }
        return count;
    };

    struct Row { const char* id; juce::Component* control; };
    const Row rows[] {
        { "delay_type", &page.behaviorBox },
        { "tempo_sync", &page.syncToggle },
        { "dry_fx", &page.dryFxKnob },
        { "dry", &page.drySlider.slider },
        { "character_drive", &page.driveKnob },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const int index = indexOf (row.id);
        ASSERT_GE (index, 0);
        ASSERT_TRUE (row.control->isVisible());

        EXPECT_EQ (hostPixelsIn (*row.control), 0);   // also fills the control's cache
        editor->setControlHighlight ({ index, true, hostColour });
        EXPECT_GT (hostPixelsIn (*row.control), 0);
        editor->setControlHighlight ({ index, false, hostColour });
        EXPECT_EQ (hostPixelsIn (*row.control), 0);
    }
}
