#include "pages/main/OrbiskDelayTimeComponent.h"

#include "pages/main/OrbiskGridTables.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

OrbiskDelayTimeComponent::~OrbiskDelayTimeComponent() = default;

float OrbiskDelayTimeComponent::firstEchoOffset() const
{
    return timesLinked() ? 0.0f : static_cast<float> (plotWidth()) * firstEchoTime->get() / timeRange;
}

void OrbiskDelayTimeComponent::drawGrid (juce::Graphics& g, const juce::Colour& regionColour, float offset)
{
    const auto M = static_cast<float> (margin());
    const auto W = static_cast<float> (plotWidth());
    const auto top = static_cast<float> (plotTop());
    const auto A = static_cast<float> (plotHeight());

    for (const auto& mark : delayTimeMarks)
    {
        const float x = M + offset + W * mark.ms / timeRange;
        if (x > M + W)
            continue;
        g.setColour (regionColour.withAlpha (static_cast<juce::uint8> (mark.minor != 0 ? 0x1a : 0x33)));
        g.drawLine (x, top, x, top + A, 1.0f);
    }
}

void OrbiskDelayTimeComponent::drawFirstEchoGrid (juce::Graphics& g, const juce::Colour& regionColour)
{
    drawGrid (g, regionColour, 0.0f);
}

void OrbiskDelayTimeComponent::drawRepeatGrid (juce::Graphics& g, const juce::Colour& regionColour)
{
    drawGrid (g, regionColour, firstEchoOffset());
}

std::vector<OrbiskDelayTimeComponent::Label> OrbiskDelayTimeComponent::firstEchoLabels() const
{
    std::vector<Label> labels;
    if (timesLinked())
        return labels;

    const int M = margin();
    const auto W = static_cast<float> (plotWidth());
    const int end = M + (draggedStem.type == firstEchoStem ? plotWidth()
                                                           : juce::jmax (0, static_cast<int> (W * firstEchoTime->get() / timeRange)));
    for (const auto& mark : delayTimeMarks)
    {
        const int x = static_cast<int> (static_cast<float> (M) + W * mark.ms / timeRange);
        if (x <= end)
            labels.push_back ({ mark.label, x });
    }
    return labels;
}

std::vector<OrbiskDelayTimeComponent::Label> OrbiskDelayTimeComponent::repeatLabels() const
{
    std::vector<Label> labels;
    if (draggedStem.type == firstEchoStem && ! timesLinked())
        return labels;

    const auto W = static_cast<float> (plotWidth());
    const int x0 = static_cast<int> (static_cast<float> (margin()) + firstEchoOffset());
    const int end = x0 + juce::jmax (0, margin() + plotWidth() - x0);
    for (const auto& mark : delayTimeMarks)
    {
        const int x = static_cast<int> (static_cast<float> (x0) + W * mark.ms / timeRange);
        if (x <= end)
            labels.push_back ({ mark.label, x });
    }
    return labels;
}

void OrbiskDelayTimeComponent::drawLabels (juce::Graphics& g, const std::vector<Label>& labels, int colourId)
{
    const auto font = labelFont (static_cast<float> (labelFontHeight));
    const int y = mirrored == 0 ? 0 : plotHeight();
    g.setFont (font);
    g.setColour (colourFor (colourId));

    for (const auto& label : labels)
    {
        const int tw = static_cast<int> (std::ceil (font.getStringWidthFloat (label.text)));
        g.drawText (label.text, label.x - tw / 2, y, tw, labelStrip(), juce::Justification::centred, true);
    }
}

void OrbiskDelayTimeComponent::drawFirstEchoLabels (juce::Graphics& g)
{
    drawLabels (g, firstEchoLabels(), VelnorColourIds::secondAccentColourId);
}

void OrbiskDelayTimeComponent::drawRepeatLabels (juce::Graphics& g)
{
    drawLabels (g, repeatLabels(), VelnorColourIds::accentColourId);
}
