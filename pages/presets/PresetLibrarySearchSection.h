#pragma once

#include "pages/presets/PresetSearchBar.h"
#include "ui/FilledButton.h"

class VelnorParameterFloat;

// The library page's top strip: BANKS, the search bar and FILTERS, joined by connector lines
// whose alpha tells whether a bank or a filter chip is in force. The page listens to them.
class PresetLibrarySearchSection : public juce::Component
{
public:
    class Connector : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    explicit PresetLibrarySearchSection (VelnorParameterFloat* uiScale);

    void paint (juce::Graphics& g) override;
    void resized() override;

    VelnorParameterFloat* const uiScale;
    FilledButton banksButton;
    Connector bankConnector;
    PresetSearchBar searchBar;
    Connector filterConnector;
    FilledButton filtersButton;
};
