#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's resize grip: drags within the constrainer's limits and aspect ratio, and
// draws diagonal lines 5 pixels apart in the accent colour.
class VelnorResizableCornerComponent : public juce::ResizableCornerComponent
{
public:
    VelnorResizableCornerComponent (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* sizeLimits);

    void paint (juce::Graphics& g) override;

    // The grip's segments for a corner of w x h; empty below 5 pixels either way.
    static juce::Path createGripPath (int w, int h);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorResizableCornerComponent)
};
