#include "pages/main/OrbiskDelayComponent.h"

#include "pages/main/OrbiskGridTables.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

// The stem display's drawing: the cached plot (regions, grid, level marks, stems) and the
// animated highlight ring over it.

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
