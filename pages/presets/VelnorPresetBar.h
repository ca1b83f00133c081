#pragma once

#include "pages/presets/PresetSlotButton.h"
#include "pages/presets/VelnorPresetList.h"
#include "presets/VelnorPresetManager.h"
#include "ui/FilledButton.h"
#include "ui/VelnorClosedPathButton.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ManagedTimerSource;
class VelnorAudioProcessor;
class VelnorParameterBool;
class PresetLibraryPage;
class PresetSavePage;

// The preset controls across the top of the editor: undo and redo, the A/B slot and copy
// buttons, Library, the preset name with its menu, previous and next, Save and Settings.
// Owns the settings, library and save pages and asks its listeners (the navigation bar) to
// show them; never adds them as children. Message thread only.
class VelnorPresetBar : public juce::Component,
                        public juce::Button::Listener,
                        public VelnorPresetManager::Listener,
                        public juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pageRequested (VelnorPresetBar& bar, VelnorPage* page) = 0;
        virtual void mainPageRequested (VelnorPresetBar& bar) = 0;
    };

    VelnorPresetBar (VelnorAudioProcessor& processor, std::unique_ptr<VelnorPage> settingsPage,
                     std::unique_ptr<VelnorPage> libraryPreview, std::unique_ptr<VelnorPage> savePreview,
                     ManagedTimerSource& timerSource, VelnorParameterBool* active);
    ~VelnorPresetBar() override;

    void lookAndFeelChanged() override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    void comparisonSlotsChanged (VelnorPresetManager&) override;
    void scanStateChanged (VelnorPresetManager&) override;

    void updateScanStatus();
    void updateSettingsIndicator();

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    VelnorPage* getLibraryPage() const noexcept;
    VelnorPage* getSavePage() const noexcept;
    VelnorPage* getSettingsPage() const noexcept { return settingsPage.get(); }

    FilledButton& getLibraryButton() noexcept { return libraryButton; }
    FilledButton& getSaveButton() noexcept { return saveButton; }
    FilledButton& getSettingsButton() noexcept { return settingsButton; }

    // Control bounds for a bar of width w and height h at scale s.
    struct Layout
    {
        juce::Rectangle<int> presetList, undo, redo, slot, copy, library, previous, next, save, settings;
    };
    static Layout computeLayout (int width, int height, float scale);

    VelnorAudioProcessor& processor;
    std::unique_ptr<VelnorPage> settingsPage;
    VelnorPresetList presetList;
    VelnorLabel scanStatusLabel;
    VelnorClosedPathButton previousButton;
    VelnorClosedPathButton nextButton;
    FilledButton undoButton;
    FilledButton redoButton;
    FilledButton libraryButton;
    FilledButton saveButton;
    FilledButton settingsButton;
    PresetSlotButton slotButton;
    PresetSlotCopyButton copyButton;

private:
    void updateUndoButtons();

    juce::ListenerList<Listener> listeners;
    std::unique_ptr<PresetLibraryPage> libraryPage;
    std::unique_ptr<PresetSavePage> savePage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorPresetBar)
};

// Steps the current navigation list (the all-presets list when none is chosen yet) one
// preset back or on, wrapping at the ends, under the processor's state lock.
void stepThroughPresets (VelnorPresetManager& manager, bool previous);
