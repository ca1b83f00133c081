#pragma once

#include "pages/main/OrbiskDelayComponent.h"

// The stem display in milliseconds (0 to 1000): a line every 100 ms with its label, in the
// first-echo region and again, counted from the first echo, in the repeat region. No snapping.
class OrbiskDelayTimeComponent : public OrbiskDelayComponent
{
public:
    using OrbiskDelayComponent::OrbiskDelayComponent;
    ~OrbiskDelayTimeComponent() override;

    void drawFirstEchoGrid (juce::Graphics& g, const juce::Colour& regionColour) override;
    void drawFirstEchoLabels (juce::Graphics& g) override;
    void drawRepeatGrid (juce::Graphics& g, const juce::Colour& regionColour) override;
    void drawRepeatLabels (juce::Graphics& g) override;
    float snapTime (float) override { return 0.0f; }

    // The labels drawn in each region: text and centre x.
    struct Label { juce::String text; int x; };
    std::vector<Label> firstEchoLabels() const;
    std::vector<Label> repeatLabels() const;

private:
    float firstEchoOffset() const;
    void drawGrid (juce::Graphics& g, const juce::Colour& regionColour, float offset);
    void drawLabels (juce::Graphics& g, const std::vector<Label>& labels, int colourId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskDelayTimeComponent)
};
