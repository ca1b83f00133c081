#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

// Where the stem display puts its plot and its stems, from plain numbers: no component, no
// parameters, so a test can call it without a window. `mirrored` 1 hangs the stems from the
// top edge; sizes are already scaled.
struct OrbiskStemGeometry
{
    enum StemType { noStem = 0, dryStem = 1, firstEchoStem = 2, repeatStem = 3 };

    // Map key; dry and first-echo keys compare equal whatever their index.
    struct StemKey
    {
        int type = noStem;
        int index = 0;

        bool operator< (const StemKey& other) const noexcept
        {
            if (type != other.type)
                return type < other.type;
            return type == repeatStem && index < other.index;
        }
    };

    struct StemRef
    {
        int type = noStem;
        int index = -1;
        float value = -100.0f;

        bool isValid() const noexcept { return ! (type == noStem && index == -1); }
        StemKey key() const noexcept { return { type, index }; }
        bool sameKey (const StemRef& other) const noexcept
        {
            return ! (key() < other.key()) && ! (other.key() < key());
        }
    };

    struct Stem
    {
        float value = 0.0f;   // repeats: level relative to the first echo, dB
        juce::Point<float> tip;
    };

    using StemMap = std::map<StemKey, Stem>;

    // The parameter values the stems are laid out from (times in the view's unit, levels in dB,
    // feedback in percent).
    struct Values
    {
        float dryLevel = 0.0f, wetLevel = 0.0f, firstEchoTime = 0.0f, repeatEchoTime = 0.0f, feedback = 0.0f;
    };

    // Feedback (percent, 0..100) against the level each repeat loses (dB): 100 % keeps the level,
    // 0 % drops it by 60 dB. The literals are the single-precision values the stems were tuned with.
    static constexpr float decibelsPerFeedbackPercent = 0.59999996f;
    static constexpr float feedbackPercentPerDecibel = 1.6666667f;

    int width = 0, height = 0;
    int mirrored = 0;
    float timeRange = 1.0f;
    int labelStrip = 0, margin = 0, handleSize = 0, handlePadding = 0;

    int plotWidth() const noexcept { return juce::jmax (0, width - 2 * margin); }
    int plotHeight() const noexcept { return juce::jmax (0, juce::jmin (height, height - labelStrip)); }
    int plotTop() const noexcept { return mirrored == 1 ? 0 : height - juce::jmin (height, height - labelStrip); }
    int plotBase() const noexcept { return mirrored == 0 ? plotTop() + plotHeight() : plotTop(); }

    // Level (dB) to stem length and back, for a plot height A.
    static float levelToLength (float decibels, float plotHeight) noexcept;
    static float lengthToLevel (float distance, float plotHeight) noexcept;
    float tipY (float length) const noexcept;
    float timeToX (float t) const noexcept;

    // Rebuilds the drawn stems and their unclipped anchors. A dragged repeat keeps its index
    // (and its value) even where no column would show it.
    void layoutStems (const Values& values, const StemRef& dragged, StemMap& stems, StemMap& anchors) const;
    juce::Rectangle<float> stemBounds (const StemMap& stems, const StemKey& key) const;
    // The stem whose handle strip holds q, nearest in x; invalid when none does.
    StemRef findStemAt (const StemMap& stems, juce::Point<float> q) const;
    static juce::Point<float> tipOf (const StemMap& map, const StemKey& key);

private:
    void placeRepeat (int n, float value, float x, float wet, float perRepeat, float firstLength,
                      StemMap& stems, StemMap& anchors) const;
};
