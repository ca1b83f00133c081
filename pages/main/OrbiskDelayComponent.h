#pragma once

#include "pages/main/OrbiskStemGeometry.h"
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
    // The geometry's types under the names the views and the page use.
    using StemType = OrbiskStemGeometry::StemType;
    using enum OrbiskStemGeometry::StemType;
    using StemKey = OrbiskStemGeometry::StemKey;
    using StemRef = OrbiskStemGeometry::StemRef;
    using Stem = OrbiskStemGeometry::Stem;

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
    // Geometry, from the current size and scale (see OrbiskStemGeometry).
    OrbiskStemGeometry geometry() const noexcept;
    int labelStrip() const noexcept { return labelStripHeight; }
    int margin() const noexcept { return sideMargin; }
    int plotWidth() const noexcept { return geometry().plotWidth(); }
    int plotHeight() const noexcept { return geometry().plotHeight(); }
    int plotTop() const noexcept { return geometry().plotTop(); }
    int plotBase() const noexcept { return geometry().plotBase(); }
    bool timesLinked() const noexcept { return repeatEchoTime == firstEchoTime; }

    static float levelToLength (float decibels, float plotHeight) noexcept { return OrbiskStemGeometry::levelToLength (decibels, plotHeight); }
    static float lengthToLevel (float distance, float plotHeight) noexcept { return OrbiskStemGeometry::lengthToLevel (distance, plotHeight); }
    float tipY (float length) const noexcept { return geometry().tipY (length); }
    float timeToX (float t) const noexcept { return geometry().timeToX (t); }

    // Rebuilds `stems` and `stemAnchors` from the parameters.
    void layoutStems();
    StemRef findStemAt (juce::Point<float> q) const { return geometry().findStemAt (stems, q); }
    juce::Rectangle<float> getStemBounds (const StemKey& key) const { return geometry().stemBounds (stems, key); }
    juce::Point<float> tipOf (const std::map<StemKey, Stem>& map, const StemKey& key) const { return OrbiskStemGeometry::tipOf (map, key); }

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
    juce::int64 lastTickMs = 0;   // whole milliseconds of a monotonic clock; 0 before the first tick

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskDelayComponent)
};
