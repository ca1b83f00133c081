#include "support/TestVelnorProcessor.h"

#include "LoopbackHttpServer.h"
#include "support/MessagePump.h"
#include "support/NoAllocationScope.h"

#include "presets/VelnorPresetManager.h"
#include "state/VelnorIds.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct MessageLog : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

class VelnorAudioProcessorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        processor.reset();
        pumpMessagesFor (20);
    }

    TestVelnorProcessor& make()
    {
        processor = std::make_unique<TestVelnorProcessor>();
        return *processor;
    }

    juce::File productFolder() const { return folders.music().getChildFile ("Velnor Audio").getChildFile ("TestProduct"); }

    RedirectedFolders folders;
    std::unique_ptr<TestVelnorProcessor> processor;
};

juce::String parameterId (juce::AudioProcessorParameter* parameter)
{
    return dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
}
} // namespace

TEST_F (VelnorAudioProcessorTest, GlobalParametersComeFirstWithTheirRangesAndDefaults)
{
    auto& p = make();
    const auto& parameters = p.getParameters();
    ASSERT_EQ (parameters.size(), 9);

    struct Row { const char* id; const char* name; float start; float end; float plainDefault; const char* label; };
    const Row rows[] {
        { "active", "Active", 0.0f, 1.0f, 1.0f, "" },
        { "useOGL", "Use OpenGL", 0.0f, 1.0f, 0.0f, "" },
        { "showmeters", "Show Meters", 0.0f, 1.0f, 1.0f, "" },
        { "meterbrightness", "Animation Brightness", 0.0f, 100.0f, 100.0f, "%" },
        { "colorscheme", "Color Scheme", 0.0f, 2.0f, 1.0f, "" },
        { "uiscale", "UI Scale", 0.5f, 4.0f, 1.0f, "" },
    };

    for (int i = 0; i < 6; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*parameters[i]);
        EXPECT_EQ (parameter.getParameterID(), row.id);
        EXPECT_EQ (parameter.getVersionHint(), 1);
        EXPECT_EQ (parameter.getName (100), row.name);
        EXPECT_EQ (parameter.getLabel(), row.label);
        EXPECT_FLOAT_EQ (parameter.getNormalisableRange().start, row.start);
        EXPECT_FLOAT_EQ (parameter.getNormalisableRange().end, row.end);
        EXPECT_FLOAT_EQ (parameter.getNormalisableRange().skew, 1.0f);
        EXPECT_FALSE (parameter.getNormalisableRange().symmetricSkew);
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getDefaultValue()), row.plainDefault);
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getValue()), row.plainDefault);
        EXPECT_NE (dynamic_cast<VelnorParameter*> (&parameter), nullptr);
    }

    EXPECT_EQ (parameters[0], p.active);
    EXPECT_EQ (parameters[1], p.useOGL);
    EXPECT_EQ (parameters[2], p.showmeters);
    EXPECT_EQ (parameters[3], p.meterbrightness);
    EXPECT_EQ (parameters[4], p.colorscheme);
    EXPECT_EQ (parameters[5], p.uiscale);
    EXPECT_EQ (p.colorscheme->choices, (juce::StringArray { "VELNOR", "MODERN", "BRAVOLT" }));
    EXPECT_EQ (p.colorscheme->getCurrentValueAsText(), "MODERN");
    EXPECT_EQ (parameterId (parameters[6]), "gain");
}

TEST_F (VelnorAudioProcessorTest, ParameterChangesAnnounceSchemeAndScaleOnly)
{
    auto& p = make();
    MessageLog log;
    p.addActionListener (&log);

    p.colorscheme->setValueNotifyingHost (p.colorscheme->convertTo0to1 (2.0f));
    p.uiscale->setValueNotifyingHost (p.uiscale->convertTo0to1 (2.0f));
    p.active->setValueNotifyingHost (0.0f);
    p.useOGL->setValueNotifyingHost (1.0f);
    p.gain->setValueNotifyingHost (0.3f);
    pumpMessagesFor (150);

    EXPECT_EQ (log.messages, (juce::StringArray { "color_scheme_changed", "ui_scale_changed" }));
    p.removeActionListener (&log);
}

TEST_F (VelnorAudioProcessorTest, AudioThreadChangesAreRelayedWithoutAllocating)
{
    auto& p = make();
    MessageLog log;
    p.addActionListener (&log);

    const auto schemeValue = p.colorscheme->convertTo0to1 (0.0f);
    const auto scaleValue = p.uiscale->convertTo0to1 (3.0f);
    int violations = -1;

    std::thread audioThread ([&]
    {
        NoAllocationScope scope;
        p.colorscheme->setValueNotifyingHost (schemeValue);
        p.uiscale->setValueNotifyingHost (scaleValue);
        p.gain->setValueNotifyingHost (0.9f);
        violations = scope.violations();
    });
    audioThread.join();

    EXPECT_EQ (violations, 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return log.messages.size() >= 2; }, 2000));
    pumpMessagesFor (120);
    log.messages.sort (false);
    EXPECT_EQ (log.messages, (juce::StringArray { "color_scheme_changed", "ui_scale_changed" }));
    EXPECT_EQ (p.colorscheme->getIndex(), 0);
    p.removeActionListener (&log);
}

TEST_F (VelnorAudioProcessorTest, OneNamelessProgram)
{
    auto& p = make();
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (5).isEmpty());
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST_F (VelnorAudioProcessorTest, OpenGLFollowsTheSetting)
{
    auto& p = make();
    EXPECT_FALSE (p.shouldUseOpenGL());
    EXPECT_EQ (p.currentRenderer, nullptr);
    p.useOGL->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (p.shouldUseOpenGL());
}

TEST_F (VelnorAudioProcessorTest, FoldersLiveInTheRedirectedMusicFolder)
{
    EXPECT_EQ (getMakerFolder(), folders.music().getChildFile ("Velnor Audio"));

    auto& p = make();
    EXPECT_EQ (p.getProductFolder(), productFolder());
    EXPECT_EQ (p.settingsFile.getFile(), productFolder().getChildFile (".properties"));
    EXPECT_TRUE (productFolder().getChildFile ("Presets").isDirectory());
    EXPECT_EQ (p.getPresetManager().getRootFolder(), productFolder().getChildFile ("Presets"));
    EXPECT_EQ (&p.hostProperties, &p.stateProperties);
    EXPECT_EQ (VelnorAudioProcessor::getPluginCode(), "obk4");
}

TEST_F (VelnorAudioProcessorTest, SettingsPersistAcrossInstancesAsPropertiesXml)
{
    make().settingsFile.setValue ("hasSeenOrbiskTutorial", true);
    processor->stateProperties.setValue ("preset_saving_folder", "x");
    processor->transientProperties.setValue ("shouldRunTutorial", true);
    processor.reset();

    const auto file = productFolder().getChildFile (".properties");
    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    ASSERT_NE (xml->getChildByAttribute ("name", "hasSeenOrbiskTutorial"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("name", "preset_saving_folder"), nullptr);

    auto& p = make();
    EXPECT_TRUE (p.settingsFile.getBoolValue ("hasSeenOrbiskTutorial"));
    EXPECT_FALSE (p.settingsFile.containsKey ("HASSEENORBISKTUTORIAL"));
    EXPECT_TRUE (p.stateProperties.getAllProperties().size() == 0);
    EXPECT_TRUE (p.transientProperties.getAllProperties().size() == 0);
}

TEST_F (VelnorAudioProcessorTest, UserGuideLookUp)
{
    const auto folder = productFolder();

    struct Row { const char* name; const char* ownGuide; bool ownIsFolder; const char* other; const char* expected; };
    const Row rows[] {
        { "own guide present", "TestProduct User Guide.pdf", false, "Old User Guide.pdf", "TestProduct User Guide.pdf" },
        { "only an older guide", nullptr, false, "Old User Guide.pdf", "Old User Guide.pdf" },
        { "folder under the own name", "TestProduct User Guide.pdf", true, "Old User Guide.pdf", "Old User Guide.pdf" },
        { "no guide at all", nullptr, false, nullptr, "TestProduct User Guide.pdf" },
    };

    auto& p = make();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        folder.getChildFile ("TestProduct User Guide.pdf").deleteRecursively();
        folder.getChildFile ("Old User Guide.pdf").deleteFile();

        if (row.ownGuide != nullptr)
        {
            const auto own = folder.getChildFile (row.ownGuide);
            ASSERT_TRUE (row.ownIsFolder ? own.createDirectory().wasOk() : own.replaceWithText ("%PDF"));
        }
        if (row.other != nullptr)
        {
            ASSERT_TRUE (folder.getChildFile (row.other).replaceWithText ("%PDF"));
        }

        EXPECT_EQ (p.getUserGuideFile(), folder.getChildFile (row.expected));
    }
}

TEST_F (VelnorAudioProcessorTest, ProcessorStateListsEveryParameterAsPlainValues)
{
    auto& p = make();
    p.gain->setPlainValueNotifyingHost (-6.0f);
    p.mode->setValueNotifyingHost (p.mode->convertTo0to1 (2.0f));

    const auto state = p.getProcessorState();
    const auto& properties = state.getDynamicObject()->getProperties();

    juce::StringArray keys;
    for (const auto& property : properties)
        keys.add (property.name.toString());

    EXPECT_EQ (keys, (juce::StringArray { "plugin_id", "plugin_version", "active", "useOGL", "showmeters",
                                          "meterbrightness", "colorscheme", "uiscale", "gain", "mode", "enabled" }));
    EXPECT_EQ (state["plugin_id"].toString(), "obk4");
    EXPECT_EQ (state["plugin_version"].toString(), VelnorAudioProcessor::getPluginVersion());
    EXPECT_DOUBLE_EQ (static_cast<double> (state["active"]), 1.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (state["useOGL"]), 0.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (state["colorscheme"]), 1.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (state["meterbrightness"]), 100.0);
    EXPECT_NEAR (static_cast<double> (state["gain"]), -6.0, 1.0e-4);
    EXPECT_DOUBLE_EQ (static_cast<double> (state["mode"]), 2.0);
}

TEST_F (VelnorAudioProcessorTest, ApplyingAStateSetsResetsAndRespectsLocks)
{
    struct NoteAction : juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override { return true; }
    };

    struct ParameterLog : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
        int changes = 0, begins = 0, ends = 0;
    };

    auto& p = make();
    MessageLog log;
    p.addActionListener (&log);

    p.gain->setPlainValueNotifyingHost (-12.0f);
    p.mode->setValueNotifyingHost (p.mode->convertTo0to1 (2.0f));
    p.enabled->setValueNotifyingHost (0.0f);
    p.active->setValueNotifyingHost (0.0f);
    p.useOGL->setValueNotifyingHost (1.0f);
    p.colorscheme->setValueNotifyingHost (p.colorscheme->convertTo0to1 (2.0f));
    p.undoManager.perform (new NoteAction());
    ASSERT_TRUE (p.undoManager.canUndo());
    pumpMessagesFor (20);
    log.messages.clear();

    ParameterLog gainLog;
    p.gain->addListener (&gainLog);

    juce::var state (new juce::DynamicObject());
    setJsonProperty (state, "plugin_id", "obk4");
    setJsonProperty (state, "gain", 3.0);
    setJsonProperty (state, "colorscheme", 0.0);
    setJsonProperty (state, "useOGL", 0.0);
    setJsonProperty (state, "no_such_parameter", 5.0);

    p.setProcessorState (state, true, false);
    pumpMessagesFor (20);

    EXPECT_NEAR (p.gain->get(), 3.0f, 1.0e-4f);
    EXPECT_EQ (gainLog.begins, 1);
    EXPECT_EQ (gainLog.ends, 1);
    EXPECT_EQ (p.mode->getIndex(), 0);              // missing: back to its default
    EXPECT_TRUE (p.enabled->get());                 // missing: back to its default
    EXPECT_FALSE (p.active->get());                 // missing but locked
    EXPECT_TRUE (p.useOGL->get());                  // locked
    EXPECT_EQ (p.colorscheme->getIndex(), 2);       // locked
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (log.messages, (juce::StringArray { "processor_state_restored" }));

    log.messages.clear();
    p.setProcessorState (state, false, false);
    pumpMessagesFor (20);
    EXPECT_EQ (p.colorscheme->getIndex(), 0);
    EXPECT_FALSE (p.useOGL->get());
    EXPECT_TRUE (p.active->get());
    EXPECT_TRUE (log.messages.contains ("color_scheme_changed"));
    EXPECT_EQ (log.messages[log.messages.size() - 1], "processor_state_restored");

    p.gain->removeListener (&gainLog);
    p.removeActionListener (&log);
}

TEST_F (VelnorAudioProcessorTest, LegacyStatesUseTheLinearRangeAndTheMetersKey)
{
    struct ValueLog : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override { switchedOn += newValue >= 0.5f ? 1 : 0; }
        void parameterGestureChanged (int, bool) override {}
        int switchedOn = 0;
    };

    auto& p = make();
    ValueLog openGLLog;
    p.useOGL->addListener (&openGLLog);

    juce::var legacy (new juce::DynamicObject());
    setJsonProperty (legacy, "pluginID", "obk4");
    setJsonProperty (legacy, "gain", 0.5);          // middle of -60..12, whatever the skew
    setJsonProperty (legacy, "mode", 1.0);
    setJsonProperty (legacy, "enabled", 7.0);       // clamped to 1
    setJsonProperty (legacy, "meters", 0.7);

    p.setProcessorState (legacy, true, true);
    EXPECT_FALSE (p.useOGL->get());                 // "meters" is locked too

    p.setProcessorState (legacy, false, true);
    EXPECT_NEAR (p.gain->get(), -24.0f, 1.0e-3f);
    EXPECT_EQ (p.mode->getIndex(), 2);
    EXPECT_TRUE (p.enabled->get());
    EXPECT_TRUE (p.useOGL->get());
    EXPECT_EQ (openGLLog.switchedOn, 0);            // switched on without telling the host

    p.useOGL->removeListener (&openGLLog);
}

TEST_F (VelnorAudioProcessorTest, BaseLocksCoverTheGlobalSettingsOnly)
{
    auto& p = make();
    for (const auto* id : { "active", "useOGL", "showmeters", "meters", "colorscheme", "uiscale", "meterbrightness" })
        EXPECT_TRUE (p.isParameterLocked (id)) << id;
    for (const auto* id : { "gain", "mode", "Active", "uiscale2", "" })
        EXPECT_FALSE (p.isParameterLocked (id)) << id;
}

TEST_F (VelnorAudioProcessorTest, VersionCheckUsesTheConfiguredServiceOnly)
{
    LoopbackHttpServer server (LoopbackHttpServer::Mode::reply,
                               R"({"messageVersion": "1.0", "shouldShowAlert": true, "tooltip": "There is an update available: v99.0.0. Click to download", "followupURL": "https://example.invalid/dl"})");
    ASSERT_TRUE (server.isListening());

    {
        auto& p = make();
        ASSERT_TRUE (p.versionChecker.waitForThreadToExit (2000));
        EXPECT_EQ (p.versionChecker.getStatus(), VelnorVersionChecker::statusFailed);
        EXPECT_EQ (p.versionChecker.getMessage(), "No version service configured");
        p.settingsFile.setValue (VelnorIds::versionServicePrimary, LoopbackHttpServer::refusedAddress());
        p.settingsFile.setValue (VelnorIds::versionServiceFallback, server.getAddress());
        processor.reset();
    }
    EXPECT_EQ (server.getConnectionCount(), 0);

    auto& p = make();
    ASSERT_TRUE (p.versionChecker.waitForThreadToExit (5000));
    EXPECT_EQ (p.versionChecker.getStatus(), VelnorVersionChecker::statusSucceeded);
    EXPECT_EQ (p.versionChecker.getLatestVersion(), "99.0.0");
    EXPECT_TRUE (p.versionChecker.isUpdateAvailable());

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_TRUE (requests[0].body.startsWith ("product=TestProduct&version=" + VelnorAudioProcessor::getPluginVersion() + "&"));
    EXPECT_TRUE (requests[0].body.endsWith ("&pluginType=undefined&cmd=CheckForUpdate")) << requests[0].body;
}

TEST_F (VelnorAudioProcessorTest, DestructionDuringASlowVersionCheckIsPrompt)
{
    LoopbackHttpServer silent (LoopbackHttpServer::Mode::silent);
    make().settingsFile.setValue (VelnorIds::versionServicePrimary, silent.getAddress());
    processor.reset();

    make();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return silent.getConnectionCount() == 1; }, 3000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1500.0);
}
