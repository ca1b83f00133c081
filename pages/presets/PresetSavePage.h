#pragma once

#include "ui/PlaceholderPage.h"

#include <memory>

class ManagedTimerSource;
class VelnorAudioProcessor;
class VelnorParameterBool;

// Stand-in for the preset save page until it is built: names itself, hides the preset bar
// and covers the navigation bar with its strip. Same constructor as the page.
class PresetSavePage : public PlaceholderPage
{
public:
    PresetSavePage (VelnorAudioProcessor& processor, std::unique_ptr<VelnorPage> preview, ManagedTimerSource& timerSource,
                    VelnorParameterBool* active);
    ~PresetSavePage() override;

private:
    std::unique_ptr<VelnorPage> preview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSavePage)
};
