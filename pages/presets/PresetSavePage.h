#pragma once

#include "pages/presets/PresetSaver.h"
#include "ui/FilledButton.h"
#include "ui/FilledToggleButton.h"
#include "ui/ModalBox.h"
#include "ui/PageNavigationStrip.h"
#include "ui/VelnorExitButton.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorPage.h"
#include "ui/VelnorTextEditor.h"

#include <memory>

class ManagedTimerSource;
class PresetSaveAsSection;
class PresetSaveDetailsSection;
class PresetSavePreviewSection;
class VelnorAudioProcessor;
class VelnorParameterBool;
class VelnorParameterFloat;

// The page on which the user names, describes and stores the current sound as a preset:
// the save-as strip (name, favourite, SET AS DEFAULT, SAVE TO USER, SAVE AS ...), a live
// preview with a summary of what will be written, the details pane, and an alert that asks
// before a file is replaced and tells why a save failed. Message thread only.
class PresetSavePage : public VelnorPage,
                       public juce::Button::Listener,
                       public juce::KeyListener
{
public:
    class NavComponent;
    class OverwriteAlert;

    // The strip and the panes have files and classes of their own; the strip and the details
    // pane reach the page through their owner pointer.
    using SaveAsSection = PresetSaveAsSection;
    using PreviewSection = PresetSavePreviewSection;
    using DetailsSection = PresetSaveDetailsSection;

    PresetSavePage (VelnorAudioProcessor& processor, std::unique_ptr<VelnorPage> preview, ManagedTimerSource& timerSource,
                    VelnorParameterBool* active);
    ~PresetSavePage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool showsPresetBar() override { return false; }
    NavigationComponent* getNavigationComponent() override;
    void pageShown (ScalableMultiPageOpenGLEditor* shownBy) override;
    void pageHidden (ScalableMultiPageOpenGLEditor* hiddenBy) override;

    // Return saves; every other key goes on to the host.
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void buttonClicked (juce::Button* button) override;

    void updateSaveButtons();
    void updatePreview();
    void refreshOptions();
    void applyDefaultAuthor();

    void saveToUserWhenValid();
    void saveToUser();
    void saveAs();

    // What the system dialog of SAVE AS ... hands back.
    void saveAsChosen (const juce::File& chosen);

    // Shows the overwrite question about target; its SAVE saves to target.
    void askToOverwrite (const juce::File& target);

    // Saves to target and leaves the page; on failure stays and shows why. True when saved.
    bool savePreset (const juce::File& target);
    void setAsDefault();

    // The alert in its second use: a failure and its reason, with one button.
    void showFailure (const juce::String& title, const juce::String& reason);

    juce::String getTypedName() const;
    PresetSaver::Details collectDetails() const;

    static constexpr const char* savingFolderKey = "preset_saving_folder";

    VelnorAudioProcessor& processor;
    VelnorParameterFloat* const uiScale;
    const juce::File presetRoot;
    const juce::File userFolder;
    juce::File saveFolder;

    std::unique_ptr<NavComponent> navComponent;
    std::unique_ptr<SaveAsSection> saveAsSection;
    std::unique_ptr<PreviewSection> previewSection;
    std::unique_ptr<DetailsSection> detailsSection;
    std::unique_ptr<OverwriteAlert> overwriteAlert;

    PresetSaver saver;

    // The file the overwrite alert asked about; typing under the alert cannot change it.
    juce::File pendingTarget;

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSavePage)
};

class PresetSavePage::NavComponent : public PageNavigationStrip
{
public:
    NavComponent (VelnorParameterFloat* uiScale, ManagedTimerSource& timerSource, VelnorParameterBool* active);

    int getPreferredWidth() override { return -1; }
};

class PresetSavePage::OverwriteAlert : public ModalBox
{
public:
    explicit OverwriteAlert (VelnorParameterFloat* uiScale);

    void resized() override;

    // Back to the overwrite question, or the failure message with one button.
    void showQuestion();
    void showMessage (const juce::String& title, const juce::String& message);
    bool isQuestion() const noexcept { return saveButton.isVisible(); }

    VelnorLabel titleLabel;
    VelnorLabel messageLabel;
    FilledButton cancelButton;
    FilledButton saveButton;
};
