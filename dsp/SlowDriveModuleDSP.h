#pragma once

#include "dsp/FastMath.h"
#include "dsp/LastResult.h"
#include "dsp/LinearRamp.h"
#include "dsp/ModuleDSPBase.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/PolynomialClipper.h"
#include "dsp/SameBits.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>

namespace vlx
{
// Level-dependent saturator: a polynomial soft clipper whose input magnitude combines the
// sample with a high-passed RMS of the signal, so sustained loud passages saturate more.
// N channels processed one frame at a time; the only form used is <2, 0, false>.
template <int N, int SidechainMode, bool CvEnabled>
class SlowDriveModuleDSP : public ModuleDSPBase<N, SlowDriveModuleDSP<N, SidechainMode, CvEnabled>>
{
    using Base = ModuleDSPBase<N, SlowDriveModuleDSP<N, SidechainMode, CvEnabled>>;

public:
    // Control values, each limited on use to the range of its parameter.
    struct Controls
    {
        float driveDb = 0.0f;
        float hardnessPercent = 0.0f;
        float rmsLevelDb = 0.0f;
        float rmsAttackMs = 100.0f;
        float rmsReleaseMs = 100.0f;
        float highpassHz = 50.0f;
        float headroomDb = 0.0f;
        float outputGain = 1.0f;
    };

    // Builds the descriptive tables and the clipper family; allocates.
    explicit SlowDriveModuleDSP (double rate = 48000.0)
    {
        this->addInput ("Input");
        this->addInput ("Sidechain Dist");
        this->addInput ("Sidechain Comp");
        this->addOutput ("Output");
        this->addParameter ("Drive", "dB", -24.0f, 24.0f, 0.0f);
        this->addParameter ("CV", "", -1.0f, 1.0f, 0.0f);
        this->addParameter ("RMS Level", "dB", -80.0f, 12.0f, 0.0f);
        this->addParameter ("RMS Attack", "mS", 0.01f, 1000.0f, 100.0f);
        this->addParameter ("RMS Release", "mS", 0.1f, 10000.0f, 100.0f);
        this->addParameter ("Highpass Freq", "Hz", 0.0f, 1000.0f, 50.0f);
        this->addParameter ("Hardness", "%", 0.0f, 100.0f, 0.0f);

        clipper.build();
        clipper.setSlope (1.0f);

        driveBoost.current = driveBoost.target = 1.0f;
        driveCut.current = driveCut.target = 1.0f;
        driveExtra.current = driveExtra.target = 1.0f;
        rmsWeight.current = rmsWeight.target = 0.0f;
        hardness.current = hardness.target = 0.0f;

        setSampleRate (rate);
    }

    // Re-tunes every rate-dependent coefficient and clears the high-pass memories.
    void setSampleRate (double rate) noexcept
    {
        this->sampleRate = rate > 0.0 ? rate : 48000.0;
        const auto sr = static_cast<float> (this->sampleRate);
        const float step = 100.0f / sr;
        for (auto* r : { &driveBoost, &driveCut, &driveExtra, &rmsWeight, &hardness })
            r->step = step;
        headroom.coefficient = smoothingCoefficient (0.01f, sr);
        updateCoefficients();
        previousInput.fill (0.0f);
        previousHighpass.fill (0.0f);
    }

    // Per-block control update; with `snap` the drive and RMS-weight ramps jump.
    void setControls (const Controls& c, bool snap) noexcept
    {
        const float v = std::clamp (c.driveDb, -24.0f, 24.0f);
        const float w = driveGain.get (std::min (v, 12.0f), dbToGain);
        driveBoost.target = std::max (w, 1.0f);
        driveCut.target = std::min (w, 1.0f);
        driveExtra.target = v > 12.0f ? extraGain.get (v - 12.0f, dbToGain) : 1.0f;
        hardness.target = std::clamp (c.hardnessPercent, 0.0f, 100.0f) * 0.01f;
        rmsWeight.target = weightGain.get (std::clamp (c.rmsLevelDb, -80.0f, 12.0f), dbToGain);

        if (snap)
        {
            driveBoost.snap();
            driveCut.snap();
            driveExtra.snap();
            rmsWeight.snap();
        }

        const float attack = std::max (std::clamp (c.rmsAttackMs, 0.01f, 1000.0f) * 0.001f, 0.000001f);
        const float release = std::max (std::clamp (c.rmsReleaseMs, 0.1f, 10000.0f) * 0.001f, 0.000001f);
        const float corner = std::clamp (c.highpassHz, 0.0f, 1000.0f);
        // The coefficients follow the rate too, but a new rate recomputes them itself.
        if (! (sameBits (attack, attackSeconds) && sameBits (release, releaseSeconds) && sameBits (corner, highpassHz)))
        {
            attackSeconds = attack;
            releaseSeconds = release;
            highpassHz = corner;
            updateCoefficients();
        }

        headroom.target = headroomGain.get (-std::clamp (c.headroomDb, -maxHeadroomDb, maxHeadroomDb), dbToGain);
        outputGain = std::isfinite (c.outputGain) ? c.outputGain : 0.0f;
    }

    // One frame: `in` and `out` hold N samples each (may alias).
    void process (const float* in, float* out) noexcept
    {
        const float hg = headroom.next();
        driveBoost.next();
        const float cut = driveCut.next();
        const float extra = driveExtra.next();
        const float weight = rmsWeight.next();
        hardness.next();

        const float g1 = hg * cut * extra;

        if (driveBoost.current != curveBoost || hardness.current != curveHardness)
            updateCurve();

        const float outScale = outputGain * cut * extra * preGain;

        for (int ch = 0; ch < N; ++ch)
        {
            const auto c = static_cast<std::size_t> (ch);
            const float s = in[ch];
            const float u = g1 * s;
            const float d = u - previousInput[c] + highpassCoefficient * previousHighpass[c];
            previousInput[c] = u;
            previousHighpass[c] = d;

            const float p = d * d;
            float& ms = meanSquare[c];
            ms = p + (ms < p ? attackCoefficient : releaseCoefficient) * (ms - p);

            const float m = preGain * std::sqrt (u * u + weight * weight * ms);
            const float k = m > 1.0f ? 1.0f / m : clipper.polynomial (m * m);
            out[ch] = outScale * s * k;
        }
    }

    // process over a run of interleaved stereo frames (in and out may alias); the two
    // channels run together, one per SSE2 lane, with the same arithmetic (N = 2 only).
    void processRun (const float* in, float* out, int numFrames) noexcept
    {
        static_assert (N == 2, "the lanes hold one stereo frame");
        __m128 lastInput = lanes::pair (previousInput[0], previousInput[1]);
        __m128 lastHighpass = lanes::pair (previousHighpass[0], previousHighpass[1]);
        __m128 ms = lanes::pair (meanSquare[0], meanSquare[1]);
        const __m128 highpass = _mm_set1_ps (highpassCoefficient), one = _mm_set1_ps (1.0f);
        const __m128 attack = _mm_set1_ps (attackCoefficient), release = _mm_set1_ps (releaseCoefficient);

        // Every glide on its target, where a step leaves it bit for bit, and the curve built for
        // it: the per-frame gains are those of the first frame, taken once.
        const auto rampRests = [] (const LinearRamp& r) { return r.current == r.target && r.step >= 0.0f; };
        const bool resting = headroom.current + headroom.coefficient * (headroom.target - headroom.current) == headroom.current
                             && rampRests (driveBoost) && rampRests (driveCut) && rampRests (driveExtra)
                             && rampRests (rmsWeight) && rampRests (hardness)
                             && driveBoost.current == curveBoost && hardness.current == curveHardness;
        if (resting)
        {
            const float cut = driveCut.current, extra = driveExtra.current, weight = rmsWeight.current;
            const __m128 g1 = _mm_set1_ps (headroom.current * cut * extra);
            const __m128 outScale = _mm_set1_ps (outputGain * cut * extra * preGain);
            const __m128 pre = _mm_set1_ps (preGain), weightSquared = _mm_set1_ps (weight * weight);
            // The high-pass and the detector carry state from frame to frame; the gain that
            // follows from u and the detector does not, so two frames then share a register.
            constexpr int runLength = 64;
            alignas (16) float inputs[2 * runLength], levels[2 * runLength];
            for (int start = 0; start < numFrames; start += runLength)
            {
                const int n = std::min (runLength, numFrames - start);
                const float* const source = in + 2 * start;
                float* const destination = out + 2 * start;
                for (int i = 0; i < n; ++i)
                {
                    const __m128 u = _mm_mul_ps (g1, lanes::loadPair (source + 2 * i));
                    const __m128 d = _mm_add_ps (_mm_sub_ps (u, lastInput), _mm_mul_ps (highpass, lastHighpass));
                    lastInput = u;
                    lastHighpass = d;
                    const __m128 p = _mm_mul_ps (d, d);
                    ms = _mm_add_ps (p, _mm_mul_ps (lanes::select (_mm_cmplt_ps (ms, p), attack, release), _mm_sub_ps (ms, p)));
                    lanes::storePair (inputs + 2 * i, u);
                    lanes::storePair (levels + 2 * i, ms);
                }

                const auto gains = [&] (__m128 u, __m128 level) noexcept {
                    const __m128 m = _mm_mul_ps (pre, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (u, u), _mm_mul_ps (weightSquared, level))));
                    return lanes::select (_mm_cmpgt_ps (m, one), _mm_div_ps (one, m), clipper.polynomial (_mm_mul_ps (m, m)));
                };
                int i = 0;
                for (; i + 2 <= n; i += 2)
                {
                    const __m128 k = gains (_mm_load_ps (inputs + 2 * i), _mm_load_ps (levels + 2 * i));
                    _mm_storeu_ps (destination + 2 * i, _mm_mul_ps (_mm_mul_ps (outScale, _mm_loadu_ps (source + 2 * i)), k));
                }
                if (i < n)
                {
                    const __m128 k = gains (lanes::loadPair (inputs + 2 * i), lanes::loadPair (levels + 2 * i));
                    lanes::storePair (destination + 2 * i, _mm_mul_ps (_mm_mul_ps (outScale, lanes::loadPair (source + 2 * i)), k));
                }
            }
        }
        else for (int i = 0; i < numFrames; ++i)
        {
            const float hg = headroom.next();
            driveBoost.next();
            const float cut = driveCut.next();
            const float extra = driveExtra.next();
            const float weight = rmsWeight.next();
            hardness.next();
            const float g1 = hg * cut * extra;
            if (driveBoost.current != curveBoost || hardness.current != curveHardness)
                updateCurve();
            const float outScale = outputGain * cut * extra * preGain;

            const __m128 s = lanes::loadPair (in + 2 * i);
            const __m128 u = _mm_mul_ps (_mm_set1_ps (g1), s);
            const __m128 d = _mm_add_ps (_mm_sub_ps (u, lastInput), _mm_mul_ps (highpass, lastHighpass));
            lastInput = u;
            lastHighpass = d;
            const __m128 p = _mm_mul_ps (d, d);
            ms = _mm_add_ps (p, _mm_mul_ps (lanes::select (_mm_cmplt_ps (ms, p), attack, release), _mm_sub_ps (ms, p)));
            const __m128 m = _mm_mul_ps (_mm_set1_ps (preGain),
                                         _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (u, u), _mm_mul_ps (_mm_set1_ps (weight * weight), ms))));
            const __m128 k = lanes::select (_mm_cmpgt_ps (m, one), _mm_div_ps (one, m), clipper.polynomial (_mm_mul_ps (m, m)));
            lanes::storePair (out + 2 * i, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (outScale), s), k));
        }

        previousInput = { lanes::lane0 (lastInput), lanes::lane1 (lastInput) };
        previousHighpass = { lanes::lane0 (lastHighpass), lanes::lane1 (lastHighpass) };
        meanSquare = { lanes::lane0 (ms), lanes::lane1 (ms) };
    }

    // Clears state that a non-finite input left behind in the feedback paths.
    void sanitise() noexcept
    {
        for (int ch = 0; ch < N; ++ch)
        {
            const auto c = static_cast<std::size_t> (ch);
            if (! (std::isfinite (meanSquare[c]) && std::isfinite (previousHighpass[c]) && std::isfinite (previousInput[c])))
                meanSquare[c] = previousHighpass[c] = previousInput[c] = 0.0f;
        }
    }

    float getPreGain() const noexcept { return preGain; }
    float getMeanSquare (int channel) const noexcept { return meanSquare[(std::size_t) channel]; }
    float getHeadroomGain() const noexcept { return headroom.current; }
    const PolynomialClipper& getClipper() const noexcept { return clipper; }

private:
    static constexpr float maxHeadroomDb = 200.0f;

    static float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }

    void updateCoefficients() noexcept
    {
        const auto sr = static_cast<float> (this->sampleRate);
        attackCoefficient = envelopeCoefficient (attackSeconds, sr);
        releaseCoefficient = envelopeCoefficient (releaseSeconds, sr);
        highpassCoefficient = fastExp (-3.14159265f * highpassHz / sr);
    }

    void updateCurve() noexcept
    {
        curveBoost = driveBoost.current;
        curveHardness = hardness.current;
        const float s = std::min (std::max (curveBoost, 1.0f), clipper.maxSlope());
        const double den = (static_cast<double> (s) - 1.0) * (1.0 - static_cast<double> (curveHardness)) + 1.0;
        preGain = static_cast<float> (static_cast<double> (s) / den);
        clipper.setSlope (std::min (static_cast<float> (den), clipper.maxSlope()));
    }

    PolynomialClipper clipper;
    LastResult driveGain, extraGain, weightGain, headroomGain; // decibel conversions of the last controls
    OnePoleSmoother headroom;
    LinearRamp driveBoost, driveCut, driveExtra, rmsWeight, hardness;

    // Placeholder detector times until the first controls arrive.
    float attackSeconds = 0.001f, releaseSeconds = 0.01f, highpassHz = 5.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f, highpassCoefficient = 0.0f;
    float outputGain = 1.0f;

    // Curve state: the values it was last computed for, and the pre-gain e.
    float curveBoost = 1.0f, curveHardness = 0.0f, preGain = 1.0f;

    std::array<float, (std::size_t) N> previousInput {}, previousHighpass {}, meanSquare {};
};

extern template class SlowDriveModuleDSP<2, 0, false>;
} // namespace vlx
