// Snapshots of the preset browser's widgets on a small generated library, for looking at
// what users see. The library and every settings file live in a temporary folder.
#include "pages/OrbiskEditor.h"
#include "pages/presets/AdjustableTableHeader.h"
#include "pages/presets/PresetBanksSection.h"
#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetSearchBar.h"
#include "pages/presets/TagBag.h"
#include "pages/presets/VelnorPresetBar.h"
#include "pages/presets/VelnorPresetComponent.h"
#include "pages/presets/VelnorPresetList.h"
#include "presets/VelnorPresetManager.h"
#include "processor/OrbiskProcessor.h"
#include "processor/VelnorPaths.h"
#include "ui/ColourScheme.h"
#include "ui/VelnorLookAndFeel.h"

#include <iostream>

namespace juce
{
// The framework's own single-message dispatch on Linux; modal loops are off in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
void pump (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (ms);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool save (juce::Component& c, const juce::File& file)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat png;
    const bool ok = png.writeImageToStream (image, out);
    std::cout << file.getFullPathName() << (ok ? "" : "  (failed)") << "\n";
    return ok;
}

// A panel filled with the scheme's background, holding one widget.
struct Panel : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (findColour (0x20000000)); }
};

void writeLibrary (OrbiskProcessor& processor)
{
    auto& manager = processor.getPresetManager();
    const auto state = processor.getProcessorState();
    const char* banks[] = { "Factory", "User", "Keys", "Experimental Sounds" };
    const char* categories[] = { "Bass", "Lead", "Pad", "" };
    const char* authors[] = { "Ann", "Bo", "" };
    int n = 0;
    for (auto* bank : banks)
        for (int i = 0; i < 6; ++i, ++n)
        {
            const auto file = manager.rootFolder.getChildFile (bank).getChildFile (juce::String (bank) + " " + juce::String (i + 1) + ".vlx");
            file.getParentDirectory().createDirectory();
            std::unique_ptr<Preset> preset (Preset::create (file, VelnorAudioProcessor::getPluginCode(), authors[n % 3], juce::URL(),
                                                            categories[n % 4], {}, juce::StringArray { "warm", "wide" }, {}, state,
                                                            *manager.hasher));
            preset->saveToFile (state, juce::var());
        }

    manager.rescan();
    for (int i = 0; i < 500 && manager.isScanning(); ++i)
        pump (20);
    pump (100);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File out (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                   : juce::File::getCurrentWorkingDirectory().getChildFile ("preset-snapshots"));
    out.createDirectory();

    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orbisk-snapshots", {}, false);
    for (auto [location, name] : { std::pair { VelnorPaths::Location::music, "Music" }, { VelnorPaths::Location::support, "Support" },
                                   { VelnorPaths::Location::temp, "Temp" } })
    {
        temp.getChildFile (name).createDirectory();
        VelnorPaths::setOverride (location, temp.getChildFile (name));
    }

    int failures = 0;
    {
        auto processor = std::make_unique<OrbiskProcessor>();
        for (int i = 0; i < 500 && processor->getPresetManager().isScanning(); ++i)
            pump (20);
        writeLibrary (*processor);
        auto& manager = processor->getPresetManager();
        manager.loadPreset (manager.getLists().all.empty() ? nullptr : manager.getLists().all[2], true, true);
        if (! manager.getLists().all.empty())
            manager.toggleFavourite (manager.getLists().all[2]->hash);

        auto* uiScale = processor->uiscale;
        for (int scheme = 0; scheme < 3; ++scheme)
        {
            VelnorLookAndFeel lookAndFeel (uiScale);
            lookAndFeel.setColourScheme (scheme);
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

            for (float s : { 1.0f, 2.0f })
            {
                uiScale->setValueNotifyingHost (uiScale->convertTo0to1 (s));
                const auto suffix = "_scheme" + juce::String (scheme) + "_x" + juce::String (static_cast<int> (s)) + ".png";
                const auto px = [s] (int v) { return static_cast<int> (static_cast<float> (v) * s); };

                // The whole editor, preset bar on top of the main page.
                processor->colorscheme->setValueNotifyingHost (processor->colorscheme->convertTo0to1 (static_cast<float> (scheme)));
                {
                    OrbiskEditor editor (*processor);
                    pump (300);
                    editor.setSize (px (1000), px (817));
                    pump (100);
                    failures += save (editor, out.getChildFile ("editor" + suffix)) ? 0 : 1;
                    if (auto* bar = editor.getNavigationBar())
                        failures += save (*bar, out.getChildFile ("navbar" + suffix)) ? 0 : 1;
                }

                if (scheme != 0)
                    continue;

                Panel panel;
                const auto shoot = [&] (juce::Component& widget, int w, int h, const juce::String& name)
                {
                    panel.removeAllChildren();
                    panel.setSize (px (w) + px (20), px (h) + px (20));
                    panel.addAndMakeVisible (widget);
                    widget.setBounds (px (10), px (10), px (w), px (h));
                    panel.sendLookAndFeelChange();
                    failures += save (panel, out.getChildFile (name + suffix)) ? 0 : 1;
                    panel.removeAllChildren();
                };

                TagBag bag (uiScale, true);
                for (auto [name, flags, count] : { std::tuple { "Bass", 5, 12 }, { "Lead", 4, 9 }, { "Pad", 4, 0 }, { "Keys", 0, 3 },
                                                   { "Ambient textures", 4, 21 }, { "Mine", 12, -1 } })
                    bag.addTag ({ name, flags, 0, count }, false);
                bag.sortAndLayout();
                shoot (bag, 300, 70, "tagbag");

                PresetBanksSection banks (*processor, uiScale);
                shoot (banks, 800, 400, "banks");

                PresetSearchBar search (uiScale);
                search.bankName = "Experimental Sounds";
                search.category = "Pad";
                search.author = "Ann";
                search.tags = { "warm", "wide" };
                search.updateFilters();
                search.clearTextButton.setVisible (true);
                search.clearFiltersButton.setVisible (true);
                search.searchEditor.setText ("glass", false);
                shoot (search, 700, 24, "searchbar");

                AdjustableTableHeader header ({ { makeHeartPath(), {}, 30, true }, { makeStackPath(), "NAME", 200, false },
                                                { makeGridPath(), "CATEGORY", 130, false }, { makeAuthorPath(), "AUTHOR", 130, false },
                                                { makeStackPath(), "BANK", 130, false } },
                                              uiScale);
                header.labels[1]->sortState = 1;
                header.labels[0]->sortState = 1;
                shoot (header, 620, 20, "tableheader");

                if (! manager.getLists().all.empty())
                {
                    VelnorPresetComponent row (manager.getLists().all[2], "Keys", uiScale);
                    row.setColumnWidths ({ 30, 200, 130, 130, 130 });
                    row.favouriteButton.setSelected (true);
                    row.setSelected (true);
                    shoot (row, 620, 20, "presetrow");
                }

                VelnorPresetList::Item item ("Glass Pad", true, true, uiScale);
                shoot (item, 240, 20, "menuitem");
                VelnorPresetList::SubmenuItem header2 ("no category", 7, false, true, makeGridPath(), uiScale);
                shoot (header2, 240, 20, "menuheader");
            }

            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }
    }

    temp.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
