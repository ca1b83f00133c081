#pragma once

#include "ui/VelnorPage.h"

class VelnorParameterFloat;

// A page that only names the page it stands in for, with the preset-bar answer and the
// navigation strip width of that page: a plain page for editor tests that replace one of
// the editor's pages. Message thread only.
class PlaceholderPage : public VelnorPage
{
public:
    // stripWidth: the navigation strip's preferred width at scale 1, -1 for the whole bar.
    PlaceholderPage (const juce::String& title, bool showsPresetBar, int stripWidth, VelnorParameterFloat* uiScale);
    ~PlaceholderPage() override;

    bool showsPresetBar() override { return presetBar; }
    NavigationComponent* getNavigationComponent() override { return &strip; }

    void paint (juce::Graphics& g) override;

    juce::String getTitle() const { return getName(); }

private:
    class Strip : public NavigationComponent
    {
    public:
        Strip (juce::String text, int width, VelnorParameterFloat* scale);
        int getPreferredWidth() override { return preferredWidth; }
        void paint (juce::Graphics& g) override;

    private:
        juce::String caption;
        int preferredWidth;
        VelnorParameterFloat* uiScale;
    };

    bool presetBar;
    Strip strip;
    VelnorParameterFloat* uiScale = nullptr;
};
