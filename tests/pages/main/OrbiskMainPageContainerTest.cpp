#include "pages/main/MainPageTestSupport.h"

#include "ui/ManagedOpenGLRenderer.h"
#include "ui/VelnorColourIds.h"

#include <ostream>

namespace juce
{
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << "(" << r.getX() << ", " << r.getY() << ", " << r.getWidth() << ", " << r.getHeight() << ")";
}
} // namespace juce

class MainPageContainerTest : public MainPageFixture
{
};

TEST_F (MainPageContainerTest, InsetsThePageOnThreeSidesByTheScale)
{
    for (float scale : { 1.0f, 2.0f, 0.5f })
    {
        setScale (scale);
        auto& c = makeContainer();
        c.setSize (1000, 785);
        const int a = static_cast<int> (5.0f * scale);
        EXPECT_EQ (c.mainPage.getBounds(), juce::Rectangle<int> (a, a, 1000 - 2 * a, 785 - a)) << scale;
    }
    auto& c = makeContainer();
    c.setSize (3, 2);
    EXPECT_GE (c.mainPage.getWidth(), 0);
    EXPECT_GE (c.mainPage.getHeight(), 0);
}

TEST_F (MainPageContainerTest, LockStripAtScaleOneAndWhenNarrow)
{
    auto& strip = makeContainer().navComponent;
    EXPECT_EQ (strip.getPreferredWidth(), 188);
    strip.setSize (188, 32);
    const juce::Rectangle<int> expected[] { { 64, 6, 36, 20 }, { 100, 6, 36, 20 }, { 136, 6, 36, 20 }, { 8, 6, 36, 20 } };
    const char* names[] { "Mix Lock", "Echo Lock", "Tone Lock", "Mute Dry" };
    const char* texts[] { "MIX", "ECHO", "TONE", "BUSS" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (strip.lockButtons[i]->getBounds(), expected[i]) << texts[i];
        EXPECT_EQ (strip.lockButtons[i]->getName(), names[i]);
        EXPECT_EQ (strip.lockButtons[i]->getButtonText(), texts[i]);
        EXPECT_FLOAT_EQ (strip.lockButtons[i]->backgroundAlpha, 0.0f);
        EXPECT_FALSE (strip.lockButtons[i]->getTooltip().isEmpty());
    }
    EXPECT_EQ (strip.padlock.getBounds(), juce::Rectangle<int> (44, 6, 20, 20));

    strip.setSize (60, 32);
    EXPECT_EQ (strip.lockButtons[3]->getWidth(), 0);
    for (auto& b : strip.lockButtons)
        EXPECT_GE (b->getWidth(), 0);
}

TEST_F (MainPageContainerTest, LockSwitchesFlipTheirParametersInAGesture)
{
    auto& strip = makeContainer().navComponent;
    for (auto [i, id] : { std::pair<size_t, const char*> { 0, "mix_lock" }, { 1, "echo_lock" }, { 2, "tone_lock" }, { 3, "buss" } })
    {
        host.clear();
        const float before = plainValue (*processor, id);
        strip.lockButtons[i]->triggerClick();
        pumpMessagesFor (10);
        EXPECT_NE (plainValue (*processor, id), before) << id;
        EXPECT_EQ (host.kindsFor (parameterIndex (*processor, id)), "bse") << id;
    }
}

TEST_F (MainPageContainerTest, BackgroundInSoftwareAndClearColourForOpenGL)
{
    auto& software = makeContainer (false);
    auto image = software.createComponentSnapshot (software.getLocalBounds());
    const auto background = lookAndFeel->findColour (VelnorColourIds::backgroundColourId);
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), background.getARGB());

    auto& gl = makeContainer (true);
    auto glImage = gl.createComponentSnapshot (gl.getLocalBounds());
    EXPECT_EQ (glImage.getPixelAt (1, 1).getAlpha(), 0);

    // The renderer clears to the colour's own components: opaque stays exactly 1.
    ManagedOpenGLRenderer renderer (&gl, processor.get(), false);
    processor->currentRenderer = &renderer;
    lookAndFeel->setColourScheme (1);
    gl.sendLookAndFeelChange();
    const auto wanted = lookAndFeel->findColour (VelnorColourIds::backgroundColourId);
    const auto clear = renderer.getClearColour();
    EXPECT_FLOAT_EQ (clear[0], wanted.getFloatRed());
    EXPECT_FLOAT_EQ (clear[1], wanted.getFloatGreen());
    EXPECT_FLOAT_EQ (clear[2], wanted.getFloatBlue());
    EXPECT_FLOAT_EQ (clear[3], 1.0f);
    processor->currentRenderer = nullptr;
}

TEST_F (MainPageContainerTest, PadlockFollowsEverySchemeSwitch)
{
    auto& strip = makeContainer().navComponent;
    strip.setSize (188, 32);
    for (int scheme : { 1, 2, 0, 1 })
    {
        lookAndFeel->setColourScheme (scheme);
        container->sendLookAndFeelChange();
        (void) strip.padlock.createComponentSnapshot (strip.padlock.getLocalBounds());
        EXPECT_EQ (strip.padlock.currentColour, strip.padlock.findColour (juce::ToggleButton::textColourId)) << scheme;
    }
}

TEST_F (MainPageContainerTest, TutorialRequestIsConsumedWhenShown)
{
    processor->settingsFile.setValue ("hasSeenOrbiskTutorial", true);
    auto& c = makeContainer();
    EXPECT_FALSE (c.mainPage.tutorial.waiting) << "a seen tour does not arm itself";

    c.pageShown (nullptr);
    EXPECT_FALSE (c.mainPage.tutorial.waiting);

    processor->transientProperties.setValue ("shouldRunTutorial", true);
    c.pageShown (nullptr);
    EXPECT_FALSE (processor->transientProperties.getBoolValue ("shouldRunTutorial"));
    EXPECT_TRUE (c.mainPage.tutorial.waiting || c.mainPage.tutorial.currentStep >= 0)
        << "a user request runs the tour even when it was seen";
}

// Every container arms its page's tour alike. One held the way the library and save pages
// hold their previews (in a pane that takes no clicks) drops its pending start, so it never
// shows a bubble that no click could reach; a free one shows the tour.
TEST_F (MainPageContainerTest, EveryPageArmsTheTourButOnlyAClickablePageShowsIt)
{
    auto& free = makeContainer();
    auto preview = std::make_unique<OrbiskMainPageContainer> (*processor, timerSource.get(), false);
    juce::Component pane;
    pane.setSize (1000, 785);
    free.setVisible (true);
    pane.setVisible (true);
    pane.addAndMakeVisible (*preview);
    preview->setInterceptsMouseClicks (false, false);
    preview->setBounds (pane.getLocalBounds());

    for (auto* c : { &free, preview.get() })
    {
        EXPECT_EQ (c->mainPage.tutorial.steps.size(), 10u);
        EXPECT_TRUE (c->mainPage.tutorial.steps.front().untargeted);
        EXPECT_TRUE (c->mainPage.tutorial.steps.back().untargeted);
        EXPECT_TRUE (c->mainPage.tutorial.waiting);
    }

    EXPECT_TRUE (pumpMessagesUntil ([&] { return free.mainPage.tutorial.isRunning(); }, 2000));
    pumpMessagesFor (120);
    EXPECT_NE (free.mainPage.tutorial.overlay, nullptr);
    EXPECT_FALSE (preview->mainPage.tutorial.isRunning());
    EXPECT_FALSE (preview->mainPage.tutorial.waiting) << "a start that could never be answered is dropped";
    EXPECT_EQ (preview->mainPage.tutorial.overlay, nullptr);
    pane.removeChildComponent (preview.get());
}
