#pragma once

#include "pages/main/OrbiskDelayComponent.h"

class VelnorParameterChoice;

// The stem display in quarter notes (0 to 4): a note-value or step grid chosen by
// "delay_mode", note symbols or step numbers in the label strip, and snapping to the
// grid positions that the "delay_snap" bits enable.
class OrbiskDelayBeatComponent : public OrbiskDelayComponent
{
public:
    OrbiskDelayBeatComponent (ManagedTimerSource* timerSource, int mirrored,
                              VelnorParameterFloat* firstEchoTime, VelnorParameterFloat* repeatEchoTime,
                              VelnorParameterFloat* feedback, float timeRange,
                              VelnorParameterFloat* dryLevel, VelnorParameterFloat* wetLevel,
                              const VelnorContext& context,
                              VelnorParameterChoice* gridMode, VelnorParameterChoice* stepsPerMeasure,
                              VelnorParameterChoice* snapMask);
    ~OrbiskDelayBeatComponent() override;

    void drawFirstEchoGrid (juce::Graphics& g, const juce::Colour& regionColour) override;
    void drawFirstEchoLabels (juce::Graphics& g) override;
    void drawRepeatGrid (juce::Graphics& g, const juce::Colour& regionColour) override;
    void drawRepeatLabels (juce::Graphics& g) override;
    float snapTime (float t) override;

    // The step numbers of a label strip: centre x, text, alpha and the box each is drawn in.
    struct StepNumber { int x; juce::String text; float alpha; juce::Rectangle<int> box; };

    // Grid lines of the enabled note tables, or of the sixteen steps, in a region whose
    // marks count from x offset o.
    void drawNoteGrid (juce::Graphics& g, const juce::Colour& regionColour, float offset);
    void drawStepGrid (juce::Graphics& g, const juce::Colour& regionColour, float offset);
    // The label strip r: note symbols as alpha masks, or step numbers, in colour c. A step
    // number whose box meets one of `giveWayTo` is left out, so that where the first-echo
    // strip ends only the repeats' count is drawn.
    void drawNoteSymbols (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c);
    void drawStepNumbers (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c,
                          const std::vector<StepNumber>& giveWayTo = {});

    // The x positions of the grid lines drawn for a region with x offset o, with their alpha.
    struct GridLine { float x; juce::uint8 alpha; };
    std::vector<GridLine> gridLines (float offset) const;

    // Where the label strip's symbols go for a strip rectangle: x and source row.
    struct Symbol { juce::Rectangle<int> destination; int row; };
    std::vector<Symbol> noteSymbols (juce::Rectangle<int> strip) const;

    // The step numbers each strip draws in "STEPS" mode.
    std::vector<StepNumber> firstEchoStepNumbers();
    std::vector<StepNumber> repeatStepNumbers();

    int gridModeIndex() const;
    int stepGroupLength() const;
    int snapBits() const;

    VelnorParameterChoice* const gridMode;
    VelnorParameterChoice* const stepsPerMeasure;
    VelnorParameterChoice* const snapMask;

private:
    float firstEchoOffset() const;
    juce::Rectangle<int> labelStripRect (int x, int width) const;
    std::vector<GridLine> noteGridLines (float offset) const;
    std::vector<GridLine> stepGridLines (float offset) const;
    void drawGridLines (juce::Graphics& g, const juce::Colour& regionColour, const std::vector<GridLine>& lines);
    // By grid mode: the note or the step grid, note symbols or step numbers.
    void drawGrid (juce::Graphics& g, const juce::Colour& regionColour, float offset);
    void drawStripLabels (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c, const std::vector<StepNumber>& giveWayTo);
    std::vector<StepNumber> stepNumbers (juce::Rectangle<int> strip);
    static std::vector<StepNumber> withoutOverlaps (std::vector<StepNumber> numbers, const std::vector<StepNumber>& others);
    juce::Rectangle<int> firstEchoStrip() const;
    juce::Rectangle<int> repeatStrip() const;
    bool firstEchoLabelsShown() const;
    bool repeatLabelsShown() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskDelayBeatComponent)
};
