#pragma once

#include "pages/main/BiquadCascadePlot.h"
#include "ui/ParameterEdit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <unordered_set>

class VelnorParameterChoice;
class VelnorParameterFloat;
class VelnorParameterOrderedListFloat;

// The graphic editor of the feedback loop's high-pass and low-pass filters: their combined
// response as a display model designed at 96 kHz, and two handles (x: frequency, y: shape).
// Dragging the background moves both frequencies: sideways the centre, up and down the span.
// Parameter callbacks may come from any thread and only schedule the redesign.
class OrbiskFilterComponent2 : public juce::Component,
                               public juce::AudioProcessorParameter::Listener,
                               public juce::AsyncUpdater
{
public:
    using Biquad = std::array<float, 6>;   // b0, b1, b2, a0, a1, a2

    // Highest Q of the display model. Meeting corners give the notch an infinite Q (k = 0),
    // which puts its poles on the unit circle: a column at the corner frequency then
    // evaluates 0 / 0 and the rest is rounding noise. (The audio path limits its Q as well.)
    static constexpr float maxDisplayQ = 40.0f;

    struct Design
    {
        std::array<Biquad, 4> sections;
    };

    OrbiskFilterComponent2 (VelnorParameterFloat* uiScale,
                            VelnorParameterOrderedListFloat* highpassFrequency, VelnorParameterOrderedListFloat* lowpassFrequency,
                            VelnorParameterFloat* highpassShape, VelnorParameterFloat* lowpassShape,
                            VelnorParameterChoice* highpassMode, VelnorParameterChoice* lowpassMode);
    ~OrbiskFilterComponent2() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    // Display model, pure.
    static Biquad makeStateVariableBiquad (float sampleRate, float frequency, float q, float c, float d);
    static Design design (float sampleRate, float highpassHz, float lowpassHz, float highpassShape, float lowpassShape,
                          int highpassMode, int lowpassMode);

    // Geometry at the current size and scale.
    int margin() const;
    int handleSize() const;
    juce::Rectangle<int> innerArea() const;
    juce::Point<float> getHandlePosition (int handle) const;
    bool hitsHandle (int handle, juce::Point<float> p) const;
    int handleAt (juce::Point<float> p) const;   // low-pass first; -1 for none

    void updateCoefficients();

    const float sampleRate = 96000.0f;
    VelnorParameterFloat* const uiScale;
    VelnorParameterOrderedListFloat* const highpassFrequency;
    VelnorParameterOrderedListFloat* const lowpassFrequency;
    VelnorParameterFloat* const highpassShape;
    VelnorParameterFloat* const lowpassShape;
    VelnorParameterChoice* const highpassMode;
    VelnorParameterChoice* const lowpassMode;
    BiquadCascadePlot<4, float> plot;
    std::unordered_set<int> draggedHandles;
    ParameterGesture dragGesture;
    int hoveredHandle = -1;
    juce::Point<float> dragOffset;

    // Octaves between the ends of the frequency range (log2 (20000 / 20) = 9.966).
    float octaveSpan() const;

private:
    void refreshPlotAlpha();
    void setHovered (int handle);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskFilterComponent2)
};
