#include "pages/main/OrbiskStemGeometry.h"

#include <cmath>

namespace
{
float signOf (float x) noexcept { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }
} // namespace

float OrbiskStemGeometry::levelToLength (float decibels, float plotHeight) noexcept
{
    const float u = decibels / 100.0f + 1.0f;
    return plotHeight * u * u * signOf (u);
}

float OrbiskStemGeometry::lengthToLevel (float distance, float plotHeight) noexcept
{
    if (! (plotHeight > 0.0f))
        return -100.0f;

    const float f = juce::jmax (0.0f, distance / plotHeight);
    return 100.0f * std::sqrt (f) - 100.0f;
}

float OrbiskStemGeometry::tipY (float length) const noexcept
{
    const auto top = static_cast<float> (plotTop());
    return mirrored == 0 ? top + static_cast<float> (plotHeight()) - length : top + length;
}

float OrbiskStemGeometry::timeToX (float t) const noexcept
{
    return static_cast<float> (margin) + static_cast<float> (plotWidth()) * t / timeRange;
}

juce::Point<float> OrbiskStemGeometry::tipOf (const StemMap& map, const StemKey& key)
{
    const auto it = map.find (key);
    return it != map.end() ? it->second.tip : juce::Point<float>();
}

void OrbiskStemGeometry::placeRepeat (int n, float value, float x, float wet, float perRepeat, float firstLength,
                                      StemMap& stems, StemMap& anchors) const
{
    const auto A = static_cast<float> (plotHeight());
    const float p = levelToLength (wet + static_cast<float> (n) * perRepeat, A);
    const StemKey key { repeatStem, n };

    stems.try_emplace (key, Stem { value, {} }).first->second.tip = { x, tipY (juce::jmin (p, firstLength)) };
    anchors.try_emplace (key, Stem { value, {} }).first->second.tip = { x, tipY (p) };
}

void OrbiskStemGeometry::layoutStems (const Values& values, const StemRef& dragged, StemMap& stems, StemMap& anchors) const
{
    stems.clear();
    anchors.clear();

    const auto M = static_cast<float> (margin);
    const auto W = static_cast<float> (plotWidth());
    const auto A = static_cast<float> (plotHeight());
    const float wet = values.wetLevel;

    const Stem dry { 0.0f, { M, tipY (levelToLength (values.dryLevel, A)) } };
    stems[{ dryStem, 0 }] = dry;
    anchors[{ dryStem, 0 }] = dry;

    const float T1 = values.firstEchoTime;
    const float TR = values.repeatEchoTime;
    const float x1 = M + W * T1 / timeRange;
    const float P1 = levelToLength (wet, A);
    const Stem first { 0.0f, { x1, tipY (P1) } };
    stems[{ firstEchoStem, 0 }] = first;
    anchors[{ firstEchoStem, 0 }] = first;

    const float D = values.feedback * decibelsPerFeedbackPercent - 60.0f;

    // A repeat time of zero (or less) would put every repeat on the first echo.
    if (width - 2 * margin > 0 && TR > 0.0f)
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

            placeRepeat (n, static_cast<float> (n) * D, M + cf, wet, D, P1, stems, anchors);
        }
    }

    if (stems.size() == 2)
        placeRepeat (1, D, x1 + W * TR / timeRange, wet, D, P1, stems, anchors);

    if (dragged.type == repeatStem && dragged.index >= 1)
    {
        const int n = dragged.index;
        placeRepeat (n, dragged.value, x1 + static_cast<float> (n) * W * TR / timeRange, wet, D, P1, stems, anchors);
    }
}

juce::Rectangle<float> OrbiskStemGeometry::stemBounds (const StemMap& stems, const StemKey& key) const
{
    const auto p = tipOf (stems, key);
    const auto H = static_cast<float> (handleSize + 2 * handlePadding);
    const auto top = static_cast<float> (plotTop());

    if (mirrored == 1)
        return { p.x - H / 2.0f, top, H, p.y + H / 2.0f - top };

    return { p.x - H / 2.0f, p.y - H / 2.0f, H, static_cast<float> (plotBase()) - (p.y - H / 2.0f) };
}

OrbiskStemGeometry::StemRef OrbiskStemGeometry::findStemAt (const StemMap& stems, juce::Point<float> q) const
{
    StemRef best;
    float bestDistance = 0.0f;

    for (const auto& [key, stem] : stems)
    {
        const auto r = stemBounds (stems, key);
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
