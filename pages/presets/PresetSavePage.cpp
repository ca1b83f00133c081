#include "pages/presets/PresetSavePage.h"

#include "pages/presets/PresetBrowserIcons.h"
#include "pages/presets/TagsSummary.h"
#include "pages/presets/PresetManagerAccess.h"
#include "pages/presets/PresetSaveAsSection.h"
#include "pages/presets/PresetSaveDetailsSection.h"
#include "pages/presets/PresetSavePreviewSection.h"
#include "processor/VelnorAudioProcessor.h"
#include "processor/VelnorParameterBool.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

namespace
{
constexpr const char* overwriteTitle = "OVERWRITE?";
constexpr const char* overwriteMessage = "A file with this name already exists and will be overwritten.\nAre you sure you want to save?";
} // namespace

//==============================================================================
PresetSavePage::NavComponent::NavComponent (VelnorParameterFloat* scale, ManagedTimerSource& timerSource, VelnorParameterBool* active)
    : PageNavigationStrip ("SAVE PRESET", scale, active, &timerSource)
{
}

//==============================================================================
PresetSavePage::OverwriteAlert::OverwriteAlert (VelnorParameterFloat* scale)
    : ModalBox (scale, 300, 200, true),
      titleLabel ("TITLE", overwriteTitle, scale),
      messageLabel ("ALERT", overwriteMessage, scale),
      cancelButton ("CANCEL", scale),
      saveButton ("SAVE", scale)
{
    titleLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (messageLabel);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);

    // Nothing beneath takes keys or clicks while the alert is up.
    setWantsKeyboardFocus (true);
}

void PresetSavePage::OverwriteAlert::showQuestion()
{
    titleLabel.setText (overwriteTitle, juce::dontSendNotification);
    messageLabel.setText (overwriteMessage, juce::dontSendNotification);
    cancelButton.setButtonText ("CANCEL");
    saveButton.setVisible (true);
    resized();
}

void PresetSavePage::OverwriteAlert::showMessage (const juce::String& title, const juce::String& message)
{
    titleLabel.setText (title, juce::dontSendNotification);
    messageLabel.setText (message, juce::dontSendNotification);
    cancelButton.setButtonText ("OK");
    saveButton.setVisible (false);
    resized();
}

void PresetSavePage::OverwriteAlert::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto box = boxArea();
    const auto bw = box.getWidth(), bh = box.getHeight();
    const auto x0 = box.getX(), y0 = box.getY();
    const auto i32 = px (32, s);

    const auto th = juce::jmin (bh, px (24, s));
    titleLabel.setBounds (x0, y0, bw, th);

    const auto iw = juce::jmax (0, bw - 2 * i32);
    auto R = juce::jmax (0, bh - th);
    R -= juce::jmin (R, i32);
    const auto b = juce::jmin (R, px (20, s));
    R -= b;
    const auto rowY = y0 + th + R;

    const auto cancelW = juce::jmin (iw, px (60, s));
    const auto saveW = juce::jmin (iw - cancelW, px (60, s));
    if (saveButton.isVisible())
        cancelButton.setBounds (x0 + i32, rowY, cancelW, b);
    else
        cancelButton.setBounds (x0 + i32 + (iw - cancelW) / 2, rowY, cancelW, b);
    saveButton.setBounds (x0 + i32 + iw - saveW, rowY, saveW, b);
    messageLabel.setBounds (x0 + i32, y0 + th, iw, R);
}

//==============================================================================
PresetSavePage::PresetSavePage (VelnorAudioProcessor& p, std::unique_ptr<VelnorPage> preview, ManagedTimerSource& timerSource,
                                VelnorParameterBool* active)
    : processor (p),
      uiScale (p.uiscale),
      presetRoot (p.getPresetManager().getRootFolder()),
      userFolder (PresetSaver::getUserFolder (presetRoot)),
      saveFolder (presetRoot),
      saver (p)
{
    setName ("Save page");

    const auto stored = processor.stateProperties.getValue (savingFolderKey);
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        saveFolder = juce::File (stored);

    navComponent = std::make_unique<NavComponent> (uiScale, timerSource, active);
    saveAsSection = std::make_unique<SaveAsSection> (this, uiScale);
    previewSection = std::make_unique<PreviewSection> (std::move (preview), uiScale);
    detailsSection = std::make_unique<DetailsSection> (this, uiScale);
    overwriteAlert = std::make_unique<OverwriteAlert> (uiScale);

    addKeyListener (this);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (*saveAsSection);
    saveAsSection->setDefaultButton.addListener (this);
    saveAsSection->saveToUserButton.addListener (this);
    saveAsSection->saveAsButton.addListener (this);
    addAndMakeVisible (*previewSection);
    addAndMakeVisible (*detailsSection);
    addChildComponent (*overwriteAlert);
    overwriteAlert->cancelButton.addListener (this);
    overwriteAlert->saveButton.addListener (this);

    applyDefaultAuthor();
    updateSaveButtons();
    updatePreview();
    refreshOptions();

    navComponent->exitButton.addListener (this);
}

PresetSavePage::~PresetSavePage()
{
    removeKeyListener (this);
}

VelnorPage::NavigationComponent* PresetSavePage::getNavigationComponent()
{
    return navComponent.get();
}

void PresetSavePage::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::backgroundColourId));
}

void PresetSavePage::resized()
{
    const auto W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return;

    const auto h = px (96, uiScale);
    saveAsSection->setBounds (0, 0, W, h);
    previewSection->setBounds (0, h, W, static_cast<int> (static_cast<float> (H) * 0.33333334f));

    // The preview page is laid out at the page's size even when the band kept its own.
    previewSection->pageSize = { W, H };
    previewSection->resized();

    const auto detailsY = previewSection->getBottom();
    detailsSection->setBounds (0, detailsY, W, juce::jmax (0, H - detailsY));
    overwriteAlert->setBounds (0, 0, W, H);
}

void PresetSavePage::pageShown (ScalableMultiPageOpenGLEditor* shownBy)
{
    VelnorPage::pageShown (shownBy);
    auto& manager = processor.getPresetManager();

    const auto current = PresetManagerAccess::getCurrentPreset (manager);
    const auto favourite = current != nullptr && PresetManagerAccess::isFavourite (manager, current->hash);
    auto& heart = saveAsSection->favouriteButton;
    if (heart.isSelected() != favourite)
    {
        heart.setSelected (favourite);
        heart.repaint();
    }

    saveAsSection->setDefaultButton.setEnabled (true);
    overwriteAlert->setVisible (false);

    // A randomised sound no longer comes from the current preset: it is saved as a new one.
    auto& details = *detailsSection;
    if (current == nullptr || manager.isRandomised())
    {
        details.category = "Generic";
        details.tags.clear();
        saveAsSection->nameEditor.setText ({}, false);
        applyDefaultAuthor();
        details.websiteEditor.setText ({}, false);
        details.descriptionEditor.setText ({}, false);
    }
    else
    {
        details.category = current->category.isNotEmpty() ? current->category : juce::String ("Generic");
        details.tags = current->tags;
        saveAsSection->nameEditor.setText (current->getName(), false);
        details.authorEditor.setText (current->author, false);
        details.websiteEditor.setText (PresetSaver::getWebsiteText (*current), false);
        details.descriptionEditor.setText (current->description, false);
    }

    details.clearTagsButton.setVisible (! details.tags.isEmpty());

    updateSaveButtons();
    updatePreview();
    refreshOptions();
}

void PresetSavePage::pageHidden (ScalableMultiPageOpenGLEditor* hiddenBy)
{
    VelnorPage::pageHidden (hiddenBy);
    processor.stateProperties.setValue (savingFolderKey, saveFolder.getFullPathName());
}

void PresetSavePage::applyDefaultAuthor()
{
    auto author = processor.settingsFile.getValue (PresetSaver::lastSavedAuthorKey);
    if (author.isEmpty())
        author = juce::SystemStats::getFullUserName().trim();

    if (author.isNotEmpty())
        detailsSection->authorEditor.setText (author, false);
}

juce::String PresetSavePage::getTypedName() const
{
    return saveAsSection->nameEditor.getText();
}

void PresetSavePage::updateSaveButtons()
{
    const auto valid = PresetSaver::canSave (getTypedName(), detailsSection->category);
    saveAsSection->saveToUserButton.setEnabled (valid);
    saveAsSection->saveAsButton.setEnabled (valid);
}

void PresetSavePage::updatePreview()
{
    auto& preview = *previewSection;
    auto& details = *detailsSection;

    PresetPreviewPane::showValue (preview.nameLabel, getTypedName());
    preview.descriptionView.setText (details.descriptionEditor.getText(), false);
    PresetPreviewPane::showValue (preview.categoryLabel, details.category);
    PresetPreviewPane::showValue (preview.authorLabel, details.authorEditor.getText());
    preview.websiteLink.setAddress (juce::URL (details.websiteEditor.getText()));
    preview.tags = details.tags;
    preview.updateTagsSummary();
    preview.resized();
}

void PresetSavePage::refreshOptions()
{
    auto& manager = processor.getPresetManager();
    detailsSection->categoryOptions = manager.getCategories (true);
    detailsSection->rebuildCategoryChips();
    detailsSection->tagOptions = manager.getTags();
    detailsSection->rebuildTagChips();
}

bool PresetSavePage::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    if (! overwriteAlert->isVisible())
        saveToUserWhenValid();
    return true;
}

void PresetSavePage::buttonClicked (juce::Button* button)
{
    if (button == &navComponent->exitButton)
        exitPage();
    else if (button == &overwriteAlert->cancelButton)
    {
        overwriteAlert->setVisible (false);
        pendingTarget = juce::File();
    }
    else if (button == &saveAsSection->saveToUserButton)
        saveToUser();
    else if (button == &saveAsSection->saveAsButton)
        saveAs();
    else if (button == &saveAsSection->setDefaultButton)
        setAsDefault();
    else if (button == &overwriteAlert->saveButton)
    {
        overwriteAlert->setVisible (false);
        const auto target = std::exchange (pendingTarget, juce::File());
        if (target != juce::File())
            savePreset (target);
    }
}

void PresetSavePage::saveToUserWhenValid()
{
    if (PresetSaver::canSave (getTypedName(), detailsSection->category))
        saveToUser();
}

void PresetSavePage::saveToUser()
{
    juce::File target;
    if (const auto checked = PresetSaver::getUserTarget (userFolder, getTypedName(), target); checked.failed())
    {
        showFailure ("NOT SAVED", checked.getErrorMessage());
        return;
    }

    if (target.exists())
    {
        askToOverwrite (target);
        return;
    }

    savePreset (target);
}

void PresetSavePage::askToOverwrite (const juce::File& target)
{
    pendingTarget = target;
    overwriteAlert->showQuestion();
    overwriteAlert->setVisible (true);
    overwriteAlert->toFront (false);

    // Keys typed under the alert must not change what it asked about.
    saveAsSection->nameEditor.giveAwayKeyboardFocus();
    overwriteAlert->grabKeyboardFocus();
}

void PresetSavePage::saveAs()
{
    const auto start = saveFolder.getChildFile (PresetSaver::getBaseName (getTypedName()) + "." + Preset::fileExtension);
    chooser = std::make_unique<juce::FileChooser> ("Select file location...", start, juce::String ("*.") + Preset::fileExtension);

    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    chooser->launchAsync (chooserFlags, [safe = juce::Component::SafePointer<PresetSavePage> (this)] (const juce::FileChooser& fc)
    {
        if (safe == nullptr)
            return;

        const auto chosen = fc.getResult();
        if (chosen != juce::File())
            safe->saveAsChosen (chosen);
    });
}

void PresetSavePage::saveAsChosen (const juce::File& chosen)
{
    saveFolder = chosen.getParentDirectory();

    const auto target = PresetSaver::getSaveAsTarget (chosen);
    if (const auto checked = saver.checkChosenTarget (target); checked.failed())
    {
        showFailure ("NOT SAVED", checked.getErrorMessage());
        return;
    }

    // The dialog asked only about the name as chosen, not about the file written.
    if (target != chosen && target.exists())
    {
        askToOverwrite (target);
        return;
    }

    savePreset (target);
}

PresetSaver::Details PresetSavePage::collectDetails() const
{
    PresetSaver::Details d;
    d.author = detailsSection->authorEditor.getText();
    d.website = detailsSection->websiteEditor.getText();
    d.category = detailsSection->category;
    d.tags = detailsSection->tags;
    d.description = detailsSection->descriptionEditor.getText();
    d.favourite = saveAsSection->favouriteButton.isSelected();
    return d;
}

bool PresetSavePage::savePreset (const juce::File& target)
{
    const auto result = saver.save (target, collectDetails());
    if (result.failed())
    {
        showFailure ("NOT SAVED", result.getErrorMessage());
        return false;
    }

    exitPage();
    return true;
}

void PresetSavePage::setAsDefault()
{
    const auto result = saver.setAsDefault();
    saveAsSection->setDefaultButton.setEnabled (false);

    if (result.failed())
        showFailure ("DEFAULT NOT SET", result.getErrorMessage());
}

void PresetSavePage::showFailure (const juce::String& title, const juce::String& reason)
{
    pendingTarget = juce::File();
    overwriteAlert->showMessage (title, reason);
    overwriteAlert->setVisible (true);
    overwriteAlert->toFront (false);
}
