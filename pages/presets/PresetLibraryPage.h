#pragma once

#include "ui/PlaceholderPage.h"

#include <memory>

class ManagedTimerSource;
class VelnorAudioProcessor;
class VelnorParameterBool;
class VelnorParameterFloat;

// Stand-in for the preset library page until it is built: names itself, shows the preset
// bar and asks for a 240-pixel navigation strip. Same constructor as the page.
class PresetLibraryPage : public PlaceholderPage
{
public:
    PresetLibraryPage (VelnorAudioProcessor& processor, std::unique_ptr<VelnorPage> preview, VelnorParameterBool* active,
                       VelnorParameterFloat* uiScale, ManagedTimerSource& timerSource);
    ~PresetLibraryPage() override;

private:
    std::unique_ptr<VelnorPage> preview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibraryPage)
};
