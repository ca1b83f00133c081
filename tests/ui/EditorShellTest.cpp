#include "EditorTestSupport.h"

#include "state/VelnorIds.h"
#include "ui/ParameterControl.h"
#include "ui/ParameterRadioButton.h"
#include "ui/SharedTooltipWindow.h"
#include "ui/VelnorResizableCornerComponent.h"

namespace
{
juce::Displays::Display makeDisplay (juce::Rectangle<int> total, juce::Rectangle<int> user)
{
    juce::Displays::Display display;
    display.totalArea = total;
    display.userArea = user;
    return display;
}

juce::Rectangle<int> editorUserArea (const ScalableMultiPageOpenGLEditor& editor)
{
    const auto bounds = editor.getScreenBounds();
    const auto* display = ScalableMultiPageOpenGLEditor::findDisplay (juce::Desktop::getInstance().getDisplays().displays,
                                                                      { bounds.getX() + bounds.getWidth() / 2,
                                                                        bounds.getY() + bounds.getHeight() / 2 });
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}
} // namespace

TEST (EditorSizeRules, DisplaySearchAndMaximumScale)
{
    const juce::Array<juce::Displays::Display> displays {
        makeDisplay ({ 0, 0, 1920, 1200 }, { 0, 0, 1920, 1160 }),
        makeDisplay ({ 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 }),
        makeDisplay ({ -1000, 2000, 1000, 1000 }, { -1000, 2000, 1000, 1000 }),
    };

    struct Row { const char* name; juce::Point<int> point; int expected; };
    const Row rows[] = {
        { "inside first", { 960, 600 }, 0 },
        { "inside second", { 2500, 500 }, 1 },
        { "on shared edge belongs to the first containing", { 1919, 10 }, 0 },
        { "right of everything: nearest centre", { 5000, 512 }, 1 },
        { "below left: nearest centre", { -500, 4000 }, 2 },
    };

    for (const auto& row : rows)
    {
        const auto* found = ScalableMultiPageOpenGLEditor::findDisplay (displays, row.point);
        ASSERT_NE (found, nullptr) << row.name;
        EXPECT_EQ (found - displays.begin(), row.expected) << row.name;
    }

    // Equal distance: the later display wins.
    const juce::Array<juce::Displays::Display> twins { makeDisplay ({ 0, 0, 100, 100 }, {}), makeDisplay ({ 200, 0, 100, 100 }, {}) };
    EXPECT_EQ (ScalableMultiPageOpenGLEditor::findDisplay (twins, { 150, 50 }) - twins.begin(), 1);
    EXPECT_EQ (ScalableMultiPageOpenGLEditor::findDisplay ({}, { 0, 0 }), nullptr);

    struct ScaleRow { const char* name; juce::Rectangle<int> user; float expected; };
    const ScaleRow scales[] = {
        { "1920x1200: height bound", { 0, 0, 1920, 1200 }, 1020.0f / 817.0f },
        { "1000x2000: width bound", { 0, 0, 1000, 2000 }, 1.0f },
        { "1366x768: height truncated first", { 0, 0, 1366, 768 }, 652.0f / 817.0f },
    };

    for (const auto& row : scales)
        EXPECT_FLOAT_EQ (ScalableMultiPageOpenGLEditor::getMaximumScale (row.user), row.expected) << row.name;

    // Opening scale: the stored one within the display limit, never below the minimum.
    struct OpenRow { const char* name; float stored, maxScale, expected; };
    const OpenRow openings[] = {
        { "scale 2 on 1920x1200", 2.0f, 1020.0f / 817.0f, 1020.0f / 817.0f },
        { "fits", 0.7f, 4.0f, 0.7f },
        { "display smaller than the minimum", 1.0f, ScalableMultiPageOpenGLEditor::getMaximumScale ({ 0, 0, 320, 240 }), 0.5f },
        { "one-pixel display", 1.0f, ScalableMultiPageOpenGLEditor::getMaximumScale ({ 0, 0, 1, 1 }), 0.5f },
    };

    for (const auto& row : openings)
        EXPECT_FLOAT_EQ (ScalableMultiPageOpenGLEditor::getOpeningScale (row.stored, 0.5f, row.maxScale), row.expected) << row.name;
}

TEST_F (EditorFixture, OpensAtTheScaleWithinTheDisplayLimitAndWritesItBack)
{
    SKIP_WITHOUT_DISPLAY();

    struct Row { const char* name; float uiScale; };
    const Row rows[] = { { "scale 1", 1.0f }, { "scale 2", 2.0f }, { "minimum", 0.5f }, { "scale 0.8", 0.8f } };

    for (const auto& row : rows)
    {
        processor->uiscale->setPlainValueNotifyingHost (row.uiScale);
        TestEditor editor (*processor, log);

        const auto maxScale = ScalableMultiPageOpenGLEditor::getMaximumScale (editorUserArea (editor));
        const auto s = juce::jmin (maxScale, row.uiScale);
        EXPECT_EQ (editor.getWidth(), static_cast<int> (1000.0f * s)) << row.name;
        EXPECT_EQ (editor.getHeight(), static_cast<int> (817.0f * s)) << row.name;
        EXPECT_FLOAT_EQ (processor->uiscale->get(), static_cast<float> (editor.getWidth()) / 1000.0f) << row.name;

        auto& limits = editor.getSizeConstrainer();
        EXPECT_EQ (limits.getMinimumWidth(), 500) << row.name;
        EXPECT_EQ (limits.getMinimumHeight(), 408) << row.name;
        EXPECT_DOUBLE_EQ (limits.getFixedAspectRatio(), 1000.0 / 817.0) << row.name;
    }

    // On the 1920 x 1200 screen of the test run the height bound is 0.85 x 1200 = 1020.
    if (hasDisplay() && juce::Desktop::getInstance().getDisplays().displays.getFirst().userArea.getHeight() == 1200)
    {
        processor->uiscale->setPlainValueNotifyingHost (2.0f);
        TestEditor editor (*processor, log);
        EXPECT_EQ (editor.getWidth(), 1248);
        EXPECT_FLOAT_EQ (processor->uiscale->get(), 1.248f);
    }
}

TEST_F (EditorFixture, CornerDragsStayWithinLimitsAndKeepTheAspectRatio)
{
    SKIP_WITHOUT_DISPLAY();

    TestEditor editor (*processor, log);
    auto& limits = editor.getSizeConstrainer();

    struct Row { const char* name; juce::Rectangle<int> requested; };
    const Row rows[] = {
        { "too small", { 0, 0, 300, 200 } },
        { "wide", { 0, 0, 900, 500 } },
        { "huge", { 0, 0, 10000, 9000 } },
    };

    for (const auto& row : rows)
    {
        limits.setBoundsForComponent (&editor, row.requested, false, false, true, true);
        EXPECT_GE (editor.getWidth(), 500) << row.name;
        EXPECT_GE (editor.getHeight(), 408) << row.name;
        EXPECT_LE (editor.getWidth(), limits.getMaximumWidth()) << row.name;
        EXPECT_LE (editor.getHeight(), limits.getMaximumHeight()) << row.name;
        EXPECT_NEAR (static_cast<double> (editor.getWidth()) / editor.getHeight(), 1000.0 / 817.0, 0.005) << row.name;
        EXPECT_FLOAT_EQ (processor->uiscale->get(), static_cast<float> (editor.getWidth()) / 1000.0f) << row.name;
    }
}

TEST_F (EditorFixture, ActionMessagesResizeAndRecolour)
{
    SKIP_WITHOUT_DISPLAY();

    TestEditor editor (*processor, log);
    ASSERT_TRUE (editor.waitForPages());

    // The host may go beyond the display: 4 gives 4000 x 3268 on any screen.
    processor->uiscale->setPlainValueNotifyingHost (4.0f);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getWidth() == 4000; }, 2000));
    EXPECT_EQ (editor.getHeight(), 3268);
    EXPECT_EQ (editor.getNavigationBarHeight(), 128);
    EXPECT_EQ (editor.getMainPage()->getBounds(), juce::Rectangle<int> (0, 128, 4000, 3268 - 128));

    processor->uiscale->setPlainValueNotifyingHost (1.0f);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getWidth() == 1000; }, 2000));
    EXPECT_EQ (editor.getHeight(), 817);
    EXPECT_EQ (editor.getNavigationBarHeight(), 32);

    const int changesBefore = log.lookAndFeelChanges;
    processor->colorscheme->setValueNotifyingHost (processor->colorscheme->convertTo0to1 (2.0f));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return log.lookAndFeelChanges > changesBefore; }, 2000));
    EXPECT_EQ (editor.findColour (VelnorColourIds::backgroundColourId), juce::Colour (0xff000000));
    EXPECT_EQ (editor.getMainPage()->findColour (VelnorColourIds::accentColourId), juce::Colour (0xff78d9ce));

    // A restored state without notifications: the message alone brings scheme and size.
    processor->colorscheme->setValue (processor->colorscheme->convertTo0to1 (0.0f));
    processor->uiscale->setValue (processor->uiscale->convertToNormalised (0.75f));
    processor->sendActionMessage (VelnorIds::processorStateRestored);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getWidth() == 750; }, 2000));
    EXPECT_EQ (editor.getHeight(), 612);
    EXPECT_EQ (editor.findColour (VelnorColourIds::backgroundColourId), juce::Colour (0xfffafaf7));

    const auto boundsBefore = editor.getBounds();
    const int changesAfter = log.lookAndFeelChanges;
    processor->sendActionMessage ("something_else");
    pumpMessagesFor (100);
    EXPECT_EQ (editor.getBounds(), boundsBefore);
    EXPECT_EQ (log.lookAndFeelChanges, changesAfter);
}

TEST_F (EditorFixture, PageSwitchingNeverDeletesAPage)
{
    SKIP_WITHOUT_DISPLAY();

    auto editor = std::make_unique<TestEditor> (*processor, log);

    // Before the decision: corner (and tester) only; showMainPage does nothing.
    EXPECT_EQ (editor->getNavigationBar(), nullptr);
    editor->showMainPage();
    EXPECT_EQ (editor->getCurrentPage(), nullptr);

    ASSERT_TRUE (editor->waitForPages());
    ASSERT_EQ (editor->mainPageFlags.size(), 3u);
    EXPECT_FALSE (editor->mainPageFlags[1]);
    EXPECT_FALSE (editor->mainPageFlags[2]);

    auto& bar = editor->bar();
    auto* mainPage = editor->getMainPage();
    auto* settings = bar.settingsPage.get();
    auto* library = bar.libraryPreview.get();

    ASSERT_EQ (editor->getCurrentPage(), mainPage);
    EXPECT_EQ (mainPage->editor, editor.get());
    EXPECT_EQ (mainPage->getParentComponent(), editor.get());
    ASSERT_EQ (bar.calls.size(), 1u);
    EXPECT_TRUE (bar.calls.back().isMainPage);
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, editor->getWidth(), editor->getNavigationBarHeight()));

    struct Step { const char* name; std::function<void()> action; VelnorPage* expected; };
    const std::vector<Step> steps = {
        { "bar requests settings", [&] { bar.requestPage (settings); }, settings },
        { "page shows another page", [&] { settings->showPage (library); }, library },
        { "page exits", [&] { library->exitPage(); }, mainPage },
        { "main page shown again", [&] { editor->showMainPage(); }, mainPage },
        { "bar requests library", [&] { bar.requestPage (library); }, library },
        { "bar closes page", [&] { bar.closePage(); }, mainPage },
    };

    for (const auto& step : steps)
    {
        auto* previous = editor->getCurrentPage();
        const auto hiddenBefore = log.hidden;
        const auto shownBefore = log.shown;

        step.action();

        EXPECT_EQ (log.deleted, 0) << step.name;
        EXPECT_EQ (editor->getCurrentPage(), step.expected) << step.name;
        EXPECT_EQ (log.hidden, hiddenBefore + 1) << step.name;
        EXPECT_EQ (log.shown, shownBefore + 1) << step.name;
        EXPECT_EQ (step.expected->editor, editor.get()) << step.name;
        EXPECT_EQ (step.expected->getParentComponent(), editor.get()) << step.name;
        EXPECT_TRUE (step.expected->isVisible()) << step.name;
        EXPECT_EQ (step.expected->getBounds(), juce::Rectangle<int> (0, editor->getNavigationBarHeight(), editor->getWidth(),
                                                                     editor->getHeight() - editor->getNavigationBarHeight())) << step.name;

        if (previous != step.expected)
        {
            EXPECT_EQ (previous->editor, nullptr) << step.name;
            EXPECT_EQ (previous->getParentComponent(), nullptr) << step.name;
        }

        EXPECT_EQ (bar.calls.back().page, step.expected) << step.name;
        EXPECT_EQ (bar.calls.back().isMainPage, step.expected == mainPage) << step.name;
    }

    // A hidden page's requests go nowhere.
    settings->exitPage();
    EXPECT_EQ (editor->getCurrentPage(), mainPage);

    // The always-on-top corner stays above every page.
    auto* corner = editor->getChildComponent (editor->getNumChildComponents() - 1);
    EXPECT_NE (dynamic_cast<VelnorResizableCornerComponent*> (corner), nullptr);

    editor.reset();
    EXPECT_EQ (log.deleted, 4);     // main, settings and both previews
}

TEST_F (EditorFixture, TooltipWindowLivesAsLongAsTheLastEditor)
{
    SKIP_WITHOUT_DISPLAY();

    auto first = std::make_unique<TestEditor> (*processor, log);
    std::weak_ptr<juce::TooltipWindow> window = first->getTooltipWindow();
    ASSERT_FALSE (window.expired());
    ASSERT_TRUE (first->waitForPages());

    auto second = std::make_unique<TestEditor> (*processor, log);
    EXPECT_EQ (second->getTooltipWindow(), window.lock());
    ASSERT_TRUE (second->waitForPages());

    // The window carries the second editor's look and feel; it must not keep it.
    EXPECT_EQ (&window.lock()->getLookAndFeel(), &second->getVelnorLookAndFeel());
    second.reset();
    ASSERT_FALSE (window.expired());
    EXPECT_EQ (dynamic_cast<VelnorLookAndFeel*> (&window.lock()->getLookAndFeel()), nullptr);

    first.reset();
    EXPECT_TRUE (window.expired());

    auto third = std::make_unique<TestEditor> (*processor, log);
    EXPECT_FALSE (third->getTooltipWindow() == nullptr);
}

namespace
{
class TestParameterControl : public juce::Component,
                             public ParameterControl
{
public:
    explicit TestParameterControl (juce::AudioProcessorParameter* p) : parameter (p) {}
    juce::AudioProcessorParameter* getControlledParameter() const override { return parameter; }

private:
    juce::AudioProcessorParameter* parameter;
};
} // namespace

TEST_F (EditorFixture, HostHighlightAndControlIdentification)
{
    SKIP_WITHOUT_DISPLAY();

    TestEditor editor (*processor, log);
    const auto gainIndex = processor->gain->getParameterIndex();

    editor.setControlHighlight ({ gainIndex, true, juce::Colours::orange });
    EXPECT_TRUE (processor->gain->highlighted);
    EXPECT_EQ (processor->gain->highlightColour, juce::Colours::orange);

    editor.setControlHighlight ({ gainIndex, false, juce::Colours::orange });
    EXPECT_FALSE (processor->gain->highlighted);

    // Indices outside the list are ignored.
    editor.setControlHighlight ({ -1, true, juce::Colours::red });
    editor.setControlHighlight ({ processor->getParameters().size(), true, juce::Colours::red });

    TestParameterControl control (processor->gain);
    juce::Label label;
    TestParameterControl unbound (nullptr);
    EXPECT_EQ (editor.getControlParameterIndex (control), gainIndex);
    EXPECT_EQ (editor.getControlParameterIndex (label), -1);
    EXPECT_EQ (editor.getControlParameterIndex (unbound), -1);

    ParameterRadioButton radio (processor->colorscheme, 2, nullptr);
    EXPECT_EQ (editor.getControlParameterIndex (radio), processor->colorscheme->getParameterIndex());
}

TEST (ResizeGrip, SegmentsFivePixelsApartFromTheCorner)
{
    struct Row { const char* name; int w, h; int segments; };
    const Row rows[] = { { "26 x 26", 26, 26, 5 }, { "4 high", 30, 4, 0 }, { "exactly 5", 5, 9, 1 } };

    for (const auto& row : rows)
    {
        const auto path = VelnorResizableCornerComponent::createGripPath (row.w, row.h);
        juce::Path::Iterator it (path);
        int starts = 0;
        std::vector<juce::Line<float>> lines;
        juce::Point<float> start;

        while (it.next())
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
            {
                ++starts;
                start = { it.x1, it.y1 };
            }
            else if (it.elementType == juce::Path::Iterator::lineTo)
                lines.push_back ({ start, { it.x1, it.y1 } });
        }

        EXPECT_EQ (starts, row.segments) << row.name;

        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto offset = 5.0f * static_cast<float> (i);
            EXPECT_EQ (lines[i].getStart(), juce::Point<float> (row.w + 0.5f, row.h - offset + 0.5f)) << row.name;
            EXPECT_EQ (lines[i].getEnd(), juce::Point<float> (row.w - offset + 0.5f, row.h + 0.5f)) << row.name;
        }
    }
}
