#include "pages/main/OrbiskSettingsPage.h"

#include "pages/main/PluginInfoComponent.h"
#include "presets/VelnorPresetManager.h"
#include "processor/OrbiskProcessor.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

#include "OrbiskBinaryData.h"

#include <algorithm>

namespace
{
using UiScale::px;

// Section titles stand a little back from the rows they head.
constexpr float headerAlpha = 0.85f;

using Rect = juce::Rectangle<int>;

Rect cutTop (Rect& area, int amount) { return area.removeFromTop (std::max (0, amount)); }

void makeLeftLabel (VelnorLabel& label, juce::Component& parent)
{
    label.setJustificationType (juce::Justification::centredLeft);
    parent.addAndMakeVisible (label);
}

void makeButton (FilledButton& button, juce::Component& parent)
{
    button.fontSize = 13.0f;
    parent.addAndMakeVisible (button);
}

// The section header across the width, then the content column of width W - 2c.
struct SectionFrame
{
    Rect column;
    int headerHeight;
};

SectionFrame layoutHeader (juce::Component& section, VelnorSectionHeader& header, float s)
{
    const int w = section.getWidth();
    const int inset = px (16.0f, s);
    header.setBounds (inset, 0, std::max (0, w - 2 * inset), px (20.0f, s));
    const int c = std::max (0, static_cast<int> ((static_cast<float> (w) - 400.0f * s) * 0.5f));
    const int columnWidth = std::max (0, w - 2 * c);
    return { Rect (c, 0, columnWidth, section.getHeight()), header.getHeight() };
}

// Left item over the whole row; right item at the row's right end.
void placeRow (Rect row, juce::Component& leftItem, juce::Component& rightItem, int rightWidth)
{
    leftItem.setBounds (row);
    rightItem.setBounds (row.removeFromRight (std::max (0, rightWidth)));
}
} // namespace

//==============================================================================
OrbiskSettingsPage::NavComponent::NavComponent (OrbiskProcessor* p)
    : PageNavigationStrip ("SETTINGS", p->uiscale, nullptr, nullptr),
      processor (p)
{
}

// The settings strip truncates the margin off the width as one float.
int OrbiskSettingsPage::NavComponent::rightEdge() const
{
    return static_cast<int> (static_cast<float> (getWidth()) - 4.0f * UiScale::factor (processor->uiscale));
}

//==============================================================================
OrbiskSettingsPage::InfoSection::InfoSection (OrbiskProcessor* p)
    : processor (p),
      header ("Info", "Info", p->uiscale),
      wordmark (std::make_unique<PluginInfoComponent> (OrbiskBinaryData::orbisk_wordmark_svg, OrbiskBinaryData::orbisk_wordmark_svgSize,
                                                      juce::Colour (0xff000000))),
      installedLabel ("Installed version:", "Installed version:", p->uiscale),
      versionLabel ("v" + VelnorAudioProcessor::getPluginVersion(), "v" + VelnorAudioProcessor::getPluginVersion(), p->uiscale),
      statusLabel ({}, {}, p->uiscale),
      updateButton ("UPDATE", p->uiscale),
      guideLabel ("User Guide", "User Guide", p->uiscale),
      showButton ("SHOW", p->uiscale),
      tutorialLabel ("Tutorial", "Tutorial", p->uiscale),
      runButton ("RUN", p->uiscale)
{
    header.setAlpha (headerAlpha);
    addAndMakeVisible (header);
    addAndMakeVisible (*wordmark);
    makeLeftLabel (installedLabel, *this);
    versionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (statusLabel);
    makeButton (updateButton, *this);
    makeLeftLabel (guideLabel, *this);
    makeButton (showButton, *this);
    makeLeftLabel (tutorialLabel, *this);
    makeButton (runButton, *this);

    processor->getVersionChecker().addChangeListener (this);
    updateVersionText();
}

OrbiskSettingsPage::InfoSection::~InfoSection()
{
    processor->getVersionChecker().removeChangeListener (this);
}

void OrbiskSettingsPage::InfoSection::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor->getVersionChecker())
        updateVersionText();
}

void OrbiskSettingsPage::InfoSection::updateVersionText()
{
    const auto result = processor->getVersionChecker().getResult();

    const auto setButtonText = [this] (const juce::String& text)
    {
        if (updateButton.getButtonText() != text)
        {
            updateButton.setButtonText (text);
            updateButton.repaint();
        }
    };
    const auto setStatus = [this] (const juce::String& text, bool centred)
    {
        statusLabel.setText (text, juce::dontSendNotification);
        statusLabel.setJustificationType (centred ? juce::Justification::centred : juce::Justification::centredLeft);
        statusLabel.setAlpha (centred ? 0.75f : 1.0f);
    };

    switch (result.status)
    {
        case VelnorVersionChecker::statusPending:
            setStatus ("Checking for updates...", true);
            updateButton.setVisible (false);
            break;

        case VelnorVersionChecker::statusSucceeded:
            if (result.updateAvailable)
            {
                setStatus ("Newer version (v" + result.latestVersion + ") is available for download:", false);
                setButtonText ("UPDATE");
                updateButton.setTooltip ({});
                // UPDATE only hands web addresses to the system.
                const auto scheme = result.followupUrl.getScheme();
                updateButton.setVisible (scheme == "http" || scheme == "https");
            }
            else
            {
                setStatus ("You are running the latest available version", true);
                updateButton.setVisible (false);
            }
            break;

        case VelnorVersionChecker::statusFailed:
            setStatus ("Could not obtain latest version info!", false);
            setButtonText ("RETRY");
            updateButton.setTooltip (result.errorMessage);
            updateButton.setVisible (true);
            break;

        default:
            break;
    }
}

void OrbiskSettingsPage::InfoSection::resized()
{
    const float s = UiScale::factor (processor->uiscale);
    const auto frame = layoutHeader (*this, header, s);
    auto area = Rect (0, 0, getWidth(), getHeight());
    cutTop (area, frame.headerHeight);
    cutTop (area, px (10.0f, s));

    const int w = getWidth();
    const int markX = std::max (0, static_cast<int> ((static_cast<float> (w) - 150.0f * s) * 0.5f));
    const auto markRow = cutTop (area, px (40.0f, s));
    wordmark->setBounds (std::min (markX, w), markRow.getY(), std::max (0, w - 2 * markX), markRow.getHeight());
    cutTop (area, px (10.0f, s));

    const int rightWidth = std::min (frame.column.getWidth(), px (130.0f, s));
    const std::pair<juce::Component*, juce::Component*> rows[] {
        { &installedLabel, &versionLabel },
        { &statusLabel, &updateButton },
        { &guideLabel, &showButton },
        { &tutorialLabel, &runButton },
    };
    bool first = true;
    for (const auto& [leftItem, rightItem] : rows)
    {
        if (! first)
            cutTop (area, px (10.0f, s));
        first = false;
        const auto row = cutTop (area, px (20.0f, s));
        placeRow ({ frame.column.getX(), row.getY(), frame.column.getWidth(), row.getHeight() }, *leftItem, *rightItem, rightWidth);
    }
}

//==============================================================================
OrbiskSettingsPage::GraphicsSection::GraphicsSection (OrbiskProcessor* p, ManagedTimerSource* timerSource)
    : processor (p),
      header ("Graphics", "Graphics", p->uiscale),
      metersLabel ("Show meters", "Show meters", p->uiscale),
      metersToggle (p->showmeters, timerSource, p->uiscale),
      openGLLabel ("OpenGL graphics rendering*", "OpenGL graphics rendering*", p->uiscale),
      openGLToggle (p->useOGL, timerSource, p->uiscale),
      schemeLabel ("Color scheme", "Color scheme", p->uiscale),
      schemeBox (p->colorscheme, timerSource)
{
    header.setAlpha (headerAlpha);
    addAndMakeVisible (header);

    for (auto* toggle : { &metersToggle, &openGLToggle })
    {
        toggle->setButtonText ("ON");
        toggle->offText = "OFF";
        toggle->fontSize = 13.0f;
    }
    // The note on the rendering engine belongs to the OpenGL switch, which it describes.
    openGLToggle.setTooltip ("Render Plug-in Using OpenGL and add Meters (UI MUST BE CLOSED AND OPENED AGAIN TO CHANGE RENDERING ENGINE)");

    makeLeftLabel (metersLabel, *this);
    addAndMakeVisible (metersToggle);
    makeLeftLabel (openGLLabel, *this);
    addAndMakeVisible (openGLToggle);
    makeLeftLabel (schemeLabel, *this);

    schemeBox.fontHeight = 14.0f;
    schemeBox.setJustificationType (juce::Justification::centred);
    schemeBox.lookAndFeelChanged();
    addAndMakeVisible (schemeBox);
}

void OrbiskSettingsPage::GraphicsSection::resized()
{
    const float s = UiScale::factor (processor->uiscale);
    const auto frame = layoutHeader (*this, header, s);
    auto area = Rect (0, 0, getWidth(), getHeight());
    cutTop (area, frame.headerHeight);

    const int slotWidth = std::min (frame.column.getWidth(), px (130.0f, s));
    const std::pair<juce::Component*, juce::Component*> rows[] {
        { &metersLabel, &metersToggle },
        { &openGLLabel, &openGLToggle },
        { &schemeLabel, &schemeBox },
    };
    for (const auto& [leftItem, rightItem] : rows)
    {
        cutTop (area, px (16.0f, s));
        const auto band = cutTop (area, px (20.0f, s));
        Rect row (frame.column.getX(), band.getY(), frame.column.getWidth(), band.getHeight());
        leftItem->setBounds (row);
        rightItem->setBounds (row.removeFromRight (slotWidth).withSizeKeepingCentre (std::min (slotWidth, px (130.0f, s)),
                                                                                     px (20.0f, s)));
    }
}

//==============================================================================
OrbiskSettingsPage::PresetsSection::PresetsSection (OrbiskProcessor* p)
    : processor (p),
      header ("Presets", "Presets", p->uiscale),
      folderLabel ("Presets folder", "Presets folder", p->uiscale),
      revealButton ("REVEAL", p->uiscale),
      defaultLabel ("Default settings", "Default settings", p->uiscale),
      saveButton ("SAVE", p->uiscale)
{
    header.setAlpha (headerAlpha);
    addAndMakeVisible (header);
    makeLeftLabel (folderLabel, *this);
    makeButton (revealButton, *this);
    makeLeftLabel (defaultLabel, *this);
    makeButton (saveButton, *this);
}

void OrbiskSettingsPage::PresetsSection::resized()
{
    const float s = UiScale::factor (processor->uiscale);
    const auto frame = layoutHeader (*this, header, s);
    auto area = Rect (0, 0, getWidth(), getHeight());
    cutTop (area, frame.headerHeight);

    const int rightWidth = std::min (frame.column.getWidth(), px (130.0f, s));
    const std::pair<juce::Component*, juce::Component*> rows[] {
        { &folderLabel, &revealButton },
        { &defaultLabel, &saveButton },
    };
    for (const auto& [leftItem, rightItem] : rows)
    {
        cutTop (area, px (16.0f, s));
        const auto band = cutTop (area, px (20.0f, s));
        placeRow ({ frame.column.getX(), band.getY(), frame.column.getWidth(), band.getHeight() }, *leftItem, *rightItem, rightWidth);
    }
}

//==============================================================================
OrbiskSettingsPage::OrbiskSettingsPage (OrbiskProcessor& p, ManagedTimerSource* timerSource)
    : openUrl ([] (const juce::URL& url) { return url.launchInDefaultBrowser(); }),
      processor (&p),
      navComponent (processor),
      info (processor),
      graphics (processor, timerSource),
      presets (processor)
{
    addAndMakeVisible (info);
    addAndMakeVisible (graphics);
    addAndMakeVisible (presets);

    for (auto* button : std::initializer_list<juce::Button*> { &info.updateButton, &info.showButton, &info.runButton,
                                                               &presets.revealButton, &presets.saveButton,
                                                               &navComponent.exitButton })
        button->addListener (this);
}

OrbiskSettingsPage::~OrbiskSettingsPage()
{
    for (auto* button : std::initializer_list<juce::Button*> { &info.updateButton, &info.showButton, &info.runButton,
                                                               &presets.revealButton, &presets.saveButton,
                                                               &navComponent.exitButton })
        button->removeListener (this);
}

void OrbiskSettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::backgroundColourId));
}

void OrbiskSettingsPage::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    const float s = UiScale::factor (processor->uiscale);
    Rect area (0, 0, w, h);
    cutTop (area, std::min (16, h));
    cutTop (area, px (12.0f, s));
    info.setBounds (cutTop (area, px (230.0f, s)));
    cutTop (area, px (24.0f, s));
    graphics.setBounds (cutTop (area, px (180.0f, s)));
    cutTop (area, px (24.0f, s));
    presets.setBounds (cutTop (area, px (108.0f, s)));
}

void OrbiskSettingsPage::buttonClicked (juce::Button* button)
{
    if (button == &navComponent.exitButton)
    {
        exitPage();
    }
    else if (button == &info.updateButton)
    {
        auto& checker = processor->getVersionChecker();
        const auto result = checker.getResult();

        if (result.status == VelnorVersionChecker::statusFailed)
        {
            // The check runs on the checker's own thread (two requests of up to a second
            // each); its change messages update the row.
            if (! checker.isThreadRunning())
                checker.startThread();
        }
        else
        {
            const auto scheme = result.followupUrl.getScheme();
            if (scheme == "http" || scheme == "https")
                openUrl (result.followupUrl);
        }
    }
    else if (button == &info.showButton)
    {
        const auto guide = processor->getUserGuideFile();
        if (guide.existsAsFile())
        {
            info.guideLabel.setText ("User Guide", juce::dontSendNotification);
            openUrl (juce::URL (guide));
        }
        else
        {
            info.guideLabel.setText (userGuideMissingText, juce::dontSendNotification);
        }
    }
    else if (button == &info.runButton)
    {
        processor->transientProperties.setValue ("shouldRunTutorial", true);
        exitPage();
    }
    else if (button == &presets.revealButton)
    {
        // A folder removed since start-up is made again, as the preset store makes it.
        const auto folder = processor->getPresetManager().getRootFolder();
        if (! folder.isDirectory())
            folder.createDirectory();

        const bool revealed = folder.isDirectory() && openUrl (juce::URL (folder));
        presets.folderLabel.setText (revealed ? juce::String ("Presets folder")
                                              : juce::String (folder.isDirectory() ? presetsFolderNotOpenedText
                                                                                   : presetsFolderMissingText),
                                     juce::dontSendNotification);
        presets.folderLabel.setTooltip (revealed ? juce::String() : folder.getFullPathName());
    }
    else if (button == &presets.saveButton)
    {
        const auto result = processor->getPresetManager().saveDefaultPreset (processor->getProcessorState(), processor->getMidiMappings());
        presets.defaultLabel.setText (result.wasOk() ? juce::String ("Default settings") : juce::String (defaultNotSavedText),
                                      juce::dontSendNotification);
        presets.defaultLabel.setTooltip (result.wasOk() ? juce::String() : result.getErrorMessage());
    }
}
