#pragma once

#include "ui/VelnorLabel.h"

// A caption that shows a web address and opens it in the default browser when clicked.
// The owner may assign another address to `url` at any time.
class VelnorHyperlinkLabel : public VelnorLabel
{
public:
    VelnorHyperlinkLabel (const juce::URL& url, const juce::String& name, const juce::String& text,
                          VelnorParameterFloat* uiScale);
    ~VelnorHyperlinkLabel() override = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    bool isHovered() const noexcept { return hovered; }

    // Only http and https addresses are opened.
    static bool isWebAddress (const juce::URL& address);

    juce::URL url;

protected:
    // Opens the address; a seam so that a click can be observed without a browser.
    virtual void openUrl (const juce::URL& address);

private:
    bool hovered = false;
};
