#include "pages/presets/VelnorPresetBar.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/PresetLibraryPage.h"
#include "pages/presets/PresetManagerAccess.h"
#include "pages/presets/PresetSavePage.h"
#include "processor/VelnorAudioProcessor.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

namespace
{
constexpr juce::uint32 opaqueBlack = 0xff000000;

// Slots taken from the start of a running area: a slot is min(remaining, k) wide and its
// control, k wide, is centred in it.
struct Run
{
    int x, remaining, y, h;

    juce::Rectangle<int> take (int k)
    {
        const auto w = juce::jmax (0, juce::jmin (remaining, k));
        const juce::Rectangle<int> control (x + (w - k) / 2, y, k, h);
        x += w;
        remaining -= w;
        return control;
    }

    void skip (int k) { take (k); }
};
} // namespace

void stepThroughPresets (VelnorPresetManager& manager, bool previous)
{
    const juce::ScopedLock sl (PresetManagerAccess::lock (manager));
    auto* list = PresetManagerAccess::getCurrentList (manager);
    if (list == nullptr)
    {
        list = &PresetManagerAccess::getLists (manager).all;
        manager.setCurrentList (list);
    }

    // The load may replace list contents; step over a copy of the range.
    const PresetVector range (*list);
    if (previous)
        manager.selectPreviousPreset (range.cbegin(), range.cend(), true);
    else
        manager.selectNextPreset (range.cbegin(), range.cend(), true);
}

//==============================================================================
VelnorPresetBar::VelnorPresetBar (VelnorAudioProcessor& p, std::unique_ptr<VelnorPage> settings,
                                  std::unique_ptr<VelnorPage> libraryPreview, std::unique_ptr<VelnorPage> savePreview,
                                  ManagedTimerSource& timerSource, VelnorParameterBool* active)
    : processor (p),
      settingsPage (std::move (settings)),
      presetList (p.getPresetManager(), p.uiscale),
      scanStatusLabel ("Preset scan in progress", "Preset scan in progress", p.uiscale),
      previousButton (makePreviousPath(), 5, p.uiscale),
      nextButton (makeNextPath(), 5, p.uiscale),
      undoButton ("Undo", makeUndoIcon(), opaqueBlack, p.uiscale, true),
      redoButton ("Redo", makeRedoIcon(), opaqueBlack, p.uiscale, true),
      libraryButton ("Library", makeLibraryIcon(), opaqueBlack, p.uiscale, false),
      saveButton ("Save", makeSaveIcon(), opaqueBlack, p.uiscale, false),
      settingsButton ("Settings", makeSettingsIcon(), opaqueBlack, p.uiscale, false),
      slotButton (p.uiscale),
      copyButton (p.uiscale),
      libraryPage (std::make_unique<PresetLibraryPage> (p, std::move (libraryPreview), active, p.uiscale, timerSource)),
      savePage (std::make_unique<PresetSavePage> (p, std::move (savePreview), timerSource, active))
{
    auto& manager = processor.getPresetManager();
    manager.addListener (this);
    processor.getUndoManager().addChangeListener (this);
    processor.getVersionChecker().addChangeListener (this);

    addChildComponent (presetList);
    addChildComponent (scanStatusLabel);
    for (auto* button : { &previousButton, &nextButton })
    {
        addChildComponent (*button);
        button->setClickingTogglesState (false);
        button->setWantsKeyboardFocus (false);
        button->addListener (this);
        button->setSelected (true);
    }

    for (FilledButton* button : { &undoButton, &redoButton, &libraryButton, &saveButton, &settingsButton,
                                  static_cast<FilledButton*> (&slotButton), static_cast<FilledButton*> (&copyButton) })
    {
        addAndMakeVisible (*button);
        button->backgroundAlpha = 0.0f;
        button->setClickingTogglesState (false);
        button->setWantsKeyboardFocus (false);
        button->addListener (this);
    }

    updateUndoButtons();

    slotButton.activeSlot = PresetManagerAccess::getActiveSlot (manager);
    copyButton.activeSlot = slotButton.activeSlot;
    copyButton.slotsIdentical = PresetManagerAccess::areSlotsIdentical (manager);

    setWantsKeyboardFocus (false);
    updateScanStatus();
    lookAndFeelChanged();
}

VelnorPresetBar::~VelnorPresetBar()
{
    processor.getPresetManager().removeListener (this);
    processor.getUndoManager().removeChangeListener (this);
    processor.getVersionChecker().removeChangeListener (this);
}

VelnorPage* VelnorPresetBar::getLibraryPage() const noexcept { return libraryPage.get(); }
VelnorPage* VelnorPresetBar::getSavePage() const noexcept    { return savePage.get(); }

void VelnorPresetBar::updateUndoButtons()
{
    auto& undo = processor.getUndoManager();
    undoButton.setEnabled (undo.canUndo());
    redoButton.setEnabled (undo.canRedo());
}

void VelnorPresetBar::lookAndFeelChanged()
{
    const auto text = getLookAndFeel().findColour (VelnorColourIds::textColourId);
    previousButton.setColour (VelnorColourIds::accentColourId, text);
    nextButton.setColour (VelnorColourIds::accentColourId, text);
    updateSettingsIndicator();
}

void VelnorPresetBar::updateSettingsIndicator()
{
    const bool update = processor.getVersionChecker().isUpdateAvailable();
    const auto& laf = getLookAndFeel();
    settingsButton.setColour (juce::ToggleButton::tickDisabledColourId,
                              laf.findColour (update ? VelnorColourIds::secondAccentColourId : VelnorColourIds::backgroundColourId));
    settingsButton.setColour (juce::ToggleButton::textColourId,
                              laf.findColour (update ? VelnorColourIds::backgroundColourId : VelnorColourIds::textColourId));
    settingsButton.backgroundAlpha = update ? 1.0f : 0.0f;
    settingsButton.repaint();
}

void VelnorPresetBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.getUndoManager())
        updateUndoButtons();
    else if (source == &processor.getVersionChecker())
        updateSettingsIndicator();
}

void VelnorPresetBar::buttonClicked (juce::Button* button)
{
    auto& manager = processor.getPresetManager();

    if (button == &saveButton)
        listeners.call ([this] (Listener& l) { l.pageRequested (*this, savePage.get()); });
    else if (button == &settingsButton)
        listeners.call ([this] (Listener& l) { l.pageRequested (*this, settingsPage.get()); });
    else if (button == &libraryButton)
    {
        if (libraryButton.selected)
            listeners.call ([this] (Listener& l) { l.mainPageRequested (*this); });
        else
            listeners.call ([this] (Listener& l) { l.pageRequested (*this, libraryPage.get()); });
    }
    else if (button == &previousButton)
        stepThroughPresets (manager, true);
    else if (button == &nextButton)
        stepThroughPresets (manager, false);
    else if (button == &undoButton)
    {
        processor.getUndoManager().undo();
        updateUndoButtons();
    }
    else if (button == &redoButton)
    {
        processor.getUndoManager().redo();
        updateUndoButtons();
    }
    else if (button == &slotButton)
        manager.setActiveSlot (PresetManagerAccess::getActiveSlot (manager) == 0 ? 1 : 0);
    else if (button == &copyButton)
        manager.copyActiveSlotToOther();
}

void VelnorPresetBar::comparisonSlotsChanged (VelnorPresetManager& manager)
{
    const auto active = PresetManagerAccess::getActiveSlot (manager);
    const auto identical = PresetManagerAccess::areSlotsIdentical (manager);

    if (slotButton.activeSlot != active)
    {
        slotButton.activeSlot = active;
        slotButton.repaint();
    }

    if (copyButton.activeSlot != active || copyButton.slotsIdentical != identical)
    {
        copyButton.activeSlot = active;
        copyButton.slotsIdentical = identical;
        copyButton.repaint();
    }
}

void VelnorPresetBar::scanStateChanged (VelnorPresetManager&)
{
    updateScanStatus();
}

void VelnorPresetBar::updateScanStatus()
{
    auto& manager = processor.getPresetManager();
    const bool scanning = manager.isScanning();
    presetList.setVisible (! scanning);
    previousButton.setVisible (! scanning);
    nextButton.setVisible (! scanning);
    scanStatusLabel.setVisible (scanning);
    scanStatusLabel.setText ("Scanning: " + juce::String (PresetManagerAccess::getScanFoundCount (manager)) + " presets found",
                             juce::dontSendNotification);
}

VelnorPresetBar::Layout VelnorPresetBar::computeLayout (int W, int H, float s)
{
    const auto px = [s] (float k) { return UiScale::px (k, s); };
    const auto m = px (6.0f);
    const auto L = px (240.0f);
    const auto h = px (20.0f);
    const auto avail = juce::jmax (W - 2 * m, 0);
    const auto y = (juce::jmax (H, 0) - h) / 2;
    const auto half = (avail - L) / 2;

    Layout layout;
    layout.presetList = { m + half, y, L, h };

    Run left { m, avail, y, h };
    layout.undo = left.take (px (24.0f));
    left.skip (m);
    layout.redo = left.take (px (24.0f));
    left.skip (px (16.0f));
    layout.slot = left.take (px (36.0f));
    left.skip (m);
    layout.copy = left.take (px (36.0f));

    const auto libraryArea = juce::jmax (0, half - left.x);
    const auto libraryStart = left.x + libraryArea;
    const auto libraryWidth = juce::jmin (libraryArea, px (24.0f));
    Run library { libraryStart - libraryWidth, libraryWidth, y, h };
    layout.library = library.take (px (24.0f));

    const auto xR = half + L + 2 * m;
    Run right { xR, juce::jmax (0, W - m - xR), y, h };
    layout.previous = right.take (px (16.0f));
    right.skip (m);
    layout.next = right.take (px (16.0f));
    right.skip (m);
    layout.save = right.take (px (24.0f));

    const auto settingsWidth = juce::jmin (right.remaining, px (24.0f));
    Run settings { right.x + right.remaining - settingsWidth, settingsWidth, y, h };
    layout.settings = settings.take (px (24.0f));
    return layout;
}

void VelnorPresetBar::resized()
{
    const auto layout = computeLayout (getWidth(), getHeight(), UiScale::factor (processor.uiscale));
    presetList.setBounds (layout.presetList);
    scanStatusLabel.setBounds (layout.presetList);
    undoButton.setBounds (layout.undo);
    redoButton.setBounds (layout.redo);
    slotButton.setBounds (layout.slot);
    copyButton.setBounds (layout.copy);
    libraryButton.setBounds (layout.library);
    previousButton.setBounds (layout.previous);
    nextButton.setBounds (layout.next);
    saveButton.setBounds (layout.save);
    settingsButton.setBounds (layout.settings);
}
