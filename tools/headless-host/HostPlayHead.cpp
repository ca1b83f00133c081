#include "tools/headless-host/HostPlayHead.h"

#include <cmath>

namespace orbisk::host
{
juce::Optional<juce::AudioPlayHead::PositionInfo> HostPlayHead::getPosition() const
{
    if (! positionAvailable)
        return {};

    PositionInfo info;
    const auto seconds = static_cast<double> (timeInSamples) / sampleRate;
    info.setTimeInSamples (timeInSamples);
    info.setTimeInSeconds (seconds);
    info.setTimeSignature (TimeSignature { timeSigNumerator, timeSigDenominator });
    info.setIsPlaying (playing);
    info.setIsRecording (false);
    info.setIsLooping (false);

    if (tempo.has_value())
    {
        info.setBpm (*tempo);

        // Quarter notes since the start; a bar holds numerator beats of 4/denominator quarters.
        const auto ppq = seconds * *tempo / 60.0;
        const auto quartersPerBar = timeSigNumerator * 4.0 / timeSigDenominator;
        const auto bars = std::floor (ppq / quartersPerBar);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (bars * quartersPerBar);
        info.setBarCount (static_cast<juce::int64> (bars));
    }

    return info;
}

void HostPlayHead::setTimeSignature (int numerator, int denominator) noexcept
{
    timeSigNumerator = juce::jmax (1, numerator);
    timeSigDenominator = juce::jmax (1, denominator);
}

void HostPlayHead::advance (int numSamples) noexcept
{
    if (playing)
        timeInSamples += numSamples;
}
} // namespace orbisk::host
