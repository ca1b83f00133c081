#pragma once

#include "ui/ManagedTimer.h"
#include "ui/MeterDisplayBase.h"
#include "ui/ValueLookAndFeel.h"
#include "ui/VelnorLabel.h"

#include <array>
#include <memory>
#include <vector>

class VelnorParameterFloat;

// A level meter strip: a dB scale and one column per audio channel with a peak bar, an
// RMS bar and two readouts. Reads its rings and repaints on every managed-timer tick;
// painting only draws what the last tick read.
class TickMeter : public MeterDisplayBase,
                  public ManagedTimer
{
public:
    static constexpr float floorDb = -144.0f;

    struct MeterChannel
    {
        int readIndex = 0;
        int kind = 0; // 0 peak, 1 RMS
        int column = 0;
        float current = floorDb;
        float hold = floorDb;
        bool clipped = false;
        std::unique_ptr<VelnorLabel> readout;
    };

    // layout 0: scale at the left; 1: scale at the right of the columns.
    TickMeter (int layout, ManagedTimerSource* timerSource, VelnorParameterFloat* uiScale);
    ~TickMeter() override;

    // Adds a metered channel; a null source adds nothing. Call before the first layout.
    void addChannel (DisplayChannelDB* source, int column, int kind);

    void mouseDown (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void managedTimerCallback() override;

    int getNumChannels() const noexcept { return numChannels; }
    int getNumColumns() const noexcept { return numColumns; }
    const MeterChannel& getChannel (int index) const { return *channels[static_cast<std::size_t> (index)]; }
    const std::vector<int>& getTickPositions() const noexcept { return tickPositions; }
    int getColumnWidth() const noexcept { return columnWidth; }
    int getRmsBarWidth() const noexcept { return rmsBarWidth; }

    // Bar top for a level in dB (may lie above tick 0 or below the bottom); sets `clipped`
    // when the level is above 0 dB.
    int levelToPosition (float db, bool& clipped) const;

private:
    float getScale() const noexcept;
    float findDisplayScale() const;
    void computeTickPositions();
    void renderImages (int columnWidthForImages);
    void renderBar (juce::Image& image, bool lit, int c);
    // Drains the rings into the channels' levels, holds and clip flags (timer only).
    void readLevels();
    void updateReadout (MeterChannel& channel);

    int tickCount = 8;
    int scaleWidth = 20;
    int rowHeight = 12;
    int rowGap = 6;
    int rmsInset = 4;
    int barGap = 3;
    int columnWidth = 30;
    int rmsBarWidth = 19;
    int layout = 0;
    std::vector<int> tickPositions;
    juce::Image scaleImage, unlitBarImage, litBarImage, rmsBarImage;
    juce::Colour backgroundColour { juce::Colours::white };
    juce::Colour surfaceColour { juce::Colours::whitesmoke };
    juce::Colour foregroundColour { juce::Colours::black };
    juce::Colour meterColour1 { juce::Colours::red };
    juce::Colour meterColour2 { juce::Colours::red };
    juce::Colour meterColour3 { juce::Colours::yellow };
    juce::Colour meterColour4 { juce::Colours::green };
    ValueLookAndFeel readoutLookAndFeel;
    std::vector<std::unique_ptr<MeterChannel>> channels;
    int numChannels = 0;
    int numColumns = 0;
    VelnorParameterFloat* uiScale = nullptr;
    float displayScale = 1.0f;
    float scaleTextMix = 0.25f;
};
