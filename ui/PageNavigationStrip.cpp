#include "ui/PageNavigationStrip.h"

#include "processor/VelnorParameterBool.h"
#include "ui/UiScale.h"

PageNavigationStrip::PageNavigationStrip (const juce::String& title, VelnorParameterFloat* scale,
                                          VelnorParameterBool* active, ManagedTimerSource* timerSource)
    : uiScale (scale), titleLabel (title, title, scale), exitButton (2, scale)
{
    // The title goes in first: it spans the strip, and the buttons must lie above it.
    if (title.isNotEmpty())
    {
        titleLabel.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (titleLabel);
    }

    addAndMakeVisible (exitButton);

    if (active != nullptr)
    {
        activeToggle = std::make_unique<FilledToggleButton> (active, timerSource, scale);
        activeToggle->setName ("Active");
        activeToggle->setButtonText ("ACTIVE");
        activeToggle->setTooltip ("Bypasses All Plug-in Processing");
        activeToggle->backgroundAlpha = 0.0f;
        addAndMakeVisible (*activeToggle);
    }
}

PageNavigationStrip::Row PageNavigationStrip::centredRow() const
{
    const auto s = UiScale::factor (uiScale);
    const auto H = getHeight();
    const auto pad = static_cast<int> ((static_cast<float> (H) - 18.0f * s) * 0.5f);
    const auto top = juce::jmin (H, pad);
    return { top, H - top - juce::jmin (H - top, pad) };
}

int PageNavigationStrip::rightEdge() const
{
    return getWidth() - UiScale::px (4, uiScale);
}

int PageNavigationStrip::placeRightEnd (int right, Row row)
{
    const auto s = UiScale::factor (uiScale);

    const auto exitW = juce::jmin (juce::jmax (0, right), UiScale::px (18, s));
    right -= exitW;
    exitButton.setBounds (right, row.top, exitW, row.height);

    if (activeToggle != nullptr)
    {
        right -= UiScale::px (8, s);
        const auto toggleW = juce::jmin (juce::jmax (0, right), UiScale::px (50, s));
        right -= toggleW;
        activeToggle->setBounds (right, row.top, toggleW, row.height);
    }

    return right;
}

void PageNavigationStrip::resized()
{
    const auto row = centredRow();
    titleLabel.setBounds (0, row.top, getWidth(), row.height);
    placeRightEnd (rightEdge(), row);
}
