#pragma once

#include "dsp/FastMath.h"
#include "dsp/ModuleDSPBase.h"
#include "dsp/SameBits.h"

#include <algorithm>
#include <cmath>

namespace vlx
{
// Phase-accumulator low-frequency oscillator; only the triangle output is produced.
// Parameters are set at block rate, `nextTriangle` runs once per sample on the audio thread.
template <int N>
class LFOModuleDSP : public ModuleDSPBase<N, LFOModuleDSP<N>>
{
    static_assert (N == 1, "the LFO is used as a single-channel module");
    using Base = ModuleDSPBase<N, LFOModuleDSP<N>>;

public:
    explicit LFOModuleDSP (double rate = 48000.0) : Base (rate)
    {
        for (auto* name : { "V/O", "FM", "Sync", "Out Level Mod" })
            this->addInput (name);
        for (auto* name : { "Sine", "Tri", "Pulse", "Saw", "Ramp" })
            this->addOutput (name);
        this->addParameter ("Freq", "Hz", 0.01f, 100.0f, 1.0f);
        this->addParameter ("Pulse Width", "", 0.01f, 0.98f, 0.5f);
        this->addParameter ("Phase Offset", "", 0.0f, 360.0f, 0.0f);
        this->addParameter ("Output Level", "", 0.0f, 1.0f, 1.0f);
        this->addParameter ("Polarity", "", 0.0f, 1.0f, 0.0f);

        const auto sr = static_cast<float> (rate);
        inverseSampleRate = 1.0f / sr;
        rampStep = 166.66667f / sr;
        levelCoefficient = smoothingCoefficient (0.01f, sr);
        setFrequency (1.0f);
        setPulseWidth (0.5f);
        setOutputLevel (1.0f);
        setPolarity (0.0f);
    }

    virtual int getModuleKind() const { return 3; }

    // Block rate: the pitch and its phase increment are derived here, not per sample.
    void setFrequency (float hz) noexcept
    {
        const float clamped = hz >= 0.01f ? std::min (hz, 100.0f) : 0.01f;
        if (clamped == frequency)
            return;
        frequency = clamped;
        pitchCents = 1200.0 * std::log2 (static_cast<double> (clamped) / 440.0);
        increment = 440.0f * std::exp2 (static_cast<float> (pitchCents / 1200.0)) * inverseSampleRate;
    }

    void setPulseWidth (float width) noexcept
    {
        pulseWidth = width >= 0.01f ? std::min (width, 0.98f) : 0.01f;
        inversePulseWidth = 1.0f / pulseWidth;
        inverseFallWidth = 1.0f / (1.0f - pulseWidth);
    }

    void setOutputLevel (float value) noexcept { levelTarget = value; }
    void setPolarity (float value) noexcept { polarityTarget = value > 0.5f ? -1.0f : 0.0f; }
    void sync() noexcept { syncInput = 1.0f; }
    void setPhase (double newPhase) noexcept { phase = newPhase; }

    double getPitchCents() const noexcept { return pitchCents; }
    double getPhase() const noexcept { return phase; }
    float getPolarity() const noexcept { return polarity; }

    // One sample of the triangle: 0..1 with polarity 0, -1..1 with polarity -1.
    float nextTriangle() noexcept
    {
        phase += static_cast<double> (increment);
        if (phase > 1.0)
            phase -= 1.0;
        if (syncInput >= 0.5f)
            phase = 0.0;
        syncInput = 0.0f;

        phaseOffset = moveTowards (phaseOffset, phaseOffsetTarget, rampStep);
        level += (levelTarget - level) * levelCoefficient;
        polarity = moveTowards (polarity, polarityTarget, rampStep);

        double p = phase + static_cast<double> (phaseOffset);
        if (p > 1.0)
            p -= 1.0;

        const auto pf = static_cast<float> (p);
        const float w = pf < pulseWidth ? pf * inversePulseWidth
                                        : (pulseWidth - pf) * inverseFallWidth + 1.0f;
        return (polarity + (1.0f - polarity) * w) * std::clamp (level, 0.0f, 1.0f);
    }

    // n samples of nextTriangle with the same arithmetic. Once the offset, level and polarity
    // ramps rest on values their steps keep bit for bit, and no sync waits, only the phase
    // moves, and the rest is held outside the loop.
    void nextTriangleRun (float* out, int n) noexcept
    {
        const auto holds = [] (float stepped, float value) {
            return sameBits (stepped, value);
        };
        const bool resting = syncInput < 0.5f && holds (moveTowards (phaseOffset, phaseOffsetTarget, rampStep), phaseOffset)
                             && holds (level + (levelTarget - level) * levelCoefficient, level)
                             && holds (moveTowards (polarity, polarityTarget, rampStep), polarity);
        if (! resting)
        {
            for (int i = 0; i < n; ++i)
                out[i] = nextTriangle();
            return;
        }

        const auto step = static_cast<double> (increment), offset = static_cast<double> (phaseOffset);
        const float gain = std::clamp (level, 0.0f, 1.0f), rest = 1.0f - polarity;
        for (int i = 0; i < n; ++i)
        {
            phase += step;
            if (phase > 1.0)
                phase -= 1.0;
            double p = phase + offset;
            if (p > 1.0)
                p -= 1.0;
            const auto pf = static_cast<float> (p);
            const float w = pf < pulseWidth ? pf * inversePulseWidth : (pulseWidth - pf) * inverseFallWidth + 1.0f;
            out[i] = (polarity + rest * w) * gain;
        }
        syncInput = 0.0f;
    }

private:
    static float moveTowards (float value, float target, float step) noexcept
    {
        if (value < target)
            return std::min (value + step, target);
        return std::max (value - step, target);
    }

    float frequency = -1.0f;
    double pitchCents = 0.0;
    float increment = 0.0f;
    float pulseWidth = 0.5f, inversePulseWidth = 2.0f, inverseFallWidth = 2.0f;
    float inverseSampleRate = 1.0f / 48000.0f;
    float phaseOffsetTarget = 0.0f, phaseOffset = 0.0f;
    float rampStep = 166.66667f / 48000.0f;
    double phase = 0.0;
    float syncInput = 0.0f;
    float levelTarget = 1.0f, level = 1.0f, levelCoefficient = 0.0047855647f;
    float polarityTarget = 0.0f, polarity = 0.0f;
};
} // namespace vlx
