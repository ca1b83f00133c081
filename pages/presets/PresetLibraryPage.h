#pragma once

#include "ui/VelnorPage.h"

#include <memory>

class ManagedTimerSource;
class VelnorAudioProcessor;
class VelnorParameterBool;
class VelnorParameterFloat;

// Stand-in for the preset library page until it is built: a page that names itself, shows
// the preset bar and asks for a 240-pixel navigation strip. Same constructor as the page.
class PresetLibraryPage : public VelnorPage
{
public:
    PresetLibraryPage (VelnorAudioProcessor& processor, std::unique_ptr<VelnorPage> preview, VelnorParameterBool* active,
                       VelnorParameterFloat* uiScale, ManagedTimerSource& timerSource);
    ~PresetLibraryPage() override;

    bool showsPresetBar() override { return true; }
    NavigationComponent* getNavigationComponent() override { return &navigation; }

    void paint (juce::Graphics& g) override;

private:
    class Strip : public NavigationComponent
    {
    public:
        int getPreferredWidth() override { return 240; }
    };

    VelnorAudioProcessor& processor;
    std::unique_ptr<VelnorPage> preview;
    Strip navigation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibraryPage)
};
