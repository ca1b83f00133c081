#include "pages/presets/PresetAuthorLink.h"

PresetAuthorLink::PresetAuthorLink (VelnorParameterFloat* scale) : VelnorHyperlinkLabel (juce::URL(), {}, {}, scale)
{
    setInterceptsMouseClicks (true, false);
}

void PresetAuthorLink::setAddress (const juce::URL& address)
{
    url = address;
    setText (address.toString (false), juce::dontSendNotification);
    setTooltip (address.toString (false));
    repaint();
}

void PresetAuthorLink::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && getLocalBounds().contains (e.getPosition()) && isWebAddress (url))
        openUrl (url);
}
