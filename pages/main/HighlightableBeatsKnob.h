#pragma once

#include "pages/main/HighlightableMiniLabelKnob.h"

class VelnorParameterFloat;

// A highlightable compact knob on a beats parameter that names note values ("1/8*",
// "1/16T") and carries a small arrow opening the note-value menu.
// The main page names it OrbiskMainPage::HighlightableBeatsKnob.
class HighlightableBeatsKnob : public HighlightableMiniLabelKnob,
                               private juce::AudioProcessorParameter::Listener,
                               private juce::AsyncUpdater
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

    // The highlight frame; the note name is kept current by the parameter listener.
    void paint (juce::Graphics& g) override;
    void resized() override;

    VelnorParameterFloat* const parameter;
    Arrow arrow;

private:
    // The note name of the parameter's value, or empty when it names no note value.
    juce::String noteName() const;
    void showNoteName();
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HighlightableBeatsKnob)
};
