#pragma once

#include "pages/presets/PresetBrowserTestSupport.h"
#include "ui/ManagedTimerSource.h"
#include "ui/VelnorPage.h"

// Stands in for the main-page copy the editor hands to the browser pages: shows the test
// product's gain so that a snapshot or a test can tell which sound it reflects.
class GainPreviewPage : public VelnorPage
{
public:
    explicit GainPreviewPage (VelnorAudioProcessor& p) : processor (p) {}

    bool showsPresetBar() override { return true; }
    NavigationComponent* getNavigationComponent() override { return nullptr; }

    float gain() const
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == "gain")
                return ranged->convertFrom0to1 (ranged->getValue());
        return 0.0f;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (VelnorColourIds::surfaceColourId));
        g.setColour (findColour (VelnorColourIds::accentColourId));
        g.drawRect (getLocalBounds(), 8);
        g.setFont (juce::Font (120.0f));
        g.drawText ("gain " + juce::String (gain(), 1), getLocalBounds(), juce::Justification::centred);
    }

    VelnorAudioProcessor& processor;
};

// Counts the requests to go back to the main page, which need an editor otherwise.
template <typename Page>
class ExitCountingPage : public Page
{
public:
    using Page::Page;
    void exitPage() override { ++exits; }
    int exits = 0;
};

// Writes snapshots to ORBISK_SNAPSHOT_DIR when it is set; the set is looked at by eye.
inline void writeSnapshot (juce::Component& c, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("ORBISK_SNAPSHOT_DIR", {});
    if (dir.isEmpty())
        return;

    const auto image = render (c);
    auto file = juce::File (dir).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
