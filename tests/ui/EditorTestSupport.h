#pragma once

#include "support/MessagePump.h"
#include "support/TestVelnorProcessor.h"
#include "tools/headless-host/WindowManagerAtoms.h"

#include "presets/VelnorPresetManager.h"
#include "ui/ScalableMultiPageOpenGLEditor.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// Created before main, hence before the framework opens its display connection.
inline orbisk::host::WindowManagerAtoms windowManagerAtoms;

// True when the framework sees at least one display (an X server, Xvfb in CI).
inline bool hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

// A test that needs a display skips without one, except under CI, where that is a failure.
#define SKIP_WITHOUT_DISPLAY() \
    do { \
        if (! hasDisplay()) \
        { \
            if (std::getenv ("CI") != nullptr) \
                FAIL() << "no display, and CI is set: start Xvfb and export DISPLAY"; \
            GTEST_SKIP() << "no display"; \
        } \
    } while (false)

// Counts what happens to pages, shared by all test pages of one test.
struct PageLog
{
    int deleted = 0;
    int shown = 0;
    int hidden = 0;
    int lookAndFeelChanges = 0;
};

class TestNavigationStrip : public VelnorPage::NavigationComponent
{
public:
    explicit TestNavigationStrip (int width) : preferredWidth (width) {}
    int getPreferredWidth() override { return preferredWidth; }

private:
    int preferredWidth;
};

// A page that fills its background, as real pages do in software.
class TestPage : public VelnorPage
{
public:
    TestPage (juce::String pageName, PageLog& pageLog, bool withPresetBar, int stripWidth)
        : log (pageLog), presetBar (withPresetBar), strip (stripWidth)
    {
        setName (pageName);
    }

    ~TestPage() override { ++log.deleted; }

    bool showsPresetBar() override { return presetBar; }
    NavigationComponent* getNavigationComponent() override { return &strip; }

    void pageShown (ScalableMultiPageOpenGLEditor* shownBy) override
    {
        VelnorPage::pageShown (shownBy);
        ++log.shown;
    }

    void pageHidden (ScalableMultiPageOpenGLEditor* hiddenBy) override
    {
        VelnorPage::pageHidden (hiddenBy);
        ++log.hidden;
    }

    void lookAndFeelChanged() override { ++log.lookAndFeelChanges; }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (VelnorColourIds::backgroundColourId));
        g.setColour (findColour (VelnorColourIds::accentColourId));
        g.drawRect (getLocalBounds().reduced (10), 2);
        g.setColour (findColour (VelnorColourIds::textColourId));
        g.setFont (getLookAndFeel().getAlertWindowFont().withHeight (24.0f));
        g.drawText (getName(), getLocalBounds(), juce::Justification::centred);
    }

private:
    PageLog& log;
    bool presetBar;
    TestNavigationStrip strip;
};

// Owns the settings page and the previews as the real bar does, and records setPage.
class TestNavigationBar : public PageNavigationBar
{
public:
    TestNavigationBar (std::unique_ptr<VelnorPage> settings, std::unique_ptr<VelnorPage> library, std::unique_ptr<VelnorPage> save)
        : settingsPage (std::move (settings)), libraryPreview (std::move (library)), savePreview (std::move (save))
    {
    }

    void setPage (VelnorPage* page, bool isMainPage) override { calls.push_back ({ page, isMainPage }); }

    void requestPage (VelnorPage* page) { sendPageRequested (page); }
    void closePage() { sendPageClosed(); }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId)); }

    struct Call
    {
        VelnorPage* page;
        bool isMainPage;
    };

    std::unique_ptr<VelnorPage> settingsPage, libraryPreview, savePreview;
    std::vector<Call> calls;
};

class TestEditor : public ScalableMultiPageOpenGLEditor
{
public:
    TestEditor (TestVelnorProcessor& p, PageLog& pageLog)
        : ScalableMultiPageOpenGLEditor (p, std::make_unique<VelnorLookAndFeel> (p.uiscale)), log (pageLog)
    {
    }

    std::unique_ptr<VelnorPage> createMainPage (bool usingOpenGL) override
    {
        mainPageFlags.push_back (usingOpenGL);
        return std::make_unique<TestPage> ("Main", log, true, 188);
    }

    std::unique_ptr<VelnorPage> createSettingsPage() override
    {
        return std::make_unique<TestPage> ("Settings", log, false, -1);
    }

    std::unique_ptr<PageNavigationBar> createNavigationBar (std::unique_ptr<VelnorPage> settings,
                                                            std::unique_ptr<VelnorPage> library,
                                                            std::unique_ptr<VelnorPage> save) override
    {
        return std::make_unique<TestNavigationBar> (std::move (settings), std::move (library), std::move (save));
    }

    void renderingInitialised (bool usingOpenGL) override
    {
        decisions.push_back (usingOpenGL);
        ScalableMultiPageOpenGLEditor::renderingInitialised (usingOpenGL);
    }

    TestNavigationBar& bar() { return *static_cast<TestNavigationBar*> (getNavigationBar()); }

    bool waitForPages (int timeoutMs = 3000)
    {
        return pumpMessagesUntil ([this] { return ! decisions.empty(); }, timeoutMs);
    }

    PageLog& log;
    std::vector<bool> decisions;
    std::vector<bool> mainPageFlags;
};

// A test processor in redirected folders whose start-up scan has finished, so the
// installation outcome no longer changes underneath a test.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<TestVelnorProcessor>();
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! processor->getPresetManager().isScanning(); }, 10000));
    }

    void TearDown() override
    {
        processor.reset();
    }

    void setOutcome (const SyncOutcome& outcome)
    {
        processor->getPresetManager().setSyncOutcome (outcome);
    }

    RedirectedFolders folders;
    std::unique_ptr<TestVelnorProcessor> processor;
    PageLog log;
};
