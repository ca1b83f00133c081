#include "pages/main/PageTestSupport.h"
#include "processor/LoopbackHttpServer.h"

#include "pages/main/OrbiskSettingsPage.h"
#include "pages/OrbiskEditor.h"
#include "pages/presets/VelnorNavBar.h"
#include "presets/VelnorPresetManager.h"
#include "state/VelnorIds.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

namespace juce
{
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << "(" << r.getX() << ", " << r.getY() << ", " << r.getWidth() << ", " << r.getHeight() << ")";
}
} // namespace juce

namespace
{
juce::String updateReply (const juce::String& offered, const juce::String& followup)
{
    return R"({"messageVersion": "1.0", "shouldShowAlert": true, "tooltip": "There is an update available: v)"
           + offered + R"(. Click to download", "followupURL": ")" + followup + "\"}";
}

// The version service addresses are read from the settings file when the processor is built.
void configureVersionService (const juce::String& primary)
{
    juce::PropertiesFile settings (getMakerFolder().getChildFile ("Orbisk").getChildFile (".properties"),
                                   juce::PropertiesFile::Options());
    settings.setValue (VelnorIds::versionServicePrimary, primary);
    settings.saveIfNeeded();
}

bool waitForCheck (OrbiskProcessor& p, int timeoutMs = 5000)
{
    return pumpMessagesUntil ([&p] { return p.getVersionChecker().getStatus() != VelnorVersionChecker::statusPending
                                            && ! p.getVersionChecker().isThreadRunning(); },
                              timeoutMs);
}

class SettingsPageTest : public PageFixture
{
protected:
    void beforeProcessor() override
    {
        if (server != nullptr)
            configureVersionService (server->getAddress());
    }

    OrbiskSettingsPage& makePage (int width = 1000, int height = 785)
    {
        waitForCheck (*processor);
        page = std::make_unique<OrbiskSettingsPage> (*processor, timerSource.get());
        page->setLookAndFeel (lookAndFeel.get());
        page->openUrl = [this] (const juce::URL& url) { opened.push_back (url); return true; };
        page->setSize (width, height);
        pumpMessagesFor (10);
        return *page;
    }

    void TearDown() override
    {
        page.reset();
        processor.reset();
        server.reset();
    }

    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<OrbiskSettingsPage> page;
    std::vector<juce::URL> opened;
};

class VersionRowTest : public SettingsPageTest,
                       public ::testing::WithParamInterface<int>
{
};

struct VersionRow
{
    const char* name;
    std::optional<juce::String> reply;   // none: no service configured
    const char* status;
    bool centred;
    float alpha;
    bool buttonVisible;
    const char* buttonText;
    const char* tooltip;
};

const VersionRow versionRows[] {
    { "not configured", std::nullopt, "Could not obtain latest version info!", false, 1.0f, true, "RETRY",
      VelnorVersionChecker::notConfiguredMessage },
    { "corrupted reply", juce::String ("{not json"), "Could not obtain latest version info!", false, 1.0f, true, "RETRY",
      VelnorVersionChecker::corruptedJsonMessage },
    { "newer version", updateReply ("9.0.0", "https://example.com/get"), "Newer version (v9.0.0) is available for download:",
      false, 1.0f, true, "UPDATE", "" },
    { "newer version, follow-up not a web address", updateReply ("9.0.0", "file:///etc/passwd"),
      "Newer version (v9.0.0) is available for download:", false, 1.0f, false, "UPDATE", "" },
    { "running the latest", updateReply ("1.0.0", "https://example.com/get"), "You are running the latest available version",
      true, 0.75f, false, nullptr, nullptr },
};
} // namespace

TEST_P (VersionRowTest, StatusRowFollowsTheCheck)
{
    const auto& row = versionRows[GetParam()];
    SCOPED_TRACE (row.name);
    if (row.reply)
    {
        server = std::make_unique<LoopbackHttpServer> (LoopbackHttpServer::Mode::reply, *row.reply);
        ASSERT_TRUE (server->isListening());
    }
    SetUp();
    ASSERT_TRUE (waitForCheck (*processor));

    auto& info = makePage().info;
    EXPECT_EQ (info.statusLabel.getText(), row.status);
    EXPECT_EQ (info.statusLabel.getJustificationType(),
               row.centred ? juce::Justification (juce::Justification::centred) : juce::Justification (juce::Justification::centredLeft));
    EXPECT_NEAR (info.statusLabel.getAlpha(), row.alpha, 0.01f);
    EXPECT_EQ (info.updateButton.isVisible(), row.buttonVisible);
    if (row.buttonText != nullptr)
    {
        EXPECT_EQ (info.updateButton.getButtonText(), row.buttonText);
        EXPECT_EQ (info.updateButton.getTooltip(), row.tooltip);
    }
}

INSTANTIATE_TEST_SUITE_P (Rows, VersionRowTest, ::testing::Range (0, static_cast<int> (std::size (versionRows))));

TEST_F (SettingsPageTest, RetryRunsOnTheCheckersThreadAndTheRowFollows)
{
    // A service that never answers: each attempt waits for the one-second time-out.
    server = std::make_unique<LoopbackHttpServer> (LoopbackHttpServer::Mode::silent);
    processor.reset();
    SetUp();
    ASSERT_TRUE (waitForCheck (*processor));
    auto& p = makePage();
    ASSERT_EQ (p.info.updateButton.getButtonText(), "RETRY");
    const int connectionsBefore = server->getConnectionCount();

    const auto start = std::chrono::steady_clock::now();
    p.buttonClicked (&p.info.updateButton);
    const auto blocked = std::chrono::steady_clock::now() - start;
    EXPECT_LT (blocked, std::chrono::milliseconds (200)) << "RETRY must not wait for the requests";

    EXPECT_TRUE (pumpMessagesUntil ([&] { return p.info.statusLabel.getText() == "Checking for updates..."; }, 1000));
    EXPECT_FALSE (p.info.updateButton.isVisible());
    ASSERT_TRUE (waitForCheck (*processor));
    pumpMessagesFor (20);
    EXPECT_EQ (p.info.statusLabel.getText(), "Could not obtain latest version info!");
    EXPECT_TRUE (p.info.updateButton.isVisible());
    EXPECT_GT (server->getConnectionCount(), connectionsBefore);

    // A second click while a check runs starts nothing new.
    p.buttonClicked (&p.info.updateButton);
    p.buttonClicked (&p.info.updateButton);
    ASSERT_TRUE (waitForCheck (*processor));
    EXPECT_TRUE (opened.empty());
}

TEST_F (SettingsPageTest, UpdateOpensOnlyTheWebFollowUp)
{
    server = std::make_unique<LoopbackHttpServer> (LoopbackHttpServer::Mode::reply, updateReply ("9.1", "https://example.com/get"));
    processor.reset();
    SetUp();
    auto& p = makePage();
    ASSERT_TRUE (p.info.updateButton.isVisible());
    p.buttonClicked (&p.info.updateButton);
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].toString (true), "https://example.com/get");
}

TEST_F (SettingsPageTest, ShowOpensTheGuideOnlyWhenItExists)
{
    auto& p = makePage();
    p.buttonClicked (&p.info.showButton);
    EXPECT_TRUE (opened.empty());
    EXPECT_EQ (p.info.guideLabel.getText(), OrbiskSettingsPage::userGuideMissingText);

    const auto guide = processor->getProductFolder().getChildFile ("Orbisk User Guide.pdf");
    ASSERT_TRUE (guide.create());
    p.buttonClicked (&p.info.showButton);
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].getLocalFile(), guide);
    EXPECT_EQ (p.info.guideLabel.getText(), "User Guide");
}

TEST_F (SettingsPageTest, RunAsksForTheTutorialAndRevealOpensThePresetFolder)
{
    auto& p = makePage();
    p.buttonClicked (&p.info.runButton);
    EXPECT_TRUE (processor->transientProperties.getBoolValue ("shouldRunTutorial"));

    p.buttonClicked (&p.presets.revealButton);
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].getLocalFile(), processor->getPresetManager().getRootFolder());
}

TEST_F (SettingsPageTest, SaveWritesTheDefaultAndReportsAFailure)
{
    auto& p = makePage();
    const auto root = processor->getPresetManager().getRootFolder();

    p.buttonClicked (&p.presets.saveButton);
    EXPECT_TRUE (root.getChildFile (".default").getChildFile ("default.vlx").existsAsFile());
    EXPECT_EQ (p.presets.defaultLabel.getText(), "Default settings");

    // A preset folder that is gone cannot take the default: the page says so.
    ASSERT_TRUE (root.deleteRecursively());
    ASSERT_TRUE (root.create());   // a plain file where the folder was
    p.buttonClicked (&p.presets.saveButton);
    EXPECT_EQ (p.presets.defaultLabel.getText(), OrbiskSettingsPage::defaultNotSavedText);
    EXPECT_FALSE (p.presets.defaultLabel.getTooltip().isEmpty());
}

TEST_F (SettingsPageTest, GraphicsControlsDriveTheirParameters)
{
    auto& p = makePage();
    auto& g = p.graphics;
    EXPECT_TRUE (g.metersToggle.getTooltip().isEmpty());
    EXPECT_TRUE (g.openGLToggle.getTooltip().contains ("RENDERING ENGINE"));
    EXPECT_EQ (g.metersToggle.offText, "OFF");
    EXPECT_EQ (g.openGLToggle.getButtonText(), "ON");

    ASSERT_EQ (g.schemeBox.getNumItems(), 3);
    EXPECT_EQ (g.schemeBox.getItemText (0), "VELNOR");
    EXPECT_EQ (g.schemeBox.getItemText (2), "BRAVOLT");
    EXPECT_FLOAT_EQ (g.schemeBox.fontHeight, 14.0f);

    for (auto [toggle, id] : { std::pair<juce::Button*, const char*> { &g.metersToggle, "showmeters" },
                               { &g.openGLToggle, "useOGL" } })
    {
        const float before = plainValue (*processor, id);
        toggle->triggerClick();
        pumpMessagesFor (20);
        EXPECT_NE (plainValue (*processor, id), before) << id;
    }
}

TEST_F (SettingsPageTest, ExitAndRunLeaveForTheMainPage)
{
    REQUIRE_DISPLAY();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! processor->getPresetManager().isScanning(); }, 10000));

    auto editor = std::make_unique<OrbiskEditor> (*processor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->getNavigationBar() != nullptr; }, 3000));
    auto* bar = dynamic_cast<VelnorNavBar*> (editor->getNavigationBar());
    ASSERT_NE (bar, nullptr);
    auto* settings = dynamic_cast<OrbiskSettingsPage*> (bar->getPresetBar().getSettingsPage());
    ASSERT_NE (settings, nullptr);
    auto* mainPage = editor->getMainPage();

    // Not on show, the page has nowhere to leave from.
    settings->buttonClicked (&settings->navComponent.exitButton);
    EXPECT_EQ (editor->getCurrentPage(), mainPage);

    editor->showPage (settings);
    ASSERT_EQ (editor->getCurrentPage(), settings);
    settings->buttonClicked (&settings->navComponent.exitButton);
    EXPECT_EQ (editor->getCurrentPage(), mainPage);
    EXPECT_EQ (settings->getParentComponent(), nullptr);
    EXPECT_EQ (settings->editor, nullptr);

    editor->showPage (settings);
    ASSERT_EQ (editor->getCurrentPage(), settings);
    settings->buttonClicked (&settings->info.runButton);
    EXPECT_EQ (editor->getCurrentPage(), mainPage);
    EXPECT_EQ (settings->getParentComponent(), nullptr);

    editor.reset();
    pumpMessagesFor (20);
}

// A presets folder removed since start-up is made again and revealed; when it cannot be
// made, or the system will not open it, the row says so and nothing else happens.
TEST_F (SettingsPageTest, RevealMakesAMissingPresetsFolderOrSaysWhyNot)
{
    auto& p = makePage();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! processor->getPresetManager().isScanning(); }, 10000));
    const auto root = processor->getPresetManager().getRootFolder();
    const auto row = [&p] { return p.presets.folderLabel.getText(); };

    ASSERT_TRUE (root.deleteRecursively());
    p.buttonClicked (&p.presets.revealButton);
    EXPECT_TRUE (root.isDirectory());
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].getLocalFile(), root);
    EXPECT_EQ (row(), "Presets folder");

    // A file in the folder's place: it cannot be made.
    ASSERT_TRUE (root.deleteRecursively());
    ASSERT_TRUE (root.create());
    p.buttonClicked (&p.presets.revealButton);
    EXPECT_EQ (opened.size(), 1u);
    EXPECT_EQ (row(), OrbiskSettingsPage::presetsFolderMissingText);
    EXPECT_EQ (p.presets.folderLabel.getTooltip(), root.getFullPathName());

    // The system refuses to open it.
    ASSERT_TRUE (root.deleteFile());
    p.openUrl = [] (const juce::URL&) { return false; };
    p.buttonClicked (&p.presets.revealButton);
    EXPECT_TRUE (root.isDirectory());
    EXPECT_EQ (row(), OrbiskSettingsPage::presetsFolderNotOpenedText);

    // Once it opens, the row reads as before.
    p.openUrl = [this] (const juce::URL& url) { opened.push_back (url); return true; };
    p.buttonClicked (&p.presets.revealButton);
    EXPECT_EQ (opened.size(), 2u);
    EXPECT_EQ (row(), "Presets folder");
    EXPECT_TRUE (p.presets.folderLabel.getTooltip().isEmpty());
}

TEST_F (SettingsPageTest, LayoutAtScalesOneAndTwo)
{
    struct Expect
    {
        float scale;
        int width, height;
        juce::Rectangle<int> info, graphics, presets, wordmark, versionRow, versionLabel, schemeBox, saveButton;
    };
    const Expect rows[] {
        { 1.0f, 1000, 785, { 0, 28, 1000, 230 }, { 0, 282, 1000, 180 }, { 0, 486, 1000, 108 },
          { 425, 30, 150, 40 }, { 300, 80, 400, 20 }, { 570, 80, 130, 20 }, { 570, 108, 130, 20 }, { 570, 72, 130, 20 } },
        { 2.0f, 2000, 1570, { 0, 40, 2000, 460 }, { 0, 548, 2000, 360 }, { 0, 956, 2000, 216 },
          { 850, 60, 300, 80 }, { 600, 160, 800, 40 }, { 1140, 160, 260, 40 }, { 1140, 216, 260, 40 }, { 1140, 144, 260, 40 } },
    };
    for (const auto& r : rows)
    {
        setScale (r.scale);
        auto& p = makePage (r.width, r.height);
        SCOPED_TRACE (r.scale);
        EXPECT_EQ (p.info.getBounds(), r.info);
        EXPECT_EQ (p.graphics.getBounds(), r.graphics);
        EXPECT_EQ (p.presets.getBounds(), r.presets);
        EXPECT_EQ (p.info.wordmark->getBounds(), r.wordmark);
        EXPECT_EQ (p.info.installedLabel.getBounds(), r.versionRow);
        EXPECT_EQ (p.info.versionLabel.getBounds(), r.versionLabel);
        EXPECT_EQ (p.graphics.schemeBox.getBounds(), r.schemeBox);
        EXPECT_EQ (p.presets.saveButton.getBounds(), r.saveButton);
    }

    setScale (1.0f);
    auto& p = makePage();
    p.navComponent.setSize (1000, 32);
    EXPECT_EQ (p.navComponent.titleLabel.getBounds(), juce::Rectangle<int> (0, 7, 1000, 18));
    EXPECT_EQ (p.navComponent.exitButton.getBounds(), juce::Rectangle<int> (978, 7, 18, 18));

    // A very narrow page never lays out a negative size and keeps the right items inside.
    for (int width : { 120, 1 })
    {
        p.setSize (width, 785);
        for (auto* section : std::initializer_list<juce::Component*> { &p.info, &p.graphics, &p.presets })
            for (auto* child : section->getChildren())
                EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0
                            && (child->getWidth() == 0 || child->getRight() <= width)) << width;
    }
}
