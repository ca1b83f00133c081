#include "pages/presets/VelnorNavBar.h"

#include "processor/VelnorAudioProcessor.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

VelnorNavBar::VelnorNavBar (VelnorAudioProcessor& p, std::unique_ptr<VelnorPage> settingsPage,
                            std::unique_ptr<VelnorPage> libraryPreview, std::unique_ptr<VelnorPage> savePreview,
                            ManagedTimerSource& timerSource, VelnorParameterBool* active)
    : processor (p),
      presetBar (p, std::move (settingsPage), std::move (libraryPreview), std::move (savePreview), timerSource, active)
{
    addAndMakeVisible (presetBar);
    presetBar.addListener (this);
}

VelnorNavBar::~VelnorNavBar()
{
    presetBar.removeListener (this);

    // The strip belongs to its page, which may outlive this bar.
    if (navigationComponent != nullptr)
        removeChildComponent (navigationComponent);
}

float VelnorNavBar::getScale() const noexcept
{
    return UiScale::factor (processor.uiscale);
}

void VelnorNavBar::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

juce::Rectangle<int> VelnorNavBar::getStripBounds (int preferredWidth, int w, int h, float s, bool isMainPage)
{
    if (preferredWidth == -1)
        return { 0, 0, w, h };

    auto right = w;

    if (isMainPage)
        right = w - juce::jmin (w, static_cast<int> (36.0f * s));

    const auto width = juce::jmin (right, static_cast<int> (s * static_cast<float> (preferredWidth)));
    return { right - width, 0, width, h };
}

void VelnorNavBar::resized()
{
    presetBar.setBounds (getLocalBounds());

    if (navigationComponent != nullptr)
        navigationComponent->setBounds (getStripBounds (navigationComponent->getPreferredWidth(), getWidth(), getHeight(),
                                                        getScale(), mainPageShown));
}

void VelnorNavBar::setPage (VelnorPage* page, bool isMainPage)
{
    mainPageShown = isMainPage;

    if (navigationComponent != nullptr)
        removeChildComponent (navigationComponent);

    bool showSaveAndSettings = true;
    bool libraryShown = false;

    if (page != nullptr)
    {
        navigationComponent = page->getNavigationComponent();

        if (navigationComponent != nullptr)
        {
            addAndMakeVisible (*navigationComponent);
            navigationComponent->toFront (false);
            navigationComponent->sendLookAndFeelChange();
        }

        resized();
        presetBar.setVisible (page->showsPresetBar());
        libraryShown = page == presetBar.getLibraryPage();
        showSaveAndSettings = navigationComponent == nullptr || isMainPage;
    }
    else
    {
        navigationComponent = nullptr;
        presetBar.setVisible (false);
    }

    auto& library = presetBar.getLibraryButton();

    if (library.selected != libraryShown)
    {
        library.selected = libraryShown;
        library.repaint();
    }

    presetBar.getSaveButton().setVisible (showSaveAndSettings);
    presetBar.getSettingsButton().setVisible (showSaveAndSettings);
}

void VelnorNavBar::pageRequested (VelnorPresetBar&, VelnorPage* page)
{
    sendPageRequested (page);
}

void VelnorNavBar::mainPageRequested (VelnorPresetBar&)
{
    sendPageClosed();
}
