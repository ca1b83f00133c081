#pragma once

#include "pages/main/HighlightableMiniLabelKnob.h"

class VelnorParameterFloat;

// A highlightable compact knob on a beats parameter that names note values ("1/8*",
// "1/16T") and carries a small arrow opening the note-value menu.
// The main page names it OrbiskMainPage::HighlightableBeatsKnob.
class HighlightableBeatsKnob : public HighlightableMiniLabelKnob
{
public:
    // The arrow button: a click opens the note-value menu (asynchronously); a choice is one
    // complete gesture on the parameter.
    class Arrow : public juce::Component
    {
    public:
        explicit Arrow (VelnorParameterFloat* parameter);
        ~Arrow() override;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;

        // The note-value menu for the parameter's current value.
        juce::PopupMenu buildMenu();

        // The down-pointing triangle for an arrow of the given integer size, before rounding.
        static juce::Array<juce::Point<float>> trianglePoints (int width, int height);

        VelnorParameterFloat* const parameter;
    };

    HighlightableBeatsKnob (juce::RangedAudioParameter* parameter, const VelnorContext& context);
    ~HighlightableBeatsKnob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    VelnorParameterFloat* const parameter;
    Arrow arrow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HighlightableBeatsKnob)
};
