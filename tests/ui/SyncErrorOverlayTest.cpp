#include "EditorTestSupport.h"

#include "ui/SyncErrorOverlay.h"

namespace
{
SyncOutcome makeFailure (int code, juce::String payloadVersion)
{
    SyncOutcome outcome;
    outcome.status = SyncOutcome::failed;
    outcome.code = code;
    outcome.step = "copy";
    outcome.path = "/presets/Factory/a.vlx";
    outcome.systemError = "13 Permission denied";
    outcome.detail = "copy failed";
    outcome.payloadVersion = payloadVersion;
    return outcome;
}

constexpr const char* acknowledgedKey = "sync_error_acknowledged";
} // namespace

TEST (SyncErrorOverlay, MessageLinesFollowTheCodeAndLeaveOutEmptyFields)
{
    struct Row { const char* name; int code; bool path, systemError, log; const char* sentenceStart; int lineCount; };
    const Row rows[] = {
        { "code 2, all fields", 2, true, true, true, "The preset folder is not writable.", 10 },
        { "code 3", 3, true, false, false, "The installed factory content is unreadable.", 8 },
        { "code 4 same as 3", 4, false, true, false, "The installed factory content is unreadable.", 8 },
        { "code 6, nothing optional", 6, false, false, false, "A file could not be copied.", 7 },
        { "unknown code", 9, false, false, true, "", 8 },
    };

    for (const auto& row : rows)
    {
        auto failure = makeFailure (row.code, "1.2.0");
        failure.path = row.path ? "/p" : "";
        failure.systemError = row.systemError ? "13 Permission denied" : "";
        failure.logFile = row.log ? "/logs/sync.log" : "";

        const auto lines = SyncErrorOverlay::createMessageLines (failure);
        ASSERT_EQ (lines.size(), row.lineCount) << row.name;
        EXPECT_EQ (lines[0], "Some factory presets or documentation could not be installed.") << row.name;
        EXPECT_TRUE (lines[1].startsWith (row.sentenceStart) && (row.sentenceStart[0] != 0 || lines[1].isEmpty())) << row.name;
        EXPECT_EQ (lines[3], "Support code: " + getSyncSupportCode (row.code)) << row.name;

        int at = 4;
        juce::StringArray optional;
        if (row.path)
            optional.add ("Location: /p");
        if (row.systemError)
            optional.add ("System error: 13 Permission denied");
        if (row.log)
            optional.add ("Details saved to: /logs/sync.log");

        for (const auto& expected : optional)
            EXPECT_EQ (lines[at++], expected) << row.name;

        EXPECT_EQ (lines[at], "") << row.name;
        EXPECT_EQ (lines[lines.size() - 1], "send the support code and the details file to support.") << row.name;
    }

    EXPECT_EQ (SyncErrorOverlay::getFailureKey (makeFailure (6, "1.2.0")), "VL-SYNC-06@1.2.0");
}

TEST (SyncErrorOverlay, LayoutScalesAndCentres)
{
    VelnorParameterFloat scale (juce::ParameterID { "uiscale", 1 }, "UI Scale", 0.5f, 4.0f, 1.0f);
    SyncErrorOverlay overlay (&scale);

    overlay.setBounds (0, 0, 1000, 817);
    EXPECT_EQ (overlay.getBoxBounds(), juce::Rectangle<int> (260, 258, 480, 300));
    EXPECT_EQ (overlay.getTextBounds(), juce::Rectangle<int> (284, 258 + 42, 432, 204));
    EXPECT_EQ (overlay.getCopyButton().getBounds(), juce::Rectangle<int> (500 - 116, 258 + 268, 110, 20));
    EXPECT_EQ (overlay.getOkButton().getBounds(), juce::Rectangle<int> (506, 258 + 268, 110, 20));

    // Larger than the editor: still centred, cut off at the edges.
    scale.setValue (scale.convertToNormalised (2.0f));
    overlay.setBounds (0, 0, 800, 500);
    EXPECT_EQ (overlay.getBoxBounds(), juce::Rectangle<int> (-80, -50, 960, 600));
    EXPECT_EQ (overlay.getOkButton().getWidth(), 220);
    EXPECT_EQ (overlay.getOkButton().getHeight(), 40);
}

// The title is a caption of the kit on the UI scale: 15 high times the scale, drawn from its
// own cached image, and transparent to the mouse.
TEST (SyncErrorOverlay, TitleIsAScaledBufferedCaption)
{
    VelnorParameterFloat scale (juce::ParameterID { "uiscale", 1 }, "UI Scale", 0.5f, 4.0f, 1.0f);
    SyncErrorOverlay overlay (&scale);
    const auto* title = dynamic_cast<const VelnorLabel*> (&overlay.getTitle());
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "PRESET INSTALL PROBLEM");
    EXPECT_NE (title->getCachedComponentImage(), nullptr);
    bool clicks = true, childClicks = true;
    title->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    for (const float s : { 1.0f, 2.0f })
    {
        scale.setValue (scale.convertToNormalised (s));
        overlay.setBounds (0, 0, static_cast<int> (1000 * s), static_cast<int> (817 * s));
        EXPECT_FLOAT_EQ (title->getFont().getHeight(), 15.0f * s) << s;
    }
}

TEST (SyncErrorOverlay, ReportHoldsEightLinesAndTheLogTail)
{
    const juce::TemporaryFile temp (".log");
    juce::String log;
    for (int i = 0; i < 500; ++i)
        log << "line " << juce::String (i).paddedLeft ('0', 4) << "\n";     // 10 characters each
    ASSERT_TRUE (temp.getFile().replaceWithText (log, false, false, "\n"));

    auto failure = makeFailure (6, "1.2.0");
    failure.logFile = temp.getFile().getFullPathName();

    const auto report = SyncErrorOverlay::createReport (failure);
    const auto tailAt = report.indexOf ("log tail:\n");
    ASSERT_GE (tailAt, 0);
    EXPECT_EQ (report.substring (tailAt + 10), log.getLastCharacters (4000));
    EXPECT_EQ (report.substring (0, tailAt), "Velnor Audio preset sync report\nsupport code: VL-SYNC-06\nstep: copy\n"
                                             "path: /presets/Factory/a.vlx\nsystem error: 13 Permission denied\n"
                                             "detail: copy failed\npayload version: 1.2.0\nlog file: " + failure.logFile + "\n");

    failure.logFile = temp.getFile().getSiblingFile ("missing.log").getFullPathName();
    EXPECT_TRUE (SyncErrorOverlay::createReport (failure).endsWith ("log file: " + failure.logFile));

    failure.logFile = {};
    EXPECT_TRUE (SyncErrorOverlay::createReport (failure).endsWith ("log file: "));
}

TEST_F (EditorFixture, OverlayShowsAFailureUntilAcknowledged)
{
    SKIP_WITHOUT_DISPLAY();

    for (int status : { 0, 1, 2, 3 })
    {
        auto outcome = makeFailure (6, "1.2.0");
        outcome.status = status;
        setOutcome (outcome);
        TestEditor editor (*processor, log);
        pumpMessagesFor (150);
        EXPECT_EQ (editor.getSyncErrorOverlay(), nullptr) << "status " << status;
    }

    setOutcome (makeFailure (6, "1.2.0"));

    // Closed without "OK": the next editor shows it again.
    for (int round = 0; round < 2; ++round)
    {
        TestEditor editor (*processor, log);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getSyncErrorOverlay() != nullptr; }, 1000)) << "round " << round;
        auto* overlay = editor.getSyncErrorOverlay();
        EXPECT_TRUE (overlay->isVisible());
        EXPECT_EQ (overlay->getBounds(), editor.getLocalBounds());
        EXPECT_TRUE (overlay->isAlwaysOnTop());
        EXPECT_EQ (overlay->getLines()[1], "A file could not be copied. Another program may have it open.");
    }

    EXPECT_EQ (processor->settingsFile.getValue (acknowledgedKey), "");

    {
        TestEditor editor (*processor, log);
        ASSERT_TRUE (editor.waitForPages());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getSyncErrorOverlay() != nullptr; }, 1000));
        auto* overlay = editor.getSyncErrorOverlay();

        // Above the pages, and it follows the editor's size.
        EXPECT_EQ (editor.getIndexOfChildComponent (overlay), editor.getNumChildComponents() - 1);
        editor.setSize (800, 654);
        EXPECT_EQ (overlay->getBounds(), editor.getLocalBounds());

        overlay->getOkButton().triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! overlay->isVisible(); }, 1000));
        EXPECT_EQ (processor->settingsFile.getValue (acknowledgedKey), "VL-SYNC-06@1.2.0");

        pumpMessagesFor (150);
        EXPECT_FALSE (overlay->isVisible());
    }

    {
        TestEditor editor (*processor, log);
        pumpMessagesFor (200);
        EXPECT_EQ (editor.getSyncErrorOverlay(), nullptr);
    }

    // Another payload version is another failure.
    setOutcome (makeFailure (6, "1.3.0"));
    TestEditor editor (*processor, log);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getSyncErrorOverlay() != nullptr; }, 1000));
}

// Leaves a picture of the shell with the overlay in the build folder for a human to look at.
TEST_F (EditorFixture, SnapshotOfTheShell)
{
    SKIP_WITHOUT_DISPLAY();

    auto failure = makeFailure (2, "1.2.0");
    failure.logFile = "/tmp/sync.log";
    setOutcome (failure);

    TestEditor editor (*processor, log);
    ASSERT_TRUE (editor.waitForPages());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getSyncErrorOverlay() != nullptr; }, 1000));

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    ASSERT_EQ (image.getWidth(), editor.getWidth());

    // Around the box the editor shows through, darkened by black at 0xcc: every sampled
    // pixel is what lies beneath at a fifth of its level.
    auto* overlay = editor.getSyncErrorOverlay();
    overlay->setVisible (false);
    const auto beneath = editor.createComponentSnapshot (editor.getLocalBounds());
    overlay->setVisible (true);

    const auto box = overlay->getBoxBounds();
    int sampled = 0, lit = 0;
    for (int y = 2; y < image.getHeight(); y += 7)
        for (int x = 3; x < image.getWidth(); x += 7)
        {
            if (box.contains (x, y))
                continue;
            const auto under = beneath.getPixelAt (x, y);
            const auto shown = image.getPixelAt (x, y);
            const auto darkened = under.interpolatedWith (juce::Colours::black, 0xcc / 255.0f);
            ++sampled;
            lit += under.getBrightness() > 0.15f ? 1 : 0;
            ASSERT_EQ (shown.getAlpha(), 0xff) << x << ", " << y;
            ASSERT_NEAR (shown.getRed(), darkened.getRed(), 2) << x << ", " << y;
            ASSERT_NEAR (shown.getGreen(), darkened.getGreen(), 2) << x << ", " << y;
            ASSERT_NEAR (shown.getBlue(), darkened.getBlue(), 2) << x << ", " << y;
        }
    EXPECT_GT (sampled, 1000);
    EXPECT_GT (lit, 0) << "nothing bright enough beneath to tell darkening from black";

    // The box's background (scheme "MODERN": 0xff1a1a1a).
    EXPECT_EQ (image.getPixelAt (editor.getWidth() / 2, editor.getHeight() / 2 + 100), juce::Colour (0xff1a1a1a));

    const auto out = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                         .getParentDirectory().getChildFile ("editor-shell-snapshot.png");
    juce::FileOutputStream stream (out);
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (image, stream));
}
