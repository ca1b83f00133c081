#include "pages/main/OrbiskDelayComponent.h"

#include "pages/main/OrbiskGridTables.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

namespace
{
float signOf (float x) noexcept { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// Feedback (percent, 0..100) against the level each repeat loses (dB): 100 % keeps the level,
// 0 % drops it by 60 dB. The literals are the single-precision values the stems were tuned with.
constexpr float decibelsPerFeedbackPercent = 0.59999996f;
constexpr float feedbackPercentPerDecibel = 1.6666667f;
} // namespace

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
float OrbiskDelayComponent::levelToLength (float decibels, float plotHeight) noexcept
{
    const float u = decibels / 100.0f + 1.0f;
    return plotHeight * u * u * signOf (u);
}

float OrbiskDelayComponent::lengthToLevel (float distance, float plotHeight) noexcept
{
    if (! (plotHeight > 0.0f))
        return -100.0f;

    const float f = juce::jmax (0.0f, distance / plotHeight);
    return 100.0f * std::sqrt (f) - 100.0f;
}

float OrbiskDelayComponent::tipY (float length) const noexcept
{
    const auto top = static_cast<float> (plotTop());
    return mirrored == 0 ? top + static_cast<float> (plotHeight()) - length : top + length;
}

float OrbiskDelayComponent::timeToX (float t) const noexcept
{
    return static_cast<float> (margin()) + static_cast<float> (plotWidth()) * t / timeRange;
}

juce::Point<float> OrbiskDelayComponent::tipOf (const std::map<StemKey, Stem>& map, const StemKey& key) const
{
    const auto it = map.find (key);
    return it != map.end() ? it->second.tip : juce::Point<float>();
}

void OrbiskDelayComponent::placeRepeat (int n, float value, float x, float wet, float perRepeat, float firstLength)
{
    const auto A = static_cast<float> (plotHeight());
    const float p = levelToLength (wet + static_cast<float> (n) * perRepeat, A);
    const StemKey key { repeatStem, n };

    stems.try_emplace (key, Stem { value, {} }).first->second.tip = { x, tipY (juce::jmin (p, firstLength)) };
    stemAnchors.try_emplace (key, Stem { value, {} }).first->second.tip = { x, tipY (p) };
}

void OrbiskDelayComponent::layoutStems()
{
    stems.clear();
    stemAnchors.clear();

    const auto M = static_cast<float> (margin());
    const auto W = static_cast<float> (plotWidth());
    const auto A = static_cast<float> (plotHeight());
    const float wet = wetLevel->get();

    const Stem dry { 0.0f, { M, tipY (levelToLength (dryLevel->get(), A)) } };
    stems[{ dryStem, 0 }] = dry;
    stemAnchors[{ dryStem, 0 }] = dry;

    const float T1 = firstEchoTime->get();
    const float TR = repeatEchoTime->get();
    const float x1 = M + W * T1 / timeRange;
    const float P1 = levelToLength (wet, A);
    const Stem first { 0.0f, { x1, tipY (P1) } };
    stems[{ firstEchoStem, 0 }] = first;
    stemAnchors[{ firstEchoStem, 0 }] = first;

    const float D = feedback->get() * decibelsPerFeedbackPercent - 60.0f;

    // A repeat time of zero (or less) would put every repeat on the first echo.
    if (getWidth() - 2 * margin() > 0 && TR > 0.0f)
    {
        const float F = timeRange / W;
        const int columns = plotWidth();

        for (int c = 0; c < columns; ++c)
        {
            const auto cf = static_cast<float> (c);
            const float hi = ((cf + 0.5f) * F - T1) / TR;
            if (! (hi > 1.0f))
                continue;

            const float lo = ((cf - 0.5f) * F - T1) / TR;
            if (! (std::ceil (lo) <= std::floor (hi)))
                continue;

            // Repeats shorter than a column can round to index 0, which is no repeat at all.
            const int n = static_cast<int> (std::round ((cf * F - T1) / TR));
            if (n < 1)
                continue;

            placeRepeat (n, static_cast<float> (n) * D, M + cf, wet, D, P1);
        }
    }

    if (stems.size() == 2)
        placeRepeat (1, D, x1 + W * TR / timeRange, wet, D, P1);

    if (draggedStem.type == repeatStem && draggedStem.index >= 1)
    {
        const int n = draggedStem.index;
        placeRepeat (n, draggedStem.value, x1 + static_cast<float> (n) * W * TR / timeRange, wet, D, P1);
    }
}

juce::Rectangle<float> OrbiskDelayComponent::getStemBounds (const StemKey& key) const
{
    const auto p = tipOf (stems, key);
    const auto H = static_cast<float> (handleSize + 2 * handlePadding);
    const auto top = static_cast<float> (plotTop());

    if (mirrored == 1)
        return { p.x - H / 2.0f, top, H, p.y + H / 2.0f - top };

    return { p.x - H / 2.0f, p.y - H / 2.0f, H, static_cast<float> (plotBase()) - (p.y - H / 2.0f) };
}

OrbiskDelayComponent::StemRef OrbiskDelayComponent::findStemAt (juce::Point<float> q) const
{
    StemRef best;
    float bestDistance = 0.0f;

    for (const auto& [key, stem] : stems)
    {
        const auto r = getStemBounds (key);
        const bool inside = q.x >= r.getX() && q.x < r.getRight() && q.y >= r.getY() && q.y < r.getBottom();
        if (! inside)
            continue;

        const float distance = std::abs (stem.tip.x - q.x);
        if (! best.isValid() || distance < bestDistance)
        {
            best = { key.type, key.index, stem.value };
            bestDistance = distance;
        }
    }

    return best;
}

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
        writeValue (feedback, 100.0f + (decibels - wetLevel->get()) * feedbackPercentPerDecibel / static_cast<float> (n));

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
    const double now = juce::Time::getMillisecondCounterHiRes();

    if (lastTickMs == 0.0)
    {
        highlightFade = 0.0f;
        highlightPhase = 0.0f;
        highlightPop = 0.0f;
    }
    else
    {
        const auto dt = static_cast<float> (juce::jlimit (0.0, maxTickSeconds, (now - lastTickMs) * 0.001));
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

juce::Font OrbiskDelayComponent::textFont (float height)
{
    return getLookAndFeel().getAlertWindowFont().withHeight (height);
}

juce::Font OrbiskDelayComponent::labelFont (float pointHeight)
{
    return getLookAndFeel().getAlertWindowFont().withPointHeight (pointHeight);
}

juce::Colour OrbiskDelayComponent::stemColour (int type)
{
    if (type == dryStem)
        return colourFor (VelnorColourIds::thirdAccentColourId);
    if (type == firstEchoStem)
        return colourFor (VelnorColourIds::secondAccentColourId);
    return colourFor (VelnorColourIds::accentColourId);
}

void OrbiskDelayComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    // Painted before a layout found a display (or without one): a cache at scale 1.
    if (! cachedImage.isValid() || cachedImage.getWidth() != w * cacheScale || cachedImage.getHeight() != h * cacheScale)
    {
        cacheScale = juce::jmax (1, cacheScale);
        cachedImage = juce::Image (juce::Image::ARGB, w * cacheScale, h * cacheScale, false);
        needsRedraw = true;
    }

    if (needsRedraw)
        renderCache();

    g.drawImage (cachedImage, 0, 0, w, h, 0, 0, cachedImage.getWidth(), cachedImage.getHeight());

    const auto& active = draggedStem.isValid() ? draggedStem : hoveredStem;
    if (active.isValid())
    {
        highlightPoint = tipOf (stems, active.key());
        highlightColour = stemColour (active.type);
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (margin(), plotTop(), plotWidth(), plotHeight());

    const float r = static_cast<float> (highlightRadius) - 2.0f;
    const auto glowAlpha = juce::jmin (255, juce::roundToInt (static_cast<float> (highlightColour.getAlpha()) * highlightFade * 0.25f
                                                              * (1.0f + 0.25f * std::sin (4.0f * highlightPhase))));
    g.setColour (highlightColour.withAlpha (static_cast<juce::uint8> (juce::jmax (0, glowAlpha))));
    g.fillEllipse (highlightPoint.x - r, highlightPoint.y - r, 2.0f * r, 2.0f * r);

    const float k = 1.5f - 0.5f * std::sqrt (highlightPop);
    g.setColour (highlightColour.withAlpha (highlightFade));
    g.strokePath (ringPath, ControlDrawing::stroke (1.0f),
                  juce::AffineTransform::rotation (highlightPhase).scaled (k).translated (highlightPoint));
}

void OrbiskDelayComponent::renderCache()
{
    layoutStems();

    juce::Graphics g (cachedImage);
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (cacheScale)));

    const auto M = static_cast<float> (margin());
    const auto W = static_cast<float> (plotWidth());
    const auto A = static_cast<float> (plotHeight());
    const auto top = static_cast<float> (plotTop());
    const auto base = static_cast<float> (plotBase());
    const float T1 = firstEchoTime->get();
    const float x1 = M + W * T1 / timeRange;
    const float gradientEndY = mirrored == 1 ? top + 100.0f : top + A - 100.0f;
    const auto background = colourFor (VelnorColourIds::backgroundColourId);
    const bool firstDragged = draggedStem.type == firstEchoStem;

    g.setFont (labelFont (12.0f));
    g.fillAll (background);

    auto strength = [A] (float length) { return 0.05f + 0.45f * juce::jlimit (0.0f, 1.0f, A > 0.0f ? length / A : 0.0f); };

    if (! timesLinked())
    {
        const float rw = juce::jmax (0.0f, firstDragged ? W : juce::jmin (W, static_cast<float> (static_cast<int> (W * T1 / timeRange))));
        const auto c3 = colourFor (VelnorColourIds::secondAccentColourId);
        const float p1 = levelToLength (wetLevel->get(), A);
        g.setGradientFill (juce::ColourGradient (c3.withAlpha (strength (p1)), M, base,
                                                 c3.withAlpha (static_cast<juce::uint8> (0x0d)),
                                                 static_cast<float> (static_cast<int> (0.8f * x1)) + M, gradientEndY, false));
        g.fillRect (juce::Rectangle<float> (M, top, rw, A));
        drawFirstEchoGrid (g, c3);
    }

    if (! (firstDragged && ! timesLinked()))
    {
        const float x0 = M + (timesLinked() ? 0.0f : W * T1 / timeRange);
        const float rw = juce::jmax (0.0f, W - (x0 - M));
        const juce::Rectangle<float> region (x0, top, rw, A);
        g.setColour (background);
        g.fillRect (region);

        const auto c2 = colourFor (VelnorColourIds::accentColourId);
        const StemKey referenceKey = timesLinked() ? StemKey { firstEchoStem, 0 } : StemKey { repeatStem, 1 };
        const auto reference = tipOf (stems, referenceKey);
        const float referenceLength = mirrored == 0 ? base - reference.y : reference.y - top;
        g.setGradientFill (juce::ColourGradient (c2.withAlpha (strength (referenceLength)), x0, base,
                                                 c2.withAlpha (static_cast<juce::uint8> (0x0d)),
                                                 x0 + static_cast<float> (static_cast<int> (0.8f * reference.x)), gradientEndY, false));
        g.fillRect (region);

        const auto font = textFont (static_cast<float> (textHeight));
        const auto tw = std::ceil (font.getStringWidthFloat ("REPEATS"));
        if (rw >= tw)
        {
            g.setFont (font);
            g.setColour (c2.withAlpha (0.35f * juce::jlimit (0.0f, 1.0f, (rw - tw) * 0.02f)));
            g.drawText ("REPEATS", region, juce::Justification::centred, false);
        }

        drawRepeatGrid (g, c2);
    }

    g.setColour (background.withAlpha (static_cast<juce::uint8> (0x80)));
    const float dashes[] = { 2.0f, 2.0f };
    for (const auto& mark : stemLevelMarks)
    {
        if (mark.edge)
            continue;
        const float y = tipY (static_cast<float> (static_cast<int> (levelToLength (mark.level, A))));
        g.drawDashedLine ({ M, y, M + W, y }, dashes, 2, 1.0f);
    }

    drawFirstEchoLabels (g);
    drawRepeatLabels (g);

    g.setColour (colourFor (VelnorColourIds::textColourId));
    g.drawRect (juce::Rectangle<float> (M, top, W, A), 1.0f);

    drawStems (g, false);
    drawStems (g, true);
    needsRedraw = false;
}

void OrbiskDelayComponent::drawStems (juce::Graphics& g, bool highlightedLayer)
{
    const auto& own = draggedStem.isValid() ? draggedStem : hoveredStem;
    const auto& linked = linkedDraggedStem.isValid() ? linkedDraggedStem : linkedHoveredStem;
    const float dim = (own.isValid() || linked.isValid()) ? 0.5f : 1.0f;

    const int w = getWidth();
    const int h = getHeight();
    const auto A = static_cast<float> (plotHeight());
    const auto top = static_cast<float> (plotTop());
    const auto base = static_cast<float> (plotBase());
    const auto H = static_cast<float> (handleSize + 2 * handlePadding);
    const auto P = static_cast<float> (handlePadding);
    const auto d = static_cast<float> (handleSize);
    const auto R = static_cast<float> (highlightRadius);
    const auto background = colourFor (VelnorColourIds::backgroundColourId);

    juce::Graphics::ScopedSaveState outer (g);
    if (mirrored == 0)
        g.reduceClipRegion (0, 0, w, static_cast<int> (base) - 1);
    else
        g.reduceClipRegion (0, 1, w, h - 1);

    for (auto it = stems.rbegin(); it != stems.rend(); ++it)
    {
        const auto& [key, stem] = *it;
        const bool isHighlighted = own.isValid() && ! (key < own.key()) && ! (own.key() < key);
        if (isHighlighted != highlightedLayer)
            continue;

        const auto p = stem.tip;
        const float q = 2.0f * juce::jlimit (0.0f, 1.0f, stem.value / 60.0f);
        const juce::Point<float> inner = p - juce::Point<float> (H / 2.0f, H / 2.0f) + juce::Point<float> (P, P);
        const bool isDragged = draggedStem.isValid() && ! (key < draggedStem.key()) && ! (draggedStem.key() < key);

        juce::Rectangle<float> disc;
        float ringWidth;
        if (isDragged)
        {
            const float size = juce::jmax (0.0f, d + 9.0f * q);
            disc = { inner.x - 4.5f * q, inner.y - 4.5f * q, size, size };
            ringWidth = 0.0f;
        }
        else
        {
            const float size = juce::jmax (0.0f, d - 2.0f);
            disc = { inner.x + 1.0f, inner.y + 1.0f, size, size };
            ringWidth = 4.5f * q + 2.0f;
        }

        const auto centre = disc.getCentre();
        if (mirrored == 0 ? centre.y - R >= base : centre.y + R <= top)
            continue;

        float factor = 1.0f;
        if (! isHighlighted)
        {
            if (key.type == repeatStem)
            {
                const float length = mirrored == 0 ? base - p.y : p.y - top;
                const float a = (5.0f / 3.0f) * std::sqrt (juce::jmax (0.0f, A > 0.0f ? length / A : 0.0f));
                factor = dim * (0.3f + 0.7f * juce::jlimit (0.0f, 1.0f, a - 2.0f / 3.0f));
            }
            else
            {
                factor = dim;
            }
        }

        const auto colour = stemColour (key.type);
        const auto drawn = colour.withMultipliedAlpha (factor);

        {
            juce::Graphics::ScopedSaveState lineClip (g);
            g.reduceClipRegion (0, static_cast<int> (top), w, static_cast<int> (A));
            g.setColour (drawn);
            const float thickness = 2.0f + 1.125f * q;
            if (mirrored == 0)
                g.drawLine (p.x, disc.getBottom() + ringWidth / 2.0f, p.x, base, thickness);
            else
                g.drawLine (p.x, top, p.x, disc.getY() - ringWidth / 2.0f, thickness);
        }

        if (isDragged)
        {
            g.setColour (drawn);
            g.fillEllipse (disc);
        }
        else
        {
            g.setColour (background.withAlpha (factor));
            g.fillEllipse (disc);
            g.setColour (drawn);
            g.drawEllipse (disc, ringWidth);
        }

        if (key.type == firstEchoStem)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (textFont (static_cast<float> (textHeight)), "FIRST ECHO", 0.0f, 0.0f);
            juce::Path text;
            glyphs.createPath (text);
            text.applyTransform (juce::AffineTransform (0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f));
            const auto bounds = text.getBounds();
            const float k = mirrored == 0 ? 1.2f : -0.2f;
            text.applyTransform (juce::AffineTransform::translation (p.x + 4.0f - bounds.getWidth(),
                                                                     p.y + static_cast<float> (static_cast<int> (k * bounds.getHeight()))));
            g.setColour (drawn);
            g.fillPath (text);
        }
    }
}
