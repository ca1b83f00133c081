#include "tools/snapshot/SnapshotTargets.h"

#include "pages/OrbiskEditor.h"
#include "pages/presets/AdjustableTableHeader.h"
#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetLibraryBanksSection.h"
#include "pages/presets/PresetLibraryPage.h"
#include "pages/presets/PresetLibraryResultsSection.h"
#include "pages/presets/PresetSearchBar.h"
#include "pages/presets/TagBag.h"
#include "pages/presets/VelnorNavBar.h"
#include "pages/presets/VelnorPresetComponent.h"
#include "pages/presets/VelnorPresetList.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorLookAndFeel.h"

namespace orbisk::snapshot
{
namespace
{
VelnorPresetBar& presetBarOf (OrbiskEditor& editor)
{
    return dynamic_cast<VelnorNavBar&> (*editor.getNavigationBar()).getPresetBar();
}

// A target that shows one of the pages the preset bar owns.
Target pageTarget (const char* name, const char* description, VelnorPage* (*pageOf) (VelnorPresetBar&))
{
    return { name, description, [pageOf] (OrbiskEditor& editor, std::unique_ptr<juce::Component>&) -> juce::Component*
             {
                 editor.showPage (pageOf (presetBarOf (editor)));
                 return &editor;
             } };
}
// A preset-browser widget on a panel of the scheme's background, sized at the editor's UI
// scale: width and height at scale 1, with a 10-pixel margin.
class WidgetPanel : public juce::Component
{
public:
    WidgetPanel (OrbiskEditor& editor, std::unique_ptr<juce::Component> widgetToShow, int width, int height)
        : widget (std::move (widgetToShow))
    {
        const auto s = editor.getProductProcessor()->uiscale->get();
        const auto px = [s] (int v) { return static_cast<int> (static_cast<float> (v) * s); };
        setLookAndFeel (&editor.getVelnorLookAndFeel());
        addAndMakeVisible (*widget);
        setSize (px (width) + 2 * px (10), px (height) + 2 * px (10));
        widget->setBounds (px (10), px (10), px (width), px (height));
        sendLookAndFeelChange();
    }

    ~WidgetPanel() override
    {
        widget.reset();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (VelnorColourIds::backgroundColourId)); }

private:
    std::unique_ptr<juce::Component> widget;
};

using WidgetFactory = std::unique_ptr<juce::Component> (*) (OrbiskEditor&);

Target widgetTarget (const char* name, const char* description, WidgetFactory make, int width, int height)
{
    return { name, description, [make, width, height] (OrbiskEditor& editor, std::unique_ptr<juce::Component>& keepAlive)
             {
                 keepAlive = std::make_unique<WidgetPanel> (editor, make (editor), width, height);
                 return keepAlive.get();
             } };
}

VelnorParameterFloat* uiScaleOf (OrbiskEditor& editor)
{
    return editor.getProductProcessor()->uiscale;
}

std::unique_ptr<juce::Component> makeTagBag (OrbiskEditor& editor)
{
    auto bag = std::make_unique<TagBag> (uiScaleOf (editor), true);
    bag->setSize (300, 70);
    for (const auto& [name, flags, count] : { std::tuple { "Bass", 5, 12 }, { "Lead", 4, 9 }, { "Pad", 4, 0 }, { "Keys", 0, 3 },
                                              { "Ambient textures", 4, 21 }, { "Mine", 12, -1 } })
        bag->addTag ({ name, flags, 0, count }, false);
    bag->sortAndLayout();
    return bag;
}

std::unique_ptr<juce::Component> makeBanks (OrbiskEditor& editor)
{
    // A pane of its own, reaching the manager through the editor's library page.
    auto* page = dynamic_cast<PresetLibraryPage*> (presetBarOf (editor).getLibraryPage());
    jassert (page != nullptr);
    return std::make_unique<PresetLibraryPage::BanksSection> (page, uiScaleOf (editor));
}

std::unique_ptr<juce::Component> makeSearchBar (OrbiskEditor& editor)
{
    auto bar = std::make_unique<PresetSearchBar> (uiScaleOf (editor));
    bar->bankName = "Experimental Sounds";
    bar->category = "Pad";
    bar->author = "Ann";
    bar->tags = { "warm", "wide" };
    bar->updateFilters();
    bar->clearTextButton.setVisible (true);
    bar->clearFiltersButton.setVisible (true);
    bar->searchEditor.setText ("glass", false);
    return bar;
}

std::unique_ptr<juce::Component> makeTableHeader (OrbiskEditor& editor)
{
    // The library page's own columns, so the picture shows what the page shows.
    auto header = std::make_unique<AdjustableTableHeader> (
        PresetLibraryPage::ResultsSection::makeColumns ({ 30, 200, 130, 130, 130 }), uiScaleOf (editor));
    header->labels[0]->sortState = 1;
    header->labels[1]->sortState = 1;
    return header;
}

std::unique_ptr<juce::Component> makePresetRows (OrbiskEditor& editor)
{
    struct Rows : juce::Component
    {
        void resized() override
        {
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i]->setBounds (0, static_cast<int> (i) * getHeight() / 2, getWidth(), getHeight() / 2);
        }
        std::vector<std::unique_ptr<VelnorPresetComponent>> rows;
    };

    auto rows = std::make_unique<Rows>();
    const auto root = editor.getProductProcessor()->getPresetManager().getRootFolder();
    const auto record = [&root] (const char* path, const char* category, const char* author)
    {
        return std::make_shared<Preset> (root.getChildFile (path), "obk4", author, juce::URL(), category, juce::String(),
                                         juce::StringArray(), juce::String(), juce::String ("0"), false);
    };
    rows->rows.push_back (std::make_unique<VelnorPresetComponent> (record ("Keys/Glass Pad.vlx", "Pad", "Ann"), "Keys", uiScaleOf (editor)));
    rows->rows.push_back (std::make_unique<VelnorPresetComponent> (record ("Loose.vlx", "", ""), "", uiScaleOf (editor)));
    rows->rows[0]->setSelected (true);
    rows->rows[0]->favouriteButton.setSelected (true);
    for (auto& row : rows->rows)
    {
        rows->addAndMakeVisible (*row);
        row->setColumnWidths ({ 30, 200, 130, 130, 130 });
    }
    return rows;
}

std::unique_ptr<juce::Component> makeMenuItems (OrbiskEditor& editor)
{
    struct Items : juce::Component
    {
        void resized() override
        {
            for (size_t i = 0; i < items.size(); ++i)
                items[i]->setBounds (0, static_cast<int> (i) * getHeight() / 3, getWidth(), getHeight() / 3);
        }
        std::vector<std::unique_ptr<juce::Component>> items;
    };

    auto* s = uiScaleOf (editor);
    auto items = std::make_unique<Items>();
    items->items.push_back (std::make_unique<VelnorPresetList::SubmenuItem> ("Favorite", 3, true, false, makeHeartPath(), s));
    items->items.push_back (std::make_unique<VelnorPresetList::SubmenuItem> ("no category", 7, false, true, makeGridPath(), s));
    items->items.push_back (std::make_unique<VelnorPresetList::Item> ("Glass Pad", true, true, s));
    for (auto& item : items->items)
        items->addAndMakeVisible (*item);
    return items;
}
} // namespace

const std::vector<Target>& getTargets()
{
    static const std::vector<Target> targets {
        { "main", "the editor on its main page",
          [] (OrbiskEditor& editor, std::unique_ptr<juce::Component>&) -> juce::Component* { return &editor; } },
        pageTarget ("settings", "the settings page", [] (VelnorPresetBar& bar) { return bar.getSettingsPage(); }),
        pageTarget ("library", "the preset library page", [] (VelnorPresetBar& bar) { return bar.getLibraryPage(); }),
        pageTarget ("save", "the preset save page", [] (VelnorPresetBar& bar) { return bar.getSavePage(); }),
        { "presetbar", "the navigation bar with the preset bar, over the main page",
          [] (OrbiskEditor& editor, std::unique_ptr<juce::Component>&) -> juce::Component* { return editor.getNavigationBar(); } },
        widgetTarget ("presetmenu", "preset menu headers and a preset item", makeMenuItems, 240, 60),
        widgetTarget ("presetrows", "two preset rows (selected favourite; placeholders)", makePresetRows, 620, 40),
        widgetTarget ("searchbar", "the search bar with a bank chip and filter chips", makeSearchBar, 700, 24),
        widgetTarget ("tagchips", "a bag of tag chips", makeTagBag, 300, 70),
        widgetTarget ("banktiles", "the bank tiles of the library", makeBanks, 800, 400),
        widgetTarget ("tableheader", "the results table header", makeTableHeader, 620, 20),
    };

    return targets;
}

const Target* findTarget (const juce::String& name)
{
    for (const auto& target : getTargets())
        if (target.name == name)
            return &target;

    return nullptr;
}
} // namespace orbisk::snapshot
