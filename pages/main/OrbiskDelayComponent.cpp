#include "pages/main/OrbiskDelayComponent.h"

#include "processor/VelnorParameterFloat.h"

#include <cmath>

// Mouse handling lives in OrbiskDelayComponentInteraction.cpp, drawing in
// OrbiskDelayComponentRendering.cpp, and the stem positions in OrbiskStemGeometry.

OrbiskDelayComponent::OrbiskDelayComponent (ManagedTimerSource* timerSource, int mirroredToUse,
                                            VelnorParameterFloat* firstEcho, VelnorParameterFloat* repeatEcho,
                                            VelnorParameterFloat* feedbackToUse, float range,
                                            VelnorParameterFloat* dry, VelnorParameterFloat* wet,
                                            const VelnorContext& context)
    : ManagedTimer (timerSource),
      mirrored (mirroredToUse),
      timeRange (range),
      firstEchoTime (firstEcho),
      repeatEchoTime (repeatEcho),
      feedback (feedbackToUse),
      dryLevel (dry),
      wetLevel (wet),
      labelStripHeight { 26, context.uiScale },
      sideMargin { 22, context.uiScale },
      handleSize { 12, context.uiScale },
      handlePadding { 4, context.uiScale },
      highlightRadius { 24, context.uiScale },
      labelFontHeight { 10, context.uiScale },
      textHeight { 14, context.uiScale }
{
    firstEchoTime->addListener (this);
    if (! timesLinked())
        repeatEchoTime->addListener (this);
    feedback->addListener (this);
    dryLevel->addListener (this);
    wetLevel->addListener (this);
    setInterceptsMouseClicks (true, false);
}

OrbiskDelayComponent::~OrbiskDelayComponent()
{
    firstEchoTime->removeListener (this);
    if (! timesLinked())
        repeatEchoTime->removeListener (this);
    feedback->removeListener (this);
    dryLevel->removeListener (this);
    wetLevel->removeListener (this);
    cancelPendingUpdate();
}

//==============================================================================
OrbiskStemGeometry OrbiskDelayComponent::geometry() const noexcept
{
    OrbiskStemGeometry g;
    g.width = getWidth();
    g.height = getHeight();
    g.mirrored = mirrored;
    g.timeRange = timeRange;
    g.labelStrip = labelStripHeight;
    g.margin = sideMargin;
    g.handleSize = handleSize;
    g.handlePadding = handlePadding;
    return g;
}

void OrbiskDelayComponent::layoutStems()
{
    const OrbiskStemGeometry::Values values { dryLevel->get(), wetLevel->get(), firstEchoTime->get(),
                                              repeatEchoTime->get(), feedback->get() };
    geometry().layoutStems (values, draggedStem, stems, stemAnchors);
}

//==============================================================================
void OrbiskDelayComponent::handleAsyncUpdate()
{
    needsRedraw = true;
    repaint();
}

void OrbiskDelayComponent::parameterValueChanged (int, float)
{
    triggerAsyncUpdate();
}

void OrbiskDelayComponent::lookAndFeelChanged()
{
    needsRedraw = true;
}

void OrbiskDelayComponent::managedTimerCallback()
{
    // A monotonic clock: wall-clock steps (time sync, DST) must not run the animation backwards.
    const auto now = static_cast<juce::int64> (juce::Time::getMillisecondCounterHiRes());

    if (lastTickMs == 0)
    {
        highlightFade = 0.0f;
        highlightPhase = 0.0f;
        highlightPop = 0.0f;
    }
    else
    {
        const auto dt = static_cast<float> (juce::jlimit (0.0, maxTickSeconds, static_cast<double> (now - lastTickMs) * 0.001));
        highlightPhase = std::remainder (highlightPhase + dt * juce::MathConstants<float>::halfPi,
                                         juce::MathConstants<float>::twoPi);

        const auto& active = draggedStem.isValid() ? draggedStem : hoveredStem;
        if (active.isValid())
        {
            highlightFade = juce::jmin (1.0f, highlightFade + 5.0f * dt);
            highlightPop = juce::jmin (1.0f, highlightPop + 5.0f * dt);
        }
        else
        {
            highlightFade = juce::jmax (0.0f, highlightFade - 1.3333334f * dt);
        }

        if (highlightFade == 0.0f)
            highlightPop = 0.0f;
    }

    lastTickMs = now;

    // Idle ticks change nothing on screen: only a moved highlight needs a new picture.
    const auto drawn = highlightSnapshot();
    if (drawn != lastDrawnHighlight)
    {
        lastDrawnHighlight = drawn;
        repaint();
    }
}

OrbiskDelayComponent::HighlightSnapshot OrbiskDelayComponent::highlightSnapshot() const noexcept
{
    // A faded-out highlight draws nothing, whatever its phase.
    if (highlightFade == 0.0f)
        return {};

    return { highlightFade, highlightPhase, highlightPop };
}

//==============================================================================
void OrbiskDelayComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    ringPath.clear();
    const auto R = static_cast<float> (highlightRadius);

    if (R > 0.0f)
    {
        constexpr float pi = juce::MathConstants<float>::pi;
        for (int arc = 0; arc < 4; ++arc)
        {
            const float start = pi / 8.0f + static_cast<float> (arc) * pi / 2.0f;
            const float end = start + pi / 4.0f;
            // Clockwise from twelve o'clock: (sin a, -cos a).
            ringPath.startNewSubPath (R * std::sin (start), -R * std::cos (start));
            for (float a = start + 0.05f; a < end; a += 0.05f)
                ringPath.lineTo (R * std::sin (a), -R * std::cos (a));
            ringPath.lineTo (R * std::sin (end), -R * std::cos (end));
        }
    }

    const auto screenBounds = getScreenBounds();
    const juce::Displays::Display* best = nullptr;
    int bestArea = -1;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        const auto overlap = display.totalArea.getIntersection (screenBounds);
        const int area = overlap.getWidth() * overlap.getHeight();
        if (area >= bestArea)
        {
            best = &display;
            bestArea = area;
        }
    }

    if (best != nullptr)
    {
        cacheScale = juce::jmax (1, static_cast<int> (best->scale));
        cachedImage = juce::Image (juce::Image::ARGB, w * cacheScale, h * cacheScale, false);
    }

    needsRedraw = true;
}

