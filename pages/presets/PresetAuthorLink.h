#pragma once

#include "ui/VelnorHyperlinkLabel.h"

// A preset's web address in the preview panes. The address comes from a preset file, so it
// opens only as http(s), on a release without a drag, and shows itself as the tooltip.
class PresetAuthorLink : public VelnorHyperlinkLabel
{
public:
    explicit PresetAuthorLink (VelnorParameterFloat* uiScale);

    void setAddress (const juce::URL& address);

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent& e) override;
};
