#include "EditorTestSupport.h"

#include "ui/OGLTester.h"

TEST (OGLTester, VersionTextDecidesThePass)
{
    struct Row { const char* name; const char* text; double version; bool passes; };
    const Row rows[] = {
        { "Mesa compatibility profile", "4.5 (Compatibility Profile) Mesa 23.2.1", 4.5, true },
        { "2.1", "2.1", 2.1, true },
        { "exactly 1.3", "1.3", 1.3, true },
        { "1.2 is too old", "1.2.1 vendor", 1.2, false },
        { "empty", "", 0.0, false },
        { "absent", nullptr, 0.0, false },
        { "not a number", "OpenGL ES", 0.0, false },
    };

    for (const auto& row : rows)
    {
        EXPECT_DOUBLE_EQ (OGLTester::parseVersion (row.text), row.version) << row.name;

        // Not on screen, so the tester's own context never reports: the row's text decides.
        bool reported = false;
        bool result = ! row.passes;
        OGLTester tester (true, [&] (bool passed) { reported = true; result = passed; });
        tester.reportContextVersion (row.text);

        ASSERT_TRUE (pumpMessagesUntil ([&] { return reported; }, 1000)) << row.name;
        EXPECT_EQ (result, row.passes) << row.name;
        EXPECT_EQ (tester.getState(), row.passes ? OGLTester::passed : OGLTester::failed) << row.name;
    }
}

TEST (OGLTester, NotWantedReportsFalseAtOnceWithoutAContext)
{
    bool reported = false;
    bool result = true;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    OGLTester tester (false, [&] (bool passed) { reported = true; result = passed; });
    EXPECT_FALSE (tester.hasContext());

    // A passing version must not matter when OpenGL is not wanted.
    tester.reportContextVersion ("4.6");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reported; }, 1000));
    EXPECT_FALSE (result);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 300.0);
}

TEST (OGLTester, AContextThatNeverReportsTimesOutAfterFiftyTicks)
{
    int reports = 0;
    bool result = true;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    OGLTester tester (true, [&] (bool passed) { ++reports; result = passed; });
    EXPECT_TRUE (tester.hasContext());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return reports > 0; }, 3000));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_FALSE (result);
    EXPECT_GE (elapsed, 50.0 * OGLTester::tickIntervalMs * 0.8) << "waited " << elapsed << " ms";

    pumpMessagesFor (100);
    EXPECT_EQ (reports, 1);
}

TEST_F (EditorFixture, OpenGLOffPaintsInSoftwareWithoutAContext)
{
    SKIP_WITHOUT_DISPLAY();

    processor->useOGL->setValueNotifyingHost (0.0f);
    TestEditor editor (*processor, log);
    EXPECT_TRUE (editor.isTesting());
    EXPECT_EQ (editor.getNumChildComponents(), 2);     // the tester and the corner

    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (editor.waitForPages (1000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 300.0);

    EXPECT_EQ (editor.decisions, std::vector<bool> { false });
    EXPECT_EQ (editor.mainPageFlags.front(), false);
    EXPECT_FALSE (editor.isTesting());
    EXPECT_FALSE (editor.isUsingOpenGL());
    EXPECT_EQ (editor.getOpenGLContext(), nullptr);
    EXPECT_EQ (processor->currentRenderer, nullptr);

    for (auto* child : editor.getChildren())
        EXPECT_EQ (dynamic_cast<OGLTester*> (child), nullptr);
}

// With OpenGL wanted the test runs; its result (a pass where the editor is on screen with a
// working driver, else a fail or the 50-tick timeout) must be applied consistently. The
// editor is not put on the desktop: under a bare X server without a window manager the
// framework's window setup aborts the process.
TEST_F (EditorFixture, OpenGLOnRunsTheTestAndAppliesItsResult)
{
    SKIP_WITHOUT_DISPLAY();

    processor->useOGL->setValueNotifyingHost (1.0f);

    {
        TestEditor editor (*processor, log);
        EXPECT_TRUE (editor.isTesting());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (editor.waitForPages (5000));
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        ASSERT_EQ (editor.decisions.size(), 1u);
        const bool usingOpenGL = editor.decisions.front();
        std::cout << "[ info ] OpenGL " << (usingOpenGL ? "in use" : "unavailable, software") << " after " << elapsed << " ms\n";

        EXPECT_EQ (editor.mainPageFlags.front(), usingOpenGL);
        EXPECT_EQ (editor.isUsingOpenGL(), usingOpenGL);
        EXPECT_EQ (processor->currentRenderer, usingOpenGL ? static_cast<ManagedOpenGLRenderer*> (&editor) : nullptr);
        EXPECT_LT (elapsed, 2000.0);     // about 0.5 s at most, plus scheduling

        if (usingOpenGL)
        {
            editor.setClearColour (0.25f, 0.5f, 0.75f, 1.0f);
            EXPECT_EQ (editor.getClearColour(), (std::array<float, 4> { 0.25f, 0.5f, 0.75f, 1.0f }));
            ASSERT_NE (editor.getOpenGLContext(), nullptr);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getOpenGLContext()->isAttached(); }, 2000));
            pumpMessagesFor (200);
        }

        // A change of the setting does not affect the open editor.
        processor->useOGL->setValueNotifyingHost (0.0f);
        pumpMessagesFor (50);
        EXPECT_EQ (editor.isUsingOpenGL(), usingOpenGL);
    }

    EXPECT_EQ (processor->currentRenderer, nullptr);
}
