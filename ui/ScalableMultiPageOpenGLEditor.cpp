#include "ui/ScalableMultiPageOpenGLEditor.h"

#include "presets/VelnorPresetManager.h"
#include "processor/VelnorAudioProcessor.h"
#include "state/VelnorIds.h"
#include "processor/VelnorParameter.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/ParameterControl.h"
#include "ui/SharedTooltipWindow.h"
#include "ui/SyncErrorOverlay.h"
#include "ui/UiScale.h"
#include "ui/VelnorLookAndFeel.h"
#include "ui/VelnorResizableCornerComponent.h"

#include <cmath>

namespace
{
constexpr const char* syncErrorAcknowledgedKey = "sync_error_acknowledged";

// The "uiscale" range; 0.5 to 4 when the processor has no such parameter.
juce::Range<float> getScaleRange (const VelnorParameterFloat* uiScale)
{
    if (uiScale == nullptr)
        return { 0.5f, 4.0f };

    const auto& range = uiScale->getNormalisableRange();
    return { range.start, range.end };
}
} // namespace

ScalableMultiPageOpenGLEditor::ScalableMultiPageOpenGLEditor (VelnorAudioProcessor& p, std::unique_ptr<VelnorLookAndFeel> laf)
    : juce::AudioProcessorEditor (p),
      ManagedOpenGLRenderer (this, &p, p.shouldUseOpenGL()),
      ManagedTimerSource (ManagedTimerSource::defaultIntervalMs),
      ManagedTimer (this),
      processor (&p),
      lookAndFeel (std::move (laf)),
      tooltipWindow (SharedTooltipWindow::acquire())
{
    jassert (lookAndFeel != nullptr);

    resizeCorner = std::make_unique<VelnorResizableCornerComponent> (this, &constrainer);

    processor->addActionListener (this);

    applyColourScheme();
    setLookAndFeel (lookAndFeel.get());

    const auto scaleRange = getScaleRange (processor->uiscale);
    const auto minScale = scaleRange.getStart();
    const auto userArea = getUserArea();
    const auto maxScale = userArea.isEmpty() ? scaleRange.getEnd() : getMaximumScale (userArea);

    // A display too small for the smallest scale still lets the editor open at that scale.
    const auto limitScale = juce::jmax (minScale, maxScale);
    constrainer.setMinimumSize (static_cast<int> (baseWidth * minScale), static_cast<int> (baseHeight * minScale));
    constrainer.setMaximumSize (static_cast<int> (baseWidth * limitScale), static_cast<int> (baseHeight * limitScale));
    constrainer.setFixedAspectRatio (static_cast<double> (baseWidth) / static_cast<double> (baseHeight));

    initialising = false;
    addAndMakeVisible (*resizeCorner);
    resizeCorner->setAlwaysOnTop (true);

    const auto scale = getOpeningScale (getCurrentScale(), minScale, maxScale);
    setSize (static_cast<int> (baseWidth * scale), static_cast<int> (baseHeight * scale));
}

ScalableMultiPageOpenGLEditor::~ScalableMultiPageOpenGLEditor()
{
    // The OpenGL thread must stop drawing before the components it draws go.
    detachOpenGL();

    processor->removeActionListener (this);
    setLookAndFeel (nullptr);

    // The shared window may outlive this editor: it must not keep our look and feel.
    if (tooltipWindow != nullptr && &tooltipWindow->getLookAndFeel() == lookAndFeel.get())
        tooltipWindow->setLookAndFeel (nullptr);

    syncErrorOverlay.reset();
    resizeCorner.reset();
    currentPage = nullptr;
    mainPage.reset();
    navBar.reset();
    tooltipWindow.reset();
    lookAndFeel.reset();
}

//==============================================================================
const juce::Displays::Display* ScalableMultiPageOpenGLEditor::findDisplay (const juce::Array<juce::Displays::Display>& displays,
                                                                           juce::Point<int> point)
{
    for (const auto& display : displays)
        if (display.totalArea.contains (point))
            return &display;

    const juce::Displays::Display* nearest = nullptr;
    int nearestDistance = 0;

    for (const auto& display : displays)
    {
        const auto distance = static_cast<int> (display.totalArea.getCentre().getDistanceFrom (point));

        if (nearest == nullptr || distance <= nearestDistance)
        {
            nearest = &display;
            nearestDistance = distance;
        }
    }

    return nearest;
}

float ScalableMultiPageOpenGLEditor::getMaximumScale (juce::Rectangle<int> userArea)
{
    const auto byWidth = static_cast<float> (userArea.getWidth()) / defaultBaseWidth;
    const auto byHeight = static_cast<float> (static_cast<int> (maxHeightShare * userArea.getHeight())) / defaultBaseHeight;
    return juce::jmin (byWidth, byHeight);
}

float ScalableMultiPageOpenGLEditor::getOpeningScale (float storedScale, float minScale, float maxScale) noexcept
{
    return juce::jmax (minScale, juce::jmin (maxScale, storedScale));
}

const juce::Displays::Display* ScalableMultiPageOpenGLEditor::findEditorDisplay() const
{
    const auto bounds = getScreenBounds();
    const juce::Point<int> centre (bounds.getX() + bounds.getWidth() / 2, bounds.getY() + bounds.getHeight() / 2);
    return findDisplay (juce::Desktop::getInstance().getDisplays().displays, centre);
}

juce::Rectangle<int> ScalableMultiPageOpenGLEditor::getUserArea() const
{
    if (const auto* display = findEditorDisplay())
        return display->userArea;

    return {};
}

float ScalableMultiPageOpenGLEditor::getCurrentScale() const
{
    return UiScale::factor (processor->uiscale);
}

int ScalableMultiPageOpenGLEditor::getNavigationBarHeight() const noexcept
{
    const auto scale = juce::jmin (static_cast<float> (getWidth()) / baseWidth, static_cast<float> (getHeight()) / baseHeight);
    return static_cast<int> (scale * 32.0f);
}

//==============================================================================
void ScalableMultiPageOpenGLEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (resizeCorner != nullptr)
        resizeCorner->setBounds (w - resizeCornerSize, h - resizeCornerSize, resizeCornerSize, resizeCornerSize);

    if (syncErrorOverlay != nullptr)
        syncErrorOverlay->setBounds (0, 0, w, h);

    if (! initialising)
    {
        const auto scaleRange = getScaleRange (processor->uiscale);
        auto userArea = getUserArea();

        // Without a display the parameter's range is the only limit.
        if (userArea.isEmpty())
            userArea = { 0, 0, static_cast<int> (baseWidth * scaleRange.getEnd()),
                         static_cast<int> (baseHeight * scaleRange.getEnd() / static_cast<float> (maxHeightShare)) + 1 };

        constrainer.setMinimumSize (static_cast<int> (baseWidth * scaleRange.getStart()),
                                    static_cast<int> (baseHeight * scaleRange.getStart()));
        // Never below the minimum, which a display smaller than the smallest scale would give.
        constrainer.setMaximumWidth (juce::jmax (constrainer.getMinimumWidth(),
                                                 static_cast<int> (juce::jmin (baseWidth * scaleRange.getEnd(), static_cast<float> (userArea.getWidth())))));
        constrainer.setMaximumHeight (juce::jmax (constrainer.getMinimumHeight(),
                                                  static_cast<int> (juce::jmin (static_cast<float> (maxHeightShare) * static_cast<float> (userArea.getHeight()), baseHeight * scaleRange.getEnd()))));
        constrainer.setFixedAspectRatio (static_cast<double> (baseWidth) / static_cast<double> (baseHeight));

        auto scale = static_cast<float> (w) / baseWidth;
        scale = scale < scaleRange.getStart() ? scaleRange.getStart() : juce::jmin (scale, scaleRange.getEnd());

        if (processor->uiscale != nullptr)
            processor->uiscale->setPlainValueNotifyingHost (scale);
    }

    const auto barHeight = getNavigationBarHeight();

    if (navBar != nullptr)
        navBar->setBounds (0, 0, w, barHeight);

    if (currentPage != nullptr)
        currentPage->setBounds (0, barHeight, w, h - barHeight);
}

//==============================================================================
void ScalableMultiPageOpenGLEditor::renderingInitialised (bool usingOpenGL)
{
    if (currentPage != nullptr)
    {
        removeChildComponent (currentPage);
        currentPage->pageHidden (this);
        currentPage = nullptr;
    }

    mainPage = createMainPage (usingOpenGL);

    auto settingsPage = createSettingsPage();
    auto libraryPreview = createMainPage (false);
    auto savePreview = createMainPage (false);

    navBar = createNavigationBar (std::move (settingsPage), std::move (libraryPreview), std::move (savePreview));

    if (navBar != nullptr)
    {
        addAndMakeVisible (*navBar);
        navBar->sendLookAndFeelChange();
        navBar->addListener (this);
    }

    showMainPage();
    resized();

    if (tooltipWindow != nullptr)
    {
        tooltipWindow->setMillisecondsBeforeTipAppears (tooltipDelayMs);
        tooltipWindow->setLookAndFeel (lookAndFeel.get());
    }
}

void ScalableMultiPageOpenGLEditor::showPage (VelnorPage* page)
{
    if (currentPage != nullptr)
    {
        removeChildComponent (currentPage);
        currentPage->pageHidden (this);
    }

    currentPage = page;

    if (page == nullptr)
        return;

    // In front of the ordinary children; the always-on-top corner and overlay stay above.
    addAndMakeVisible (*page);
    page->sendLookAndFeelChange();

    resized();

    if (navBar != nullptr)
        navBar->setPage (page, page == mainPage.get());

    page->pageShown (this);
}

void ScalableMultiPageOpenGLEditor::showMainPage()
{
    if (mainPage != nullptr)
        showPage (mainPage.get());
}

void ScalableMultiPageOpenGLEditor::navBarPageRequested (PageNavigationBar&, VelnorPage* page)
{
    showPage (page);
}

void ScalableMultiPageOpenGLEditor::navBarPageClosed (PageNavigationBar&)
{
    showMainPage();
}

//==============================================================================
void ScalableMultiPageOpenGLEditor::applyColourScheme()
{
    const auto index = processor->colorscheme != nullptr ? processor->colorscheme->getIndex() : 0;
    lookAndFeel->setColourScheme (index);
}

void ScalableMultiPageOpenGLEditor::actionListenerCallback (const juce::String& message)
{
    const auto applyScale = [this]
    {
        const auto scale = getCurrentScale();
        setSize (static_cast<int> (baseWidth * scale), static_cast<int> (scale * baseHeight));
    };

    if (message == VelnorIds::colorSchemeChanged)
    {
        applyColourScheme();
        sendLookAndFeelChange();
    }
    else if (message == VelnorIds::uiScaleChanged)
    {
        applyScale();
    }
    else if (message == VelnorIds::processorStateRestored)
    {
        applyColourScheme();
        sendLookAndFeelChange();
        applyScale();
    }
}

//==============================================================================
void ScalableMultiPageOpenGLEditor::setControlHighlight (juce::AudioProcessorEditor::ParameterControlHighlightInfo info)
{
    const auto& parameters = processor->getParameters();

    if (! juce::isPositiveAndBelow (info.parameterIndex, parameters.size()))
        return;

    auto* parameter = dynamic_cast<VelnorParameter*> (parameters[info.parameterIndex]);

    if (parameter == nullptr)
        return;

    parameter->highlighted = info.isHighlighted;
    parameter->highlightColour = info.suggestedColour;

    // The bound controls paint from their own cached images, which a parent's repaint
    // leaves alone: each one has to be repainted itself.
    repaintControlsOf (*this, parameter);
    if (mainPage != nullptr && mainPage->getParentComponent() == nullptr)
        repaintControlsOf (*mainPage, parameter);

    if (currentPage != nullptr)
        currentPage->repaint();
}

void ScalableMultiPageOpenGLEditor::repaintControlsOf (juce::Component& root, const juce::AudioProcessorParameter* parameter)
{
    if (auto* control = dynamic_cast<ParameterControl*> (&root))
        if (control->getControlledParameter() == parameter)
            root.repaint();

    for (auto* child : root.getChildren())
        repaintControlsOf (*child, parameter);
}

int ScalableMultiPageOpenGLEditor::getControlParameterIndex (juce::Component& component)
{
    if (auto* control = dynamic_cast<ParameterControl*> (&component))
        if (auto* parameter = control->getControlledParameter())
            return parameter->getParameterIndex();

    return -1;
}

//==============================================================================
void ScalableMultiPageOpenGLEditor::managedTimerCallback()
{
    updateSyncErrorOverlay();
}

void ScalableMultiPageOpenGLEditor::updateSyncErrorOverlay()
{
    const auto outcome = processor->getPresetManager().getSyncOutcome();

    if (outcome.status != SyncOutcome::failed)
        return;

    const auto key = SyncErrorOverlay::getFailureKey (outcome);

    if (key == lastSyncErrorKey)
        return;

    if (processor->settingsFile.getValue (syncErrorAcknowledgedKey, {}) == key)
        return;

    lastSyncErrorKey = key;

    if (syncErrorOverlay == nullptr)
    {
        syncErrorOverlay = std::make_unique<SyncErrorOverlay> (processor->uiscale);
        syncErrorOverlay->onAcknowledge = [this, key]
        {
            processor->settingsFile.setValue (syncErrorAcknowledgedKey, key);
            processor->settingsFile.saveIfNeeded();
        };
        addChildComponent (*syncErrorOverlay);
        syncErrorOverlay->setAlwaysOnTop (true);
    }

    syncErrorOverlay->setBounds (0, 0, getWidth(), getHeight());
    syncErrorOverlay->setOutcome (outcome);
    syncErrorOverlay->setVisible (true);
    syncErrorOverlay->toFront (true);
    syncErrorOverlay->resized();
}
