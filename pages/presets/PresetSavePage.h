#pragma once

#include "ui/VelnorPage.h"

#include <memory>

class ManagedTimerSource;
class VelnorAudioProcessor;
class VelnorParameterBool;

// Stand-in for the preset save page until it is built: a page that names itself, hides the
// preset bar and covers the navigation bar with a strip holding a Back button. Same
// constructor as the page.
class PresetSavePage : public VelnorPage
{
public:
    PresetSavePage (VelnorAudioProcessor& processor, std::unique_ptr<VelnorPage> preview, ManagedTimerSource& timerSource,
                    VelnorParameterBool* active);
    ~PresetSavePage() override;

    bool showsPresetBar() override { return false; }
    NavigationComponent* getNavigationComponent() override { return &navigation; }

    void paint (juce::Graphics& g) override;

private:
    class Strip : public NavigationComponent
    {
    public:
        explicit Strip (PresetSavePage& page);
        int getPreferredWidth() override { return -1; }
        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::TextButton backButton { "Back" };
    };

    VelnorAudioProcessor& processor;
    std::unique_ptr<VelnorPage> preview;
    Strip navigation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSavePage)
};
