#pragma once

#include "ui/FilledButton.h"
#include "ui/FilledToggleButton.h"
#include "ui/PageNavigationStrip.h"
#include "ui/VelnorComboBox.h"
#include "ui/VelnorExitButton.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorPage.h"
#include "ui/VelnorSectionHeader.h"

#include <functional>
#include <memory>

class OrbiskProcessor;
class ManagedTimerSource;
class VelnorParameterFloat;

// The settings page: the version check with UPDATE / RETRY, the user guide and the
// tutorial; meters, OpenGL and colour scheme; the presets folder and the default preset.
// Its navigation strip fills the whole bar with a title and an exit button.
class OrbiskSettingsPage : public VelnorPage,
                           public juce::Button::Listener
{
public:
    OrbiskSettingsPage (OrbiskProcessor& processor, ManagedTimerSource* timerSource);
    ~OrbiskSettingsPage() override;

    class NavComponent : public PageNavigationStrip
    {
    public:
        explicit NavComponent (OrbiskProcessor* processor);
        int getPreferredWidth() override { return -1; }

        OrbiskProcessor* const processor;

    protected:
        int rightEdge() const override;
    };

    class InfoSection : public juce::Component,
                        public juce::ChangeListener
    {
    public:
        explicit InfoSection (OrbiskProcessor* processor);
        ~InfoSection() override;

        void resized() override;
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        // The status row from the version checker's current result.
        void updateVersionText();

        OrbiskProcessor* const processor;
        VelnorSectionHeader header;
        std::unique_ptr<juce::Component> wordmark;
        VelnorLabel installedLabel, versionLabel;
        VelnorLabel statusLabel;
        FilledButton updateButton;
        VelnorLabel guideLabel;
        FilledButton showButton;
        VelnorLabel tutorialLabel;
        FilledButton runButton;
    };

    class GraphicsSection : public juce::Component
    {
    public:
        GraphicsSection (OrbiskProcessor* processor, ManagedTimerSource* timerSource);
        void resized() override;

        OrbiskProcessor* const processor;
        VelnorSectionHeader header;
        VelnorLabel metersLabel;
        FilledToggleButton metersToggle;
        VelnorLabel openGLLabel;
        FilledToggleButton openGLToggle;
        VelnorLabel schemeLabel;
        VelnorComboBox schemeBox;
    };

    class PresetsSection : public juce::Component
    {
    public:
        explicit PresetsSection (OrbiskProcessor* processor);
        void resized() override;

        OrbiskProcessor* const processor;
        VelnorSectionHeader header;
        VelnorLabel folderLabel;
        FilledButton revealButton;
        VelnorLabel defaultLabel;
        FilledButton saveButton;
    };

    bool showsPresetBar() override { return false; }
    NavigationComponent* getNavigationComponent() override { return &navComponent; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // Hands a document, folder or web address to the system. Replaceable so that tests
    // can watch what would be opened without starting anything.
    std::function<bool (const juce::URL&)> openUrl;

    static constexpr const char* userGuideMissingText = "User Guide (file not found)";
    static constexpr const char* defaultNotSavedText = "Default settings (not saved)";
    static constexpr const char* presetsFolderMissingText = "Presets folder (cannot be created)";
    static constexpr const char* presetsFolderNotOpenedText = "Presets folder (cannot be opened)";

    OrbiskProcessor* const processor;
    NavComponent navComponent;
    InfoSection info;
    GraphicsSection graphics;
    PresetsSection presets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskSettingsPage)
};
