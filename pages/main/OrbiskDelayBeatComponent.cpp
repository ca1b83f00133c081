#include "pages/main/OrbiskDelayBeatComponent.h"

#include "pages/main/OrbiskGridTables.h"
#include "pages/main/OrbiskMainPageEncodings.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/VelnorColourIds.h"

#include <algorithm>
#include <cmath>


OrbiskDelayBeatComponent::OrbiskDelayBeatComponent (ManagedTimerSource* timerSource, int mirroredToUse,
                                                    VelnorParameterFloat* firstEcho, VelnorParameterFloat* repeatEcho,
                                                    VelnorParameterFloat* feedbackToUse, float range,
                                                    VelnorParameterFloat* dry, VelnorParameterFloat* wet,
                                                    const VelnorContext& context,
                                                    VelnorParameterChoice* mode, VelnorParameterChoice* steps,
                                                    VelnorParameterChoice* snap)
    : OrbiskDelayComponent (timerSource, mirroredToUse, firstEcho, repeatEcho, feedbackToUse, range, dry, wet, context),
      gridMode (mode),
      stepsPerMeasure (steps),
      snapMask (snap)
{
    gridMode->addListener (this);
    stepsPerMeasure->addListener (this);
    snapMask->addListener (this);
}

OrbiskDelayBeatComponent::~OrbiskDelayBeatComponent()
{
    gridMode->removeListener (this);
    stepsPerMeasure->removeListener (this);
    snapMask->removeListener (this);
}

int OrbiskDelayBeatComponent::gridModeIndex() const { return gridMode->getIndex(); }
int OrbiskDelayBeatComponent::stepGroupLength() const { return stepsPerMeasure->getIndex() + 2; }
int OrbiskDelayBeatComponent::snapBits() const { return snapMask->getIndex(); }

float OrbiskDelayBeatComponent::firstEchoOffset() const
{
    return timesLinked() ? 0.0f : static_cast<float> (plotWidth()) * firstEchoTime->get() / timeRange;
}

std::vector<OrbiskDelayBeatComponent::GridLine> OrbiskDelayBeatComponent::noteGridLines (float offset) const
{
    std::vector<GridLine> lines;
    const auto M = static_cast<float> (margin());
    const auto W = static_cast<float> (plotWidth());

    auto walk = [&] (const auto& table, juce::uint8 alpha)
    {
        for (const auto& mark : table)
        {
            const float x = M + offset + W * mark.beats / timeRange;
            if (x >= M + W)
                break;
            lines.push_back ({ x, alpha });
        }
    };
    const int bits = snapBits();
    if (hasSnapBit (bits, snapNotes)) walk (straightBeatMarks, 0x33);
    if (hasSnapBit (bits, snapDotted)) walk (dottedBeatMarks, 0x21);
    if (hasSnapBit (bits, snapTriplet)) walk (tripletBeatMarks, 0x21);
    return lines;
}

std::vector<OrbiskDelayBeatComponent::GridLine> OrbiskDelayBeatComponent::stepGridLines (float offset) const
{
    std::vector<GridLine> lines;
    const auto M = static_cast<float> (margin());
    const auto W = static_cast<float> (plotWidth());
    const int n = stepGroupLength();

    for (int i = 0; i <= 15; ++i)
    {
        const float x = M + offset + W * (static_cast<float> (i) * 0.25f) / timeRange;
        if (x >= M + W)
            break;
        lines.push_back ({ x, static_cast<juce::uint8> (i % n == 0 ? 0x26 : 0x1a) });
    }
    return lines;
}

std::vector<OrbiskDelayBeatComponent::GridLine> OrbiskDelayBeatComponent::gridLines (float offset) const
{
    const auto mode = gridModeFromIndex (gridModeIndex());
    if (mode == OrbiskGridMode::notes)
        return noteGridLines (offset);
    if (mode == OrbiskGridMode::steps)
        return stepGridLines (offset);
    return {};
}

std::vector<OrbiskDelayBeatComponent::Symbol> OrbiskDelayBeatComponent::noteSymbols (juce::Rectangle<int> r) const
{
    std::vector<Symbol> symbols;
    // Proportions of the strip's rows; the drawing reads the image itself.
    const int rh = NoteSymbolStrip::rowHeight;
    const int rw = NoteSymbolStrip::rowWidth;
    const auto W = static_cast<float> (plotWidth());
    const int bits = snapBits();

    auto place = [&] (const auto& table, bool straight)
    {
        for (const auto& mark : table)
        {
            const int x = static_cast<int> (static_cast<float> (r.getX()) + W * mark.beats / timeRange);
            if (x > r.getX() + r.getWidth())
                continue;

            if (straight)
            {
                const int dh = r.getHeight() - 6;
                const int dw = dh * rw / rh;
                symbols.push_back ({ { x - dw / 2, mirrored == 0 ? r.getY() : r.getY() + 6, dw, dh }, mark.symbol });
            }
            else
            {
                const int dh = r.getHeight();
                const int dw = dh * rw / rh;
                symbols.push_back ({ { x - dw / 2, r.getY(), dw, dh }, mark.symbol });
            }
        }
    };

    place (straightBeatMarks, true);
    if (hasSnapBit (bits, snapDotted)) place (dottedBeatMarks, false);
    if (hasSnapBit (bits, snapTriplet)) place (tripletBeatMarks, false);
    return symbols;
}

void OrbiskDelayBeatComponent::drawGridLines (juce::Graphics& g, const juce::Colour& regionColour, const std::vector<GridLine>& lines)
{
    const auto top = static_cast<float> (plotTop());
    const auto A = static_cast<float> (plotHeight());
    for (const auto& line : lines)
    {
        g.setColour (regionColour.withAlpha (line.alpha));
        g.drawLine (line.x, top, line.x, top + A, 1.0f);
    }
}

void OrbiskDelayBeatComponent::drawNoteGrid (juce::Graphics& g, const juce::Colour& regionColour, float offset)
{
    drawGridLines (g, regionColour, noteGridLines (offset));
}

void OrbiskDelayBeatComponent::drawStepGrid (juce::Graphics& g, const juce::Colour& regionColour, float offset)
{
    drawGridLines (g, regionColour, stepGridLines (offset));
}

void OrbiskDelayBeatComponent::drawGrid (juce::Graphics& g, const juce::Colour& regionColour, float offset)
{
    const auto mode = gridModeFromIndex (gridModeIndex());
    if (mode == OrbiskGridMode::notes)
        drawNoteGrid (g, regionColour, offset);
    else if (mode == OrbiskGridMode::steps)
        drawStepGrid (g, regionColour, offset);
}

void OrbiskDelayBeatComponent::drawFirstEchoGrid (juce::Graphics& g, const juce::Colour& regionColour)
{
    drawGrid (g, regionColour, 0.0f);
}

void OrbiskDelayBeatComponent::drawRepeatGrid (juce::Graphics& g, const juce::Colour& regionColour)
{
    drawGrid (g, regionColour, firstEchoOffset());
}

juce::Rectangle<int> OrbiskDelayBeatComponent::labelStripRect (int x, int width) const
{
    return { x, mirrored == 0 ? 0 : plotHeight(), width, labelStrip() };
}

void OrbiskDelayBeatComponent::drawNoteSymbols (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c)
{
    const auto strip = noteSymbolStrip();
    const int rh = strip.getHeight() / NoteSymbolStrip::numRows;
    const int rw = strip.getWidth();
    g.setColour (c);
    for (const auto& symbol : noteSymbols (r))
    {
        const auto& d = symbol.destination;
        g.drawImage (strip, d.getX(), d.getY(), d.getWidth(), d.getHeight(), 0, symbol.row * rh, rw, rh, true);
    }
}

void OrbiskDelayBeatComponent::drawStepNumbers (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c,
                                                const std::vector<StepNumber>& giveWayTo)
{
    g.setFont (labelFont (static_cast<float> (labelFontHeight)));
    for (const auto& number : withoutOverlaps (stepNumbers (r), giveWayTo))
    {
        g.setColour (c.withAlpha (number.alpha));
        g.drawText (number.text, number.box, juce::Justification::centred, true);
    }
}

std::vector<OrbiskDelayBeatComponent::StepNumber> OrbiskDelayBeatComponent::stepNumbers (juce::Rectangle<int> r)
{
    std::vector<StepNumber> numbers;
    const int n = stepGroupLength();
    const int group = n % 4 == 0 ? 4 : n;
    const auto font = labelFont (static_cast<float> (labelFontHeight));
    const auto W = static_cast<float> (plotWidth());

    for (int i = 0; i <= 15; ++i)
    {
        const int x = static_cast<int> (static_cast<float> (r.getX()) + W * (static_cast<float> (i) * 0.25f) / timeRange);
        if (x > r.getX() + r.getWidth())
            break;

        const juce::String text (i % n);
        const int tw = static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
        numbers.push_back ({ x, text, i % group == 0 ? 1.0f : 0.75f, { x - tw / 2, r.getY(), tw, labelStrip() } });
    }
    return numbers;
}

std::vector<OrbiskDelayBeatComponent::StepNumber> OrbiskDelayBeatComponent::withoutOverlaps (std::vector<StepNumber> numbers,
                                                                                             const std::vector<StepNumber>& others)
{
    numbers.erase (std::remove_if (numbers.begin(), numbers.end(), [&others] (const StepNumber& number)
                                   {
                                       return std::any_of (others.begin(), others.end(), [&number] (const StepNumber& other)
                                                           { return number.box.intersects (other.box); });
                                   }),
                   numbers.end());
    return numbers;
}

juce::Rectangle<int> OrbiskDelayBeatComponent::firstEchoStrip() const
{
    const auto W = static_cast<float> (plotWidth());
    const int width = draggedStem.type == firstEchoStem ? plotWidth()
                                                         : static_cast<int> (W * firstEchoTime->get() / timeRange);
    return labelStripRect (margin(), width);
}

juce::Rectangle<int> OrbiskDelayBeatComponent::repeatStrip() const
{
    const int x0 = margin() + static_cast<int> (firstEchoOffset());
    return labelStripRect (x0, margin() + plotWidth() - x0);
}

bool OrbiskDelayBeatComponent::firstEchoLabelsShown() const { return ! timesLinked(); }
bool OrbiskDelayBeatComponent::repeatLabelsShown() const { return ! (draggedStem.type == firstEchoStem && ! timesLinked()); }

std::vector<OrbiskDelayBeatComponent::StepNumber> OrbiskDelayBeatComponent::firstEchoStepNumbers()
{
    if (! firstEchoLabelsShown() || gridModeFromIndex (gridModeIndex()) != OrbiskGridMode::steps)
        return {};
    return withoutOverlaps (stepNumbers (firstEchoStrip()), repeatStepNumbers());
}

std::vector<OrbiskDelayBeatComponent::StepNumber> OrbiskDelayBeatComponent::repeatStepNumbers()
{
    if (! repeatLabelsShown() || gridModeFromIndex (gridModeIndex()) != OrbiskGridMode::steps)
        return {};
    return stepNumbers (repeatStrip());
}

void OrbiskDelayBeatComponent::drawStripLabels (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c,
                                                const std::vector<StepNumber>& giveWayTo)
{
    const auto mode = gridModeFromIndex (gridModeIndex());
    if (mode == OrbiskGridMode::notes)
        drawNoteSymbols (g, r, c);
    else if (mode == OrbiskGridMode::steps)
        drawStepNumbers (g, r, c, giveWayTo);
}

void OrbiskDelayBeatComponent::drawFirstEchoLabels (juce::Graphics& g)
{
    if (firstEchoLabelsShown())
        drawStripLabels (g, firstEchoStrip(), colourFor (VelnorColourIds::secondAccentColourId), repeatStepNumbers());
}

void OrbiskDelayBeatComponent::drawRepeatLabels (juce::Graphics& g)
{
    if (repeatLabelsShown())
        drawStripLabels (g, repeatStrip(), colourFor (VelnorColourIds::accentColourId), {});
}

float OrbiskDelayBeatComponent::snapTime (float t)
{
    std::vector<float> candidates;
    const int bits = snapBits();
    const auto mode = gridModeFromIndex (gridModeIndex());

    if (mode == OrbiskGridMode::steps)
    {
        if (! hasSnapBit (bits, snapSteps))
            return 0.0f;
        for (int i = 1; i <= 15; ++i)
            candidates.push_back (0.25f * static_cast<float> (i));
    }
    else if (mode == OrbiskGridMode::notes)
    {
        if (hasSnapBit (bits, snapNotes)) for (const auto& m : straightBeatMarks) candidates.push_back (m.beats);
        if (hasSnapBit (bits, snapDotted)) for (const auto& m : dottedBeatMarks) candidates.push_back (m.beats);
        if (hasSnapBit (bits, snapTriplet)) for (const auto& m : tripletBeatMarks) candidates.push_back (m.beats);
    }

    float best = 0.0f;
    float bestDistance = 0.0f;
    bool found = false;
    for (const float c : candidates)
    {
        const float distance = std::abs (t - c);
        if (! found || distance < bestDistance)
        {
            best = c;
            bestDistance = distance;
            found = true;
        }
    }

    return found ? best : 0.0f;
}
