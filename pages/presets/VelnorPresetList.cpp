#include "pages/presets/VelnorPresetList.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetBrowserText.h"
#include "pages/presets/PresetLoadFailure.h"
#include "pages/presets/PresetManagerAccess.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

namespace
{
using Section = VelnorPresetList::MenuEntry::Section;

juce::String presetName (const Preset& preset)
{
    return preset.file.getFileNameWithoutExtension();
}

void fillItemBackground (juce::Graphics& g, juce::PopupMenu::CustomComponent& item)
{
    if (item.isItemHighlighted())
        g.fillAll (item.findColour (VelnorColourIds::rowHighlightColourId).withAlpha (static_cast<juce::uint8> (0x1a)));
    else
        g.fillAll (item.findColour (VelnorColourIds::backgroundColourId));
}

const PresetGroup* findGroup (const std::vector<PresetGroup>& groups, const juce::String& name)
{
    for (const auto& group : groups)
        if (group.name == name)
            return &group;
    return nullptr;
}

PresetVector* findList (PresetLists& lists, const VelnorPresetList::MenuEntry& entry)
{
    const auto nested = [&entry] (std::vector<NestedPresetGroup>& outer) -> PresetVector*
    {
        for (auto& group : outer)
            if (group.name == entry.group)
                for (auto& inner : group.groups)
                    if (inner.name == entry.subgroup)
                        return &inner.presets;
        return nullptr;
    };

    switch (entry.section)
    {
        case Section::all:       return &lists.all;
        case Section::favourite: return &lists.favourite;
        case Section::filtered:  return &lists.filtered;
        case Section::user:      return &lists.user;
        case Section::category:
            if (auto* group = findGroup (lists.categories, entry.group))
                return const_cast<PresetVector*> (&group->presets);
            return nullptr;
        case Section::bank:      return nested (lists.banks);
        case Section::author:    return nested (lists.authors);
    }
    return nullptr;
}

// The preset in the list: the same record, else the one for the same file.
PresetPtr findPreset (const PresetVector& list, const PresetPtr& preset)
{
    for (const auto& p : list)
        if (p == preset)
            return p;
    for (const auto& p : list)
        if (p != nullptr && preset != nullptr && p->file == preset->file)
            return p;
    return nullptr;
}
} // namespace

//==============================================================================
VelnorPresetList::Item::Item (const juce::String& itemName, bool current, bool favourite, VelnorParameterFloat* scale)
    : juce::PopupMenu::CustomComponent (true), name (itemName), isCurrent (current), isFavourite (favourite), uiScale (scale),
      heartButton (makeHeartPath(), 5, scale)
{
    if (isFavourite)
    {
        addAndMakeVisible (heartButton);
        heartButton.setInterceptsMouseClicks (false, false);
        heartButton.setSelected (true);
    }
}

void VelnorPresetList::Item::getIdealSize (int& idealWidth, int& idealHeight)
{
    const auto s = UiScale::factor (uiScale);
    idealWidth = UiScale::px (240.0f, s);
    idealHeight = UiScale::px (20.0f, s);
}

void VelnorPresetList::Item::paint (juce::Graphics& g)
{
    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth();
    const auto H = getHeight();
    const auto four = UiScale::px (4.0f, s);
    fillItemBackground (g, *this);
    g.setColour (findColour (isCurrent ? VelnorColourIds::accentColourId : VelnorColourIds::foregroundColourId));
    g.setFont (getLookAndFeel().getAlertWindowFont().withHeight (15.0f * s));
    g.drawText (name, four, 0, juce::jmax (juce::jmax (W - H, 0) - 2 * four, 0), H, juce::Justification::centredLeft, true);
}

void VelnorPresetList::Item::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto font = getLookAndFeel().getAlertWindowFont().withHeight (15.0f * s);
    const auto H = getHeight();
    heartButton.setBounds (UiScale::px (4.0f, s) + static_cast<int> (std::ceil (font.getStringWidthFloat (name))),
                           0, juce::jmax (H, 0), H);
}

//==============================================================================
VelnorPresetList::SubmenuItem::SubmenuItem (const juce::String& itemName, int presetCount, bool currentList, bool isItalic,
                                            const juce::Path& iconPath, VelnorParameterFloat* scale)
    : juce::PopupMenu::CustomComponent (true), name (itemName), count (presetCount), isCurrentList (currentList),
      italic (isItalic), uiScale (scale), icon (iconPath, 4, scale)
{
    addAndMakeVisible (icon);
    icon.setAlpha (0.5f);
    icon.setInterceptsMouseClicks (false, false);
}

void VelnorPresetList::SubmenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    const auto s = UiScale::factor (uiScale);
    idealWidth = UiScale::px (240.0f, s);
    idealHeight = UiScale::px (20.0f, s);
}

void VelnorPresetList::SubmenuItem::resized()
{
    icon.setBounds (0, 0, juce::jmin (getWidth(), getHeight()), getHeight());
}

void VelnorPresetList::SubmenuItem::paint (juce::Graphics& g)
{
    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth();
    const auto H = getHeight();
    fillItemBackground (g, *this);

    auto font = getLookAndFeel().getAlertWindowFont().withHeight (15.0f * s);
    font.setItalic (italic);
    const auto c = findColour (isCurrentList ? VelnorColourIds::accentColourId : VelnorColourIds::textColourId);
    g.setFont (font);
    g.setColour (c);
    PresetBrowserText::draw (g, name, { H, 0, juce::jmax (W - H, 0), H }, juce::Justification::centredLeft, true, italic);

    const auto x = static_cast<int> (std::ceil (font.getStringWidthFloat (name)) + static_cast<float> (H) + 8.0f * s);
    g.setColour (c.withAlpha (static_cast<juce::uint8> (0x80)));
    g.drawText ("(" + juce::String (count) + ")", x, 0, juce::jmax (W - x, 0), H, juce::Justification::centredLeft, true);

    const auto w = static_cast<float> (W);
    const auto mid = static_cast<float> (H / 2);
    juce::Path triangle;
    triangle.addTriangle (w - 3.0f * s, mid, w - 11.0f * s, mid + 5.0f * s, w - 11.0f * s, mid - 5.0f * s);
    g.setColour (c);
    g.fillPath (triangle);
}

//==============================================================================
VelnorPresetList::SeparatorItem::SeparatorItem (VelnorParameterFloat* scale)
    : juce::PopupMenu::CustomComponent (false), uiScale (scale)
{
}

void VelnorPresetList::SeparatorItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    const auto s = UiScale::factor (uiScale);
    idealWidth = UiScale::px (240.0f, s);
    idealHeight = UiScale::px (8.0f, s);
}

void VelnorPresetList::SeparatorItem::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::backgroundColourId));
    const auto mid = static_cast<float> (getHeight() / 2);
    g.setColour (findColour (VelnorColourIds::textColourId).withAlpha (static_cast<juce::uint8> (0x80)));
    g.drawLine (0.0f, mid, static_cast<float> (getWidth()), mid, 1.0f);
}

//==============================================================================
VelnorPresetList::VelnorPresetList (VelnorPresetManager& presetManager, VelnorParameterFloat* scale)
    : juce::Label ({}, {}), manager (presetManager), uiScale (scale),
      favouriteButton (makeHeartPath(), 2, scale),
      modifiedMark (makeAsteriskPath(), 6, scale)
{
    setJustificationType (juce::Justification::centred);
    setMinimumHorizontalScale (1.0f);
    setWantsKeyboardFocus (false);
    lookAndFeelChanged();
    modifiedMark.setSelected (true);

    manager.addListener (this);
    updatePresetName();

    for (auto* button : { &favouriteButton, &modifiedMark })
    {
        addAndMakeVisible (*button);
        button->setWantsKeyboardFocus (false);
    }
    updateButtons();

    favouriteButton.onClick = [this] { toggleCurrentFavourite(); };
    modifiedMark.onClick = [] {};
}

VelnorPresetList::~VelnorPresetList()
{
    manager.removeListener (this);
}

void VelnorPresetList::lookAndFeelChanged()
{
    setColour (juce::Label::backgroundColourId, getLookAndFeel().findColour (VelnorColourIds::backgroundColourId));
    setColour (juce::Label::outlineColourId, getLookAndFeel().findColour (VelnorColourIds::accentColourId));
    modifiedMark.setColour (VelnorColourIds::accentColourId, getLookAndFeel().findColour (VelnorColourIds::textColourId));
}

void VelnorPresetList::paint (juce::Graphics& g)
{
    // As the look and feel draws a label, with the text slanted while the preset is modified.
    g.fillAll (findColour (juce::Label::backgroundColourId));
    const auto labelFont = getLookAndFeel().getLabelFont (*this);
    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (labelFont);
    PresetBrowserText::draw (g, getText(), getBorderSize().subtractedFrom (getLocalBounds()), getJustificationType(), true,
                             getFont().isItalic());
    g.setColour (findColour (juce::Label::outlineColourId));
    g.drawRect (getLocalBounds());
}

void VelnorPresetList::resized()
{
    setFont (getFont().withHeight (15.0f * UiScale::factor (uiScale)));
    const auto H = getHeight();
    favouriteButton.setBounds (4, 0, juce::jmax (H, 0), H);
    modifiedMark.setBounds (4, 0, juce::jmax (H, 0), H);
    // The left border depends on the size.
    updatePresetName();
}

void VelnorPresetList::updatePresetName()
{
    const auto current = PresetManagerAccess::getCurrentPreset (manager);
    const auto W = getWidth();
    const auto H = getHeight();

    auto labelFont = getFont();
    labelFont.setItalic (PresetManagerAccess::isModified (manager));
    setFont (labelFont);

    if (current != nullptr)
    {
        const auto name = presetName (*current);
        const auto tw = static_cast<int> (std::ceil (getLookAndFeel().getLabelFont (*this).getStringWidthFloat (name)));
        const auto left = juce::jlimit (0, H + 8, tw + H - W + 8);
        setBorderSize ({ 1, left, 1, 5 });
        setText (name, juce::dontSendNotification);
    }
    else
    {
        setBorderSize ({ 1, 5, 1, 5 });
        setText (manager.getCurrentPresetName(), juce::dontSendNotification);
    }
}

void VelnorPresetList::updateButtons()
{
    PresetPtr current, defaultPreset;
    bool modified = false;
    {
        const juce::ScopedLock sl (PresetManagerAccess::lock (manager));
        current = PresetManagerAccess::getCurrentPreset (manager);
        defaultPreset = PresetManagerAccess::getDefaultPreset (manager);
        modified = PresetManagerAccess::isModified (manager);
    }

    favouriteButton.setVisible (current != nullptr && ! modified && current != defaultPreset);
    modifiedMark.setVisible (modified);
    favouriteButton.setSelected (current != nullptr && PresetManagerAccess::isFavourite (manager, current->hash));
}

void VelnorPresetList::toggleCurrentFavourite()
{
    const auto current = PresetManagerAccess::getCurrentPreset (manager);
    if (current != nullptr)
        manager.toggleFavourite (current->hash);
}

void VelnorPresetList::favouritesChanged (VelnorPresetManager&)
{
    updateButtons();
}

void VelnorPresetList::currentPresetChanged (VelnorPresetManager&)
{
    updatePresetName();
    updateButtons();
}

void VelnorPresetList::modifiedStateChanged (VelnorPresetManager&)
{
    updatePresetName();
    updateButtons();
}

void VelnorPresetList::mouseDown (const juce::MouseEvent&)
{
    showPresetMenu();
}

VelnorPresetList::Menu VelnorPresetList::buildPresetMenu()
{
    Menu result;
    result.entries = std::make_shared<std::vector<MenuEntry>>();
    auto& entries = *result.entries;
    auto& menu = result.menu;

    const juce::ScopedLock sl (PresetManagerAccess::lock (manager));
    auto& lists = PresetManagerAccess::getLists (manager);
    const auto* currentList = PresetManagerAccess::getCurrentList (manager);
    const auto currentPreset = PresetManagerAccess::getCurrentPreset (manager);

    const auto makeSubmenu = [&] (const PresetVector& list, MenuEntry::Section section, const juce::String& group,
                                  const juce::String& subgroup)
    {
        auto submenu = std::make_unique<juce::PopupMenu>();
        const bool isCurrentList = &list == currentList;
        for (const auto& preset : list)
        {
            if (preset == nullptr)
                continue;
            const auto name = presetName (*preset);
            const auto id = static_cast<int> (entries.size()) + 1;
            submenu->addCustomItem (id, std::make_unique<Item> (name, isCurrentList && preset == currentPreset,
                                                                PresetManagerAccess::isFavourite (manager, preset->hash), uiScale),
                                    nullptr, name);
            entries.push_back ({ section, group, subgroup, preset });
        }
        return submenu;
    };

    const auto addSeparator = [this] (juce::PopupMenu& m)
    {
        m.addCustomItem (-1, std::make_unique<SeparatorItem> (uiScale), nullptr, {});
    };

    struct Flat
    {
        const char* title;
        juce::Path icon;
        PresetVector* list;
        MenuEntry::Section section;
    };
    const Flat flat[] = { { "All", makeSlidersPath(), &lists.all, Section::all },
                          { "Favorite", makeHeartPath(), &lists.favourite, Section::favourite },
                          { "Filtered", makeFunnelPath(), &lists.filtered, Section::filtered },
                          { "User", makeSlidersPath(), &lists.user, Section::user } };
    for (const auto& f : flat)
    {
        auto submenu = makeSubmenu (*f.list, f.section, {}, {});
        menu.addCustomItem (0, std::make_unique<SubmenuItem> (f.title, static_cast<int> (f.list->size()), f.list == currentList,
                                                              false, f.icon, uiScale),
                            std::move (submenu), f.title);
    }

    addSeparator (menu);

    for (const auto& group : lists.categories)
    {
        auto submenu = makeSubmenu (group.presets, Section::category, group.name, {});
        menu.addCustomItem (0, std::make_unique<SubmenuItem> (group.name, static_cast<int> (group.presets.size()),
                                                              &group.presets == currentList,
                                                              group.name.equalsIgnoreCase (VelnorPresetManager::noCategoryName),
                                                              makeGridPath(), uiScale),
                            std::move (submenu), group.name);
    }

    const auto addNested = [&] (const std::vector<NestedPresetGroup>& outer, Section section, const char* placeholder,
                                const juce::Path& icon)
    {
        if (outer.empty())
            return;

        addSeparator (menu);
        for (const auto& group : outer)
        {
            auto outerMenu = std::make_unique<juce::PopupMenu>();
            int count = 0;
            bool containsCurrent = false;
            for (const auto& inner : group.groups)
            {
                auto submenu = makeSubmenu (inner.presets, section, group.name, inner.name);
                const bool isCurrent = &inner.presets == currentList;
                containsCurrent = containsCurrent || isCurrent;
                count += static_cast<int> (inner.presets.size());
                outerMenu->addCustomItem (0, std::make_unique<SubmenuItem> (inner.name, static_cast<int> (inner.presets.size()),
                                                                            isCurrent,
                                                                            inner.name.equalsIgnoreCase (VelnorPresetManager::noCategoryName),
                                                                            makeGridPath(), uiScale),
                                          std::move (submenu), inner.name);
            }
            menu.addCustomItem (0, std::make_unique<SubmenuItem> (group.name, count, containsCurrent,
                                                                  group.name.equalsIgnoreCase (placeholder), icon, uiScale),
                                std::move (outerMenu), group.name);
        }
    };

    addNested (lists.banks, Section::bank, VelnorPresetManager::noBankName, makeStackPath());
    addNested (lists.authors, Section::author, VelnorPresetManager::unknownAuthorName, makeAuthorPath());
    return result;
}

void VelnorPresetList::showPresetMenu()
{
    auto built = buildPresetMenu();
    built.menu.setLookAndFeel (&getLookAndFeel());

    juce::Component::SafePointer<VelnorPresetList> safe (this);
    auto entries = built.entries;
    built.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe, entries] (int result)
    {
        if (auto* list = safe.getComponent())
            list->handleMenuResult (*entries, result);
    });
}

void VelnorPresetList::handleMenuResult (const std::vector<MenuEntry>& entries, int result)
{
    if (result <= 0 || result > static_cast<int> (entries.size()))
        return;

    const auto& entry = entries[static_cast<size_t> (result - 1)];
    const juce::ScopedLock sl (PresetManagerAccess::lock (manager));
    auto& lists = PresetManagerAccess::getLists (manager);

    // The groups may have been rebuilt since the menu was built: find the list again by
    // name, and the preset in it by file. A list that no longer exists falls back to all.
    auto* list = findList (lists, entry);
    PresetPtr preset = list != nullptr ? findPreset (*list, entry.preset) : nullptr;
    if (preset == nullptr)
    {
        list = &lists.all;
        preset = findPreset (*list, entry.preset);
    }
    if (preset == nullptr)
        return;

    // A file removed or damaged since the scan loads nothing: the current preset and list stay.
    if (const auto loaded = manager.loadPreset (preset, true, true); loaded.failed())
    {
        showLoadFailure (*preset, loaded.getErrorMessage());
        return;
    }
    manager.setCurrentList (list);
}

void VelnorPresetList::showLoadFailure (const Preset& preset, const juce::String& reason)
{
    showPresetLoadFailure (preset, reason, this);
}
