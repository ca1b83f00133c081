#include "pages/presets/VelnorPresetBar.h"

#include "processor/VelnorAudioProcessor.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/PlaceholderPage.h"

#include <algorithm>

VelnorPresetBar::VelnorPresetBar (VelnorAudioProcessor& p, std::unique_ptr<VelnorPage> settings,
                                  std::unique_ptr<VelnorPage> library, std::unique_ptr<VelnorPage> save,
                                  ManagedTimerSource&, VelnorParameterBool*)
    : processor (p),
      settingsPage (std::move (settings)),
      libraryPreview (std::move (library)),
      savePreview (std::move (save)),
      libraryButton ("Library", p.uiscale),
      saveButton ("Save", p.uiscale),
      settingsButton ("Settings", p.uiscale),
      libraryPage (std::make_unique<PlaceholderPage> ("Library page", true, 240, p.uiscale)),
      savePage (std::make_unique<PlaceholderPage> ("Save page", false, -1, p.uiscale))
{
    for (auto* button : { &libraryButton, &saveButton, &settingsButton })
    {
        button->backgroundAlpha = 0.0f;
        button->setClickingTogglesState (false);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
}

VelnorPresetBar::~VelnorPresetBar() = default;

void VelnorPresetBar::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void VelnorPresetBar::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void VelnorPresetBar::callListeners (Call&& call)
{
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            call (*listener);
}

float VelnorPresetBar::getScale() const noexcept
{
    return processor.uiscale != nullptr ? processor.uiscale->get() : 1.0f;
}

void VelnorPresetBar::resized()
{
    // The full bar's places of these three buttons at a width of 1000.
    const auto s = getScale();
    const auto scaled = [s] (float length) { return static_cast<int> (length * s); };
    const auto h = scaled (20.0f);
    const auto y = (juce::jmax (getHeight(), 0) - h) / 2;
    const auto margin = scaled (6.0f);
    const auto listWidth = scaled (240.0f);
    const auto half = (juce::jmax (getWidth() - 2 * margin, 0) - listWidth) / 2;

    libraryButton.setBounds (half - scaled (24.0f), y, scaled (24.0f), h);
    saveButton.setBounds (half + listWidth + 2 * margin + scaled (16.0f) * 2 + margin * 2, y, scaled (24.0f), h);
    settingsButton.setBounds (getWidth() - margin - scaled (24.0f), y, scaled (24.0f), h);
}

void VelnorPresetBar::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        callListeners ([this] (Listener& l) { l.pageRequested (*this, savePage.get()); });
    else if (button == &settingsButton)
        callListeners ([this] (Listener& l) { l.pageRequested (*this, settingsPage.get()); });
    else if (button == &libraryButton)
    {
        if (libraryButton.selected)
            callListeners ([this] (Listener& l) { l.mainPageRequested (*this); });
        else
            callListeners ([this] (Listener& l) { l.pageRequested (*this, libraryPage.get()); });
    }
}
