#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/ModuleDSPBase.h"

#include <array>
#include <cstddef>

namespace vlx
{
// One channel of the clipping circuit: a source resistor with a coupling capacitor into a
// capacitor and a nonlinear element to ground, solved per sample as a wave digital filter
// in closed form, followed by a 20 Hz DC blocker. Only N = 1 is used.
template <int N>
class DiodeClipperModuleDSP : public ModuleDSPBase<N, DiodeClipperModuleDSP<N>>
{
    static_assert (N == 1, "the circuit is one channel; stereo uses two modules");

public:
    enum class Curve
    {
        linear,
        cubic,
        foldBack,
        steppedGain,
        none   // nothing selected yet
    };

    static constexpr int numCurves = 4;

    // w(e): voltage across the nonlinear element for an incident wave e.
    static double curveVoltage (Curve curve, double e) noexcept;

    // Builds the descriptive tables; allocates.
    explicit DiodeClipperModuleDSP (double rate = 48000.0);

    // Sets ramp and glide steps and the DC-blocker coefficient for the rate.
    void setSampleRate (double rate) noexcept;

    // Switching to a different curve clears every circuit's wave states.
    void selectCurve (Curve curve) noexcept;
    Curve getCurve() const noexcept { return curve; }

    // Targets: linear drive, circuit corners (Hz) and capacitor scale (0..1).
    void setTargets (float drive, float lowpassHz, float highpassHz, float capacitorScale, bool snap) noexcept;

    // One sample of the (already pre-filtered) input; returns the DC-blocked circuit voltage.
    float process (float input) noexcept;

    // True when no glide is moving and the circuit matches them: `processSteady` may then
    // stand in for `process`, with the same arithmetic and without the per-sample checks.
    bool isSteady() const noexcept;
    float processSteady (float input) noexcept;

    // `processSteady` over a run of samples in place, with the curve chosen once for the run.
    void processSteady (float* samples, int numSamples) noexcept;

    // True when `other` runs the same steady circuit (curve, coefficients, drive), so the
    // two can step together through processSteadyPair.
    bool pairsWith (const DiodeClipperModuleDSP& other) const noexcept;

    // processSteady of two paired modules at once on interleaved (left, right) samples, one
    // module per SSE2 lane with the same arithmetic.
    static void processSteadyPair (DiodeClipperModuleDSP& left, DiodeClipperModuleDSP& right, float* pairs,
                                   int numFrames) noexcept;

    // Clears the current circuit's wave states and the DC blocker; ramps and glides stay.
    void reset() noexcept;

    // Last circuit voltage before the DC blocker.
    float getCircuitVoltage() const noexcept { return lastVoltage; }

    float getDrive() const noexcept { return drive.current; }
    float getLowpassHz() const noexcept { return lowpass.value(); }
    float getHighpassHz() const noexcept { return highpass.value(); }

private:
    // A corner frequency that arrives as straight segments of fixed duration.
    struct Glide
    {
        float start = 0.0f, end = 0.0f, target = 0.0f, position = 0.0f, step = 0.0f;

        void snapTo (float value) noexcept
        {
            start = end = target = value;
            position = 0.0f;
        }

        float next() noexcept
        {
            position += step;
            if (position >= 1.0f)
            {
                start = end;
                end = target;
                position = 0.0f;
            }
            return value();
        }

        float value() const noexcept { return start + position * (end - start); }

        bool isSteady() const noexcept { return start == end && end == target; }

        // `next` of a steady glide: only the segment clock moves.
        void advance() noexcept
        {
            position += step;
            if (position >= 1.0f)
                position = 0.0f;
        }
    };

    struct WaveState
    {
        double a = 0.0, b = 0.0;
    };

    float cornerLimitHz() const noexcept;
    void updateCircuit (double lowpassHz, double highpassHz, float scale) noexcept;
    float solve (float u) noexcept;

    template <Curve C>
    void processSteadyRun (float* samples, int numSamples) noexcept;

    template <Curve C>
    static void processSteadyPairRun (DiodeClipperModuleDSP& left, DiodeClipperModuleDSP& right, float* pairs,
                                      int numFrames) noexcept;

    LinearRamp drive, capacitorScale;
    Glide lowpass, highpass;
    std::array<WaveState, numCurves> states {};
    Curve curve = Curve::none;

    // Circuit coefficients and the settings they were computed for (recomputed only when a
    // glide or the capacitor ramp moves).
    double gamma = 0.5, kappa = 0.5;
    double circuitLowpass = -1.0, circuitHighpass = -1.0;
    float circuitScale = -1.0f;

    double dcCoefficient = 0.0;
    float dcPreviousInput = 0.0f, dcPreviousOutput = 0.0f;
    float lastVoltage = 0.0f;
};

extern template class DiodeClipperModuleDSP<1>;
} // namespace vlx
