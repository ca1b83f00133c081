#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace orbisk::host
{
// The transport a headless host shows the plug-in: a settable tempo (or none), a time
// signature and a position that the renderer advances by each processed block.
class HostPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    // No tempo means the host reports none; the plug-in then falls back to its own.
    void setTempo (std::optional<double> bpm) noexcept          { tempo = bpm; }
    std::optional<double> getTempo() const noexcept             { return tempo; }
    void setTimeSignature (int numerator, int denominator) noexcept;
    void setPlaying (bool shouldPlay) noexcept                  { playing = shouldPlay; }
    bool isPlaying() const noexcept                             { return playing; }

    // When unavailable, getPosition() returns nothing at all, as from a host without transport.
    void setPositionAvailable (bool available) noexcept         { positionAvailable = available; }

    void setSampleRate (double newSampleRate) noexcept          { sampleRate = newSampleRate; }
    void setTimeInSamples (juce::int64 samples) noexcept        { timeInSamples = samples; }
    juce::int64 getTimeInSamples() const noexcept               { return timeInSamples; }

    // Moves the transport on after a block; a stopped transport stays where it is.
    void advance (int numSamples) noexcept;

private:
    std::optional<double> tempo { 120.0 };
    int timeSigNumerator = 4, timeSigDenominator = 4;
    bool playing = true;
    bool positionAvailable = true;
    double sampleRate = 48000.0;
    juce::int64 timeInSamples = 0;
};
} // namespace orbisk::host
