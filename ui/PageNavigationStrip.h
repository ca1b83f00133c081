#pragma once

#include "ui/FilledToggleButton.h"
#include "ui/VelnorExitButton.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorPage.h"

#include <memory>

class ManagedTimerSource;
class VelnorParameterBool;
class VelnorParameterFloat;

// The strip a page shows in the navigation bar: a centred title (none when empty), the exit
// button at the right end and, when given the "active" parameter, the ACTIVE toggle left of
// it. All sit in one row 18 pixels high at scale 1, centred vertically.
class PageNavigationStrip : public VelnorPage::NavigationComponent
{
public:
    PageNavigationStrip (const juce::String& title, VelnorParameterFloat* uiScale,
                         VelnorParameterBool* active, ManagedTimerSource* timerSource);

    void resized() override;

    VelnorParameterFloat* const uiScale;
    VelnorLabel titleLabel;
    VelnorExitButton exitButton;
    std::unique_ptr<FilledToggleButton> activeToggle;

protected:
    struct Row
    {
        int top = 0;
        int height = 0;
    };

    Row centredRow() const;

    // Where the exit button's right edge lies: a margin of 4 pixels at scale 1.
    virtual int rightEdge() const;

    // Places the exit button and the toggle leftwards from right, each limited to the room
    // left; returns the left edge of the last one placed.
    int placeRightEnd (int right, Row row);
};
