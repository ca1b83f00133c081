#include "MainPartsTestSupport.h"

#include "pages/main/TutorialManager.h"

namespace
{
struct Page : juce::Component
{
    Page() { target.setBounds (100, 300, 80, 40); addAndMakeVisible (target); }
    juce::Component target;
};

class TutorialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setSize (800, 600);
        tutorial.addStep ("Welcome.");
        tutorial.addStep ("This control.", &page.target);
        tutorial.addStep ("Up here.", [] { return juce::Rectangle<int> (-20, 10, 100, 30); });
        tutorial.onFinished = [this] (bool runAgain) { finished.push_back (runAgain); };
    }

    void showPage()
    {
        page.setVisible (true);
    }

    TutorialManager::Bubble& bubble() { return *tutorial.overlay->bubble; }

    Page page;
    TutorialManager tutorial { page };
    std::vector<bool> finished;
};
} // namespace

TEST_F (TutorialTest, WaitsForAShowingPageThenStartsOnce)
{
    tutorial.shouldStart = [] { return true; };

    // Visible inside a hidden container (a preview on a page not shown): it waits and polls.
    juce::Component container;
    container.addChildComponent (page);
    page.setVisible (true);
    tutorial.startWhenVisible();
    EXPECT_TRUE (tutorial.isWaiting());
    EXPECT_FALSE (tutorial.isRunning());
    tutorial.startWhenVisible();   // a second request changes nothing
    EXPECT_TRUE (tutorial.isWaiting());

    container.setVisible (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return tutorial.isRunning(); }, 2000));
    EXPECT_FALSE (tutorial.isWaiting());
    EXPECT_EQ (tutorial.currentStep, 0);
    ASSERT_NE (tutorial.overlay, nullptr);
    EXPECT_EQ (tutorial.overlay->getBounds(), page.getLocalBounds());
    container.removeChildComponent (&page);

    // Untargeted: centred, no arrow.
    EXPECT_EQ (bubble().getWidth(), 260);
    EXPECT_EQ (bubble().getHeight(), 90);
    EXPECT_EQ (bubble().getPosition(), juce::Point<int> (400 - 130, 300 - 45));
    EXPECT_EQ (bubble().nextButton.getButtonText(), "Next 1/3");
    EXPECT_TRUE (bubble().exitButton.isVisible());

    // The wash lets clicks through outside the bubble.
    EXPECT_FALSE (tutorial.overlay->hitTest (10, 10));
    EXPECT_TRUE (tutorial.overlay->hitTest (400, 300));
}

TEST_F (TutorialTest, AutomaticStartAsksFirstAndAManualOneDoesNot)
{
    showPage();
    tutorial.shouldStart = [] { return false; };
    tutorial.startWhenVisible();
    EXPECT_FALSE (tutorial.isRunning());
    tutorial.startWhenVisible (false);
    EXPECT_TRUE (tutorial.isRunning());
}

TEST_F (TutorialTest, BubblesSitOnTheirAreaAndExitReportsFalse)
{
    showPage();
    tutorial.startWhenVisible();
    bubble().nextButton.triggerClick();
    pumpMessagesFor (20);

    // Room above the target: the bubble touches it from above, arrow at its centre.
    ASSERT_EQ (tutorial.currentStep, 1);
    EXPECT_EQ (bubble().getX(), 100);
    EXPECT_EQ (bubble().getBottom(), 300);
    EXPECT_EQ (bubble().arrowTarget, juce::Point<float> (140.0f, 320.0f) - bubble().getPosition().toFloat());

    bubble().nextButton.triggerClick();
    pumpMessagesFor (20);

    // No room above and left of the page: below the area, at x 0, with the checkbox.
    ASSERT_EQ (tutorial.currentStep, 2);
    EXPECT_EQ (bubble().getPosition(), juce::Point<int> (0, 48));
    EXPECT_TRUE (bubble().isLast);
    EXPECT_TRUE (bubble().runAgainBox.isVisible());
    EXPECT_FALSE (bubble().exitButton.isVisible());
    EXPECT_EQ (bubble().nextButton.getButtonText(), "Next 3/3");

    // Resizing the page: the owner re-covers it; the bubble stays.
    const auto where = bubble().getPosition();
    page.setSize (900, 700);
    tutorial.overlay->setBounds (page.getLocalBounds());
    EXPECT_EQ (bubble().getPosition(), where);

    tutorial.stop (true);
    EXPECT_EQ (finished, std::vector<bool> { false });
    EXPECT_EQ (tutorial.overlay, nullptr);
    EXPECT_EQ (tutorial.currentStep, -1);
}

TEST_F (TutorialTest, TheLastNextReportsRunAgainAndExitButtonEndsTheTour)
{
    showPage();
    tutorial.startWhenVisible();
    bubble().nextButton.triggerClick();
    pumpMessagesFor (20);
    bubble().nextButton.triggerClick();
    pumpMessagesFor (20);

    auto& box = bubble().runAgainBox;
    box.mouseUp (mouseAt (box, { 3.0f, 3.0f }));
    EXPECT_TRUE (box.ticked);
    bubble().nextButton.triggerClick();
    pumpMessagesFor (20);
    EXPECT_EQ (finished, std::vector<bool> { true });
    EXPECT_FALSE (tutorial.isRunning());

    tutorial.startWhenVisible (false);
    ASSERT_TRUE (tutorial.isRunning());
    bubble().exitButton.triggerClick();
    pumpMessagesFor (20);
    EXPECT_EQ (finished, (std::vector<bool> { true, false }));
    EXPECT_FALSE (tutorial.isRunning());
}

// A step's hook runs each time that step is shown, before the bubble (and even without a
// wash, as when an owner drives the steps itself); any button wired to the manager advances
// the tour, and past the last step it ends it.
TEST_F (TutorialTest, StepHookRunsOnShowAndAnyWiredButtonAdvances)
{
    int shown = 0;
    int stepWhenShown = -1;
    tutorial.steps[1].onShow = [&]
    {
        ++shown;
        stepWhenShown = tutorial.currentStep;
        EXPECT_TRUE (tutorial.overlay == nullptr || tutorial.overlay->bubble == nullptr
                     || tutorial.overlay->bubble->nextButton.getButtonText() == "Next 1/3")
            << "runs before the step's bubble is built";
    };

    tutorial.showStep (1);
    EXPECT_EQ (shown, 1) << "also without a wash";
    EXPECT_EQ (tutorial.overlay, nullptr);
    tutorial.stop (false);

    showPage();
    tutorial.startWhenVisible();
    ASSERT_TRUE (tutorial.isRunning());
    EXPECT_EQ (shown, 1) << "step 0 has no hook";

    juce::TextButton elsewhere;
    elsewhere.addListener (&tutorial);
    elsewhere.triggerClick();
    pumpMessagesFor (20);
    EXPECT_EQ (tutorial.currentStep, 1);
    EXPECT_EQ (shown, 2);
    EXPECT_EQ (stepWhenShown, 1);
    EXPECT_EQ (bubble().nextButton.getButtonText(), "Next 2/3");

    elsewhere.triggerClick();
    pumpMessagesFor (20);
    EXPECT_EQ (tutorial.currentStep, 2);
    EXPECT_EQ (shown, 2) << "once per showing";

    elsewhere.triggerClick();
    pumpMessagesFor (20);
    EXPECT_FALSE (tutorial.isRunning());
    EXPECT_EQ (tutorial.overlay, nullptr);
    EXPECT_EQ (finished, std::vector<bool> { false });
    elsewhere.removeListener (&tutorial);
}

TEST (TutorialLayout, BubbleButtonsAndEmptyAreas)
{
    TutorialManager::Bubble bubble;
    bubble.setSize (260, 90);
    // Content 216 x 46 at (22, 22); buttons row 20 high at its bottom.
    EXPECT_EQ (bubble.nextButton.getBounds(), juce::Rectangle<int> (163, 48, 75, 20));
    EXPECT_EQ (bubble.exitButton.getBounds(), juce::Rectangle<int> (103, 48, 50, 20));
    EXPECT_EQ (bubble.runAgainBox.getBounds(), juce::Rectangle<int> (22, 48, 90, 20));
    EXPECT_EQ (bubble.textArea, juce::Rectangle<int> (22, 22, 216, 26));

    // A target with no arrow point: the arrow points at the box's own centre.
    bubble.hasTarget = true;
    const auto shape = bubble.makeShape();
    EXPECT_TRUE (shape.getBounds().getWidth() > 0.0f);
    EXPECT_TRUE (std::isfinite (shape.getLength()));
}
