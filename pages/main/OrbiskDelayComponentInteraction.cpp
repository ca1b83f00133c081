#include "pages/main/OrbiskDelayComponent.h"

#include "processor/VelnorParameterFloat.h"

#include <cmath>

// The stem display's mouse handling: hover, drag inside host gestures, Alt-click reset.

//==============================================================================
void OrbiskDelayComponent::notifyHighlight()
{
    listeners.call ([this] (Listener& l) { l.stemHighlightChanged (this); });
}

void OrbiskDelayComponent::setHovered (const StemRef& stem)
{
    hoveredStem = stem;
    notifyHighlight();
    needsRedraw = true;
    repaint();
}

void OrbiskDelayComponent::ensureLayout()
{
    // Hit tests follow the parameters even when no paint has run since they changed.
    if (needsRedraw || stems.empty())
        layoutStems();
}

void OrbiskDelayComponent::mouseMove (const juce::MouseEvent& e)
{
    ensureLayout();
    const auto stem = findStemAt (e.position);
    if (! stem.sameKey (hoveredStem))
        setHovered (stem);
}

void OrbiskDelayComponent::mouseEnter (const juce::MouseEvent& e)
{
    ensureLayout();
    const auto stem = findStemAt (e.position);
    hoveredStem = stem;
    if (stem.isValid())
        setHovered (stem);
}

void OrbiskDelayComponent::mouseExit (const juce::MouseEvent&)
{
    if (hoveredStem.isValid())
        setHovered ({});
}

void OrbiskDelayComponent::beginGestures (int type)
{
    if (type == dryStem)
        dragGesture.begin ({ dryLevel });
    else if (type == firstEchoStem)
        dragGesture.begin ({ firstEchoTime, wetLevel });
    else if (type == repeatStem)
        dragGesture.begin ({ repeatEchoTime, feedback });
}

void OrbiskDelayComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto q = e.position;
    const bool onStemSide = mirrored == 0 ? q.y < static_cast<float> (plotBase())
                                          : q.y > static_cast<float> (plotTop());
    if (! onStemSide)
        return;

    ensureLayout();

    if (e.mods.isAltDown())
    {
        resetStem (findStemAt (q));
        return;
    }

    draggedStem = findStemAt (q);
    if (! draggedStem.isValid())
        return;

    dragOffset = q - tipOf (stemAnchors, draggedStem.key());
    beginGestures (draggedStem.type);
    notifyHighlight();
    needsRedraw = true;
    repaint();
}

void OrbiskDelayComponent::resetStem (const StemRef& stem)
{
    auto reset = [] (VelnorParameterFloat* p) { ParameterEdit::resetToDefault (*p); };

    if (stem.type == dryStem)
    {
        reset (dryLevel);
    }
    else if (stem.type == firstEchoStem)
    {
        reset (firstEchoTime);
        reset (wetLevel);
    }
    else if (stem.type == repeatStem)
    {
        reset (repeatEchoTime);
        reset (feedback);
    }
}

void OrbiskDelayComponent::writeValue (VelnorParameterFloat* parameter, float plainValue)
{
    if (! std::isfinite (plainValue))
        return;

    parameter->setPlainValueNotifyingHost (parameter->getNormalisableRange().snapToLegalValue (plainValue));
}

void OrbiskDelayComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! draggedStem.isValid())
        return;

    const auto t = e.position - dragOffset;
    const auto W = static_cast<float> (plotWidth());
    const int n = draggedStem.index;

    if (draggedStem.type != dryStem && W > 0.0f)
    {
        float origin = static_cast<float> (margin());
        if (draggedStem.type == repeatStem && ! timesLinked())
            origin = tipOf (stems, { firstEchoStem, 0 }).x;

        const auto X = static_cast<float> (static_cast<int> (t.x - origin));
        float v = juce::jlimit (0.0f, timeRange, timeRange * X / W);

        if (! e.mods.isShiftDown())
        {
            const float g = snapTime (v);
            if (g > 0.0f && static_cast<int> (std::abs (W * g / timeRange - X)) < 15)
                v = g;
        }

        if (draggedStem.type == firstEchoStem)
        {
            writeValue (firstEchoTime, v);
        }
        else
        {
            // Index 0 without the echo link has no time of its own to set.
            const int divisor = n + (timesLinked() ? 1 : 0);
            if (divisor > 0)
                writeValue (repeatEchoTime, v / static_cast<float> (divisor));
        }
    }

    const auto A = static_cast<float> (plotHeight());
    const float distance = mirrored == 0 ? static_cast<float> (plotBase()) - t.y : t.y - static_cast<float> (plotTop());
    const float decibels = lengthToLevel (distance, A);

    if (draggedStem.type == dryStem)
        writeValue (dryLevel, decibels);
    else if (draggedStem.type == firstEchoStem)
        writeValue (wetLevel, decibels);
    else if (n > 0)
        writeValue (feedback, 100.0f + (decibels - wetLevel->get()) * OrbiskStemGeometry::feedbackPercentPerDecibel / static_cast<float> (n));

    needsRedraw = true;
    repaint();
}

void OrbiskDelayComponent::mouseUp (const juce::MouseEvent&)
{
    const auto wasDragging = draggedStem;
    dragGesture.end();
    draggedStem = {};

    if (wasDragging.isValid())
        notifyHighlight();

    needsRedraw = true;
    repaint();
}

