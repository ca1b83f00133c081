#include "OrbiskEditorTestSupport.h"

#include "ui/ManagedTimer.h"
#include "pages/editor/PlaceholderPage.h"

namespace
{
// Stands for a page animation: repaints its page on every tick of the editor's timer.
class Animation : public juce::Component,
                  public ManagedTimer
{
public:
    explicit Animation (ManagedTimerSource& timerSource) : ManagedTimer (&timerSource) {}

    void managedTimerCallback() override
    {
        ++ticks;
        phase = (phase + 1) % 20;
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::orange.withAlpha (static_cast<float> (phase) / 20.0f));
        g.fillRect (getLocalBounds());
    }

    int ticks = 0;
    int phase = 0;
};
// A main page that owns a running animation, as real pages own their widgets.
class AnimatedPage : public PlaceholderPage
{
public:
    AnimatedPage (ManagedTimerSource& timerSource, VelnorParameterFloat* scale)
        : PlaceholderPage ("Main page", true, 188, scale), animation (timerSource)
    {
        addAndMakeVisible (animation);
        animation.setBounds (20, 20, 100, 100);
    }

    Animation animation;
};

class AnimatedEditor : public OrbiskEditor
{
public:
    using OrbiskEditor::OrbiskEditor;

    std::unique_ptr<VelnorPage> createMainPage (bool) override
    {
        return std::make_unique<AnimatedPage> (*this, processor->uiscale);
    }
};
} // namespace

// A scale from a saved project that lies outside the parameter's range is clamped by the
// parameter; the editor never gets an empty or negative size from it.
TEST_F (OrbiskEditorFixture, ScalesFromAProjectAreClampedIntoTheRange)
{
    SKIP_WITHOUT_DISPLAY();

    auto editor = makeEditor();

    struct Row { double stored; int width, height; };
    for (const auto& row : { Row { 0.0, 500, 408 }, Row { -3.0, 500, 408 }, Row { 1000.0, 4000, 3268 }, Row { 1.0, 1000, 817 } })
    {
        SCOPED_TRACE (row.stored);
        auto state = processor->getProcessorState();
        state.getDynamicObject()->setProperty ("uiscale", row.stored);
        processor->setProcessorState (state, false, false);
        pumpMessagesFor (50);

        EXPECT_EQ (editor->getWidth(), row.width);
        EXPECT_EQ (editor->getHeight(), row.height);
    }
}

// The editor goes while everything that can be live is: the OpenGL context drawing, a
// tooltip on screen and an animation ticking on the main page.
TEST_F (OrbiskEditorFixture, DestroyingTheEditorWhileItIsBusyIsClean)
{
    SKIP_WITHOUT_DISPLAY();

    for (const auto openGL : { true, false })
    {
        SCOPED_TRACE (openGL ? "OpenGL" : "software");
        processor->useOGL->setValueNotifyingHost (openGL ? 1.0f : 0.0f);

        auto editor = std::make_unique<AnimatedEditor> (*processor);
        ASSERT_TRUE (showOnDesktop (*editor));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getNavigationBar() != nullptr; }, 5000));
        EXPECT_EQ (editor->isUsingOpenGL(), openGL);

        auto* page = dynamic_cast<AnimatedPage*> (editor->getMainPage());
        ASSERT_NE (page, nullptr);

        ASSERT_TRUE (pumpMessagesUntil ([&] { return page->animation.ticks >= 3; }, 2000));

        auto tooltips = editor->getTooltipWindow();
        ASSERT_NE (tooltips, nullptr);
        tooltips->displayTip (editor->localPointToGlobal (juce::Point<int> (200, 200)), "A tip on show");
        EXPECT_TRUE (tooltips->isVisible());
        pumpMessagesFor (20);

        editor.reset();
        pumpMessagesFor (50);
        EXPECT_EQ (processor->currentRenderer, nullptr);

        // The shared tooltip window outlives the editor while someone holds it, without
        // the editor's look and feel.
        EXPECT_NE (&tooltips->getLookAndFeel(), nullptr);
        tooltips->hideTip();
        tooltips.reset();
    }
}
