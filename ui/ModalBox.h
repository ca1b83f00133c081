#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VelnorParameterFloat;

// A box over a darkened page: covers its whole parent, draws a box of a fixed size at scale 1
// centred in it, with a title band 24 pixels high at scale 1 in a shade between background
// and foreground. Subclasses lay their content out in boxArea() and paint over it.
class ModalBox : public juce::Component
{
public:
    ModalBox (VelnorParameterFloat* uiScale, int boxWidth, int boxHeight, bool outlined);

    void paint (juce::Graphics& g) override;

    juce::Rectangle<int> boxArea() const;
    int titleBandHeight() const;

protected:
    VelnorParameterFloat* const uiScale;

private:
    const int boxWidth, boxHeight;
    const bool outlined;
};
