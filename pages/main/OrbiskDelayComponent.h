#pragma once

#include "ui/UiScale.h"
#include "ui/ManagedTimer.h"
#include "ui/ParameterEdit.h"
#include "ui/VelnorContext.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class VelnorParameterFloat;

// The stem display of one channel: the dry tap at time 0, the first echo and the repeats,
// drawn as stems whose height is their level. Dragging a stem edits its time and level
// (repeat stems: the feedback) inside one host gesture per parameter; the stem under the
// mouse gets an animated ring. The time grid, labels and snap positions come from the
// concrete views. `mirrored` 1 hangs the stems from the top edge. Message thread only,
// apart from parameter callbacks, which only schedule a redraw.
class OrbiskDelayComponent : public juce::Component,
                             public juce::AudioProcessorParameter::Listener,
                             public juce::AsyncUpdater,
                             public ManagedTimer
{
public:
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

    struct Listener
    {
        virtual ~Listener() = default;
        // The dragged or hovered stem changed; read draggedStem, hoveredStem, mirrored.
        virtual void stemHighlightChanged (OrbiskDelayComponent* source) = 0;
    };

    OrbiskDelayComponent (ManagedTimerSource* timerSource, int mirrored,
                          VelnorParameterFloat* firstEchoTime, VelnorParameterFloat* repeatEchoTime,
                          VelnorParameterFloat* feedback, float timeRange,
                          VelnorParameterFloat* dryLevel, VelnorParameterFloat* wetLevel,
                          const VelnorContext& context);
    ~OrbiskDelayComponent() override;

    virtual void drawFirstEchoGrid (juce::Graphics& g, const juce::Colour& regionColour) = 0;
    virtual void drawFirstEchoLabels (juce::Graphics& g) = 0;
    virtual void drawRepeatGrid (juce::Graphics& g, const juce::Colour& regionColour) = 0;
    virtual void drawRepeatLabels (juce::Graphics& g) = 0;
    void handleAsyncUpdate() override;
    void managedTimerCallback() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    // The grid time nearest to t in the view's unit, or 0 when nothing snaps.
    virtual float snapTime (float t) = 0;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    //==============================================================================
    // Geometry, from the current size and scale.
    int labelStrip() const noexcept { return labelStripHeight; }
    int margin() const noexcept { return sideMargin; }
    int plotWidth() const noexcept { return juce::jmax (0, getWidth() - 2 * margin()); }
    int plotHeight() const noexcept { return juce::jmax (0, juce::jmin (getHeight(), getHeight() - labelStrip())); }
    int plotTop() const noexcept { return mirrored == 1 ? 0 : getHeight() - juce::jmin (getHeight(), getHeight() - labelStrip()); }
    int plotBase() const noexcept { return mirrored == 0 ? plotTop() + plotHeight() : plotTop(); }
    bool timesLinked() const noexcept { return repeatEchoTime == firstEchoTime; }

    // Level (dB) to stem length and back, for a plot height A.
    static float levelToLength (float decibels, float plotHeight) noexcept;
    static float lengthToLevel (float distance, float plotHeight) noexcept;
    float tipY (float length) const noexcept;
    float timeToX (float t) const noexcept;

    // Rebuilds `stems` and `stemAnchors` from the parameters.
    void layoutStems();
    StemRef findStemAt (juce::Point<float> q) const;
    juce::Rectangle<float> getStemBounds (const StemKey& key) const;
    juce::Point<float> tipOf (const std::map<StemKey, Stem>& map, const StemKey& key) const;

    //==============================================================================
    const int mirrored;
    const float timeRange;
    VelnorParameterFloat* const firstEchoTime;
    VelnorParameterFloat* const repeatEchoTime;
    VelnorParameterFloat* const feedback;
    VelnorParameterFloat* const dryLevel;
    VelnorParameterFloat* const wetLevel;

    StemRef draggedStem, hoveredStem, linkedDraggedStem, linkedHoveredStem;
    ParameterGesture dragGesture;
    juce::Point<float> dragOffset;
    std::map<StemKey, Stem> stems, stemAnchors;

    juce::Point<float> highlightPoint;
    juce::Colour highlightColour;
    float highlightFade = 0.0f;
    float highlightPhase = 0.0f;
    float highlightPop = 0.0f;
    double lastTickMs = 0.0;   // monotonic clock; 0 before the first tick

    // What the timer's animation puts on screen; a tick repaints only when this changed.
    struct HighlightSnapshot
    {
        float fade = 0.0f, phase = 0.0f, pop = 0.0f;

        bool operator== (const HighlightSnapshot& o) const noexcept { return fade == o.fade && phase == o.phase && pop == o.pop; }
        bool operator!= (const HighlightSnapshot& o) const noexcept { return ! operator== (o); }
    };
    HighlightSnapshot highlightSnapshot() const noexcept;
    HighlightSnapshot lastDrawnHighlight;

    bool needsRedraw = true;
    juce::Image cachedImage;
    int cacheScale = 1;
    juce::ListenerList<Listener> listeners;
    juce::Path ringPath;

    const ScaledSize labelStripHeight, sideMargin, handleSize, handlePadding, highlightRadius, labelFontHeight, textHeight;

    // Longest step the highlight animation takes per tick, in seconds.
    static constexpr double maxTickSeconds = 0.25;

protected:
    // The look and feel's alert-window font at the given height.
    juce::Font textFont (float height);
    // The same font sized by its point height (what the axis labels ask for).
    juce::Font labelFont (float pointHeight);
    juce::Colour colourFor (int id) { return findColour (id, false); }

private:
    void renderCache();
    void drawStems (juce::Graphics& g, bool highlightedLayer);
    void ensureLayout();
    void notifyHighlight();
    void setHovered (const StemRef& stem);
    void beginGestures (int type);
    // Alt-click: the stem's parameters back to their defaults, each in a gesture of its own.
    void resetStem (const StemRef& stem);
    void writeValue (VelnorParameterFloat* parameter, float plainValue);
    juce::Colour stemColour (int type);
    void placeRepeat (int n, float value, float x, float wet, float perRepeat, float firstLength);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskDelayComponent)
};
