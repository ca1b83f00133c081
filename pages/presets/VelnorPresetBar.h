#pragma once

#include "ui/FilledButton.h"
#include "ui/VelnorPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ManagedTimerSource;
class VelnorAudioProcessor;
class VelnorParameterBool;

// Stand-in for the preset bar until the preset browser is built: owns the settings page
// and the two previews, offers the Library, Save and Settings buttons and asks its
// listeners for the pages. Same constructor and listener interface as the full bar.
class VelnorPresetBar : public juce::Component,
                        private juce::Button::Listener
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

    void resized() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    VelnorPage* getLibraryPage() const noexcept { return libraryPage.get(); }
    VelnorPage* getSavePage() const noexcept { return savePage.get(); }
    VelnorPage* getSettingsPage() const noexcept { return settingsPage.get(); }

    FilledButton& getLibraryButton() noexcept { return libraryButton; }
    FilledButton& getSaveButton() noexcept { return saveButton; }
    FilledButton& getSettingsButton() noexcept { return settingsButton; }

private:
    void buttonClicked (juce::Button* button) override;
    float getScale() const noexcept;
    template <typename Call> void callListeners (Call&& call);

    VelnorAudioProcessor& processor;
    std::unique_ptr<VelnorPage> settingsPage, libraryPreview, savePreview;
    FilledButton libraryButton, saveButton, settingsButton;
    std::vector<Listener*> listeners;
    std::unique_ptr<VelnorPage> libraryPage, savePage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorPresetBar)
};
