#pragma once

// The noise stage as it was before its idle path existed: the slow reference that the
// optimised algorithm must match (same seed, same record, same input).
#include "dsp/Asperity.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace reference
{
namespace asperity
{
using namespace vlx;
namespace
{
    constexpr float twoPi = 6.28318530717958f;
    constexpr float smoothingSeconds = 0.01f;
    constexpr float clipperSlope = 2.0f;
    constexpr float quantiserFloor = 0.00001f;
    constexpr float minBitDepth = 2.0f;  // keeps at least one quantiser step per polarity
    constexpr float maxBitDepth = 24.0f;

    float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

    // False for NaN and infinity as well.
    bool bounded (float v) noexcept { return std::abs (v) < 1.0e15f; }
} // namespace

class Noise
{
public:
    using Frame = Eigen::Array<float, 2, 1>;
    using Parameters = vlx::Asperity::DspParameters<float, 2, 1>;
    static constexpr float emphasisHz = 5829.0f;
    static constexpr float emphasisQ = 0.5f;

    Noise()
    {
        const float initial[numSmoothed] = {
            0.0f,   // amount
            100.0f, // filterHz
            1.0f,   // modulation
            1.0f,   // saturation
            1.0f,   // crush
            0.0f,   // hiss
            1.0f,   // reservedA
            0.0f,   // reservedB
            0.0f    // emphasis
        };
        const float c = smoothingCoefficient (smoothingSeconds, sampleRate);
        for (int i = 0; i < numSmoothed; ++i)
            smoothers[(std::size_t) i] = { initial[i], initial[i], c };

        for (auto* bank : { &preEmphasis, &deEmphasis })
            for (auto& f : *bank)
            {
                f.setResponse (ToneFilter::Response::bell);
                f.setSampleRate (sampleRate);
            }

        clipper.build();
        clipper.setSlope (std::min (clipper.maxSlope(), clipperSlope));
    }

    void tune (float rate) noexcept
    {
        sampleRate = rate;
        lastFilterHz = std::numeric_limits<float>::quiet_NaN(); // the low-pass terms depend on the rate
        const float c = smoothingCoefficient (smoothingSeconds, rate);
        for (auto& s : smoothers)
            s.coefficient = c;

        for (auto* bank : { &preEmphasis, &deEmphasis })
            for (auto& f : *bank)
            {
                f.setResponse (ToneFilter::Response::highShelf);
                f.setSampleRate (rate);
            }
    }

    void seed (std::uint32_t value) noexcept { noise.seed (value); }

    void process (const Parameters& dsp, int numFrames, const Frame* in, Frame* out, bool snap)
    {
        const float targets[numSmoothed] = {
            dsp.amountPercent * 0.01f * dsp.amountScale,
            dsp.noiseFilterHz,
            dsp.modNoisePercent * 0.01f,
            dsp.saturationPercent * 0.01f,
            dsp.crushPercent * 0.01f,
            dsp.hissPercent * 0.0001f,
            dsp.reservedA * 0.01f,
            dsp.reservedB * 0.01f,
            dsp.emphasisDb
        };
        for (int i = 0; i < numSmoothed; ++i)
        {
            auto& s = smoothers[(std::size_t) i];
            s.target = finiteOr (targets[i], s.target);
            if (snap)
                s.snap();
        }

        const float bits = std::clamp (finiteOr (dsp.bitDepth, 8.0f), minBitDepth, maxBitDepth);
        const float steps = std::exp2 (bits - 1.0f) - 1.0f;
        const float inverseSteps = 1.0f / steps;
        const float saturationPercent = finiteOr (dsp.saturationPercent, 0.0f);
        const float lowpassLimitHz = 0.49f * sampleRate;
        const float radiansPerHz = twoPi / sampleRate;

        for (int i = 0; i < numFrames; ++i)
        {
            for (auto& s : smoothers)
                s.next();

            const float amountNow = smoothers[amount].current;
            const float modNow = smoothers[modulation].current;
            const float satNow = smoothers[saturation].current;
            const float crushNow = smoothers[crush].current;
            const float hissNow = smoothers[hiss].current;
            const float emphasisNow = smoothers[emphasis].current;

            const float poisson[2] = { static_cast<float> (noise.nextPoisson()), static_cast<float> (noise.nextPoisson()) };

            const auto& pre = preEmphasis[0].coefficientsFor (emphasisNow, emphasisHz, emphasisQ);
            const auto& de = deEmphasis[0].coefficientsFor (-emphasisNow, emphasisHz, emphasisQ);
            const bool deFinite = ToneFilter::isFinite (de);
            const bool weightsBounded = bounded (crushNow) && bounded (hissNow);

            // The divisions only when their smoothed inputs moved.
            const float filterNow = smoothers[filterHz].current;
            if (filterNow != lastFilterHz)
            {
                lastFilterHz = filterNow;
                lowpassW = std::clamp (filterNow, 0.0f, lowpassLimitHz) * radiansPerHz;
                lowpassScale = 1.0f / (lowpassW + 2.0f);
            }
            const float w = lowpassW;

            // Always <= 1; the floor of 1 also guards a negative amount.
            if (amountNow != lastAmount || saturationPercent != lastSaturationPercent)
            {
                lastAmount = amountNow;
                lastSaturationPercent = saturationPercent;
                compensation = 1.0f / std::max (1.0f, amountNow * 0.005f * saturationPercent + 1.0f);
            }

            const Frame frame = in[i];
            Frame result;
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto c = (std::size_t) ch;
                const float s = frame (ch);
                const float p = poisson[ch];

                const float t = preEmphasis[c].process (s, pre);
                const float n = 0.5f * satNow * clipper.process (t) + modNow * 0.5f * p;

                const float l = (w * (n + lowpassInput[c]) - (w - 2.0f) * lowpassOutput[c]) * lowpassScale;
                lowpassInput[c] = n;
                lowpassOutput[c] = l;

                // |e| <= 2 |crush| and p <= 64, so with every factor below 1e15 the sum stays
                // finite and amount 0 makes q exactly 0: the quantiser error is not needed.
                float q = 0.0f;
                if (! (amountNow == 0.0f && weightsBounded && bounded (t) && bounded (l) && bounded (s)))
                {
                    const float sign = t > 0.0f ? 1.0f : (t < 0.0f ? -1.0f : 0.0f);
                    const float e = sign * crushNow * (std::trunc (steps * t) * inverseSteps - t) / (std::abs (t) + quantiserFloor);
                    q = ((e + l) * s + hissNow * 0.5f * p) * amountNow;
                }
                // At amount 0 the de-emphasis, once clear, stays clear and adds exactly 0.
                const float emphasised = q == 0.0f && deFinite && deEmphasis[c].isClear() ? 0.0f : deEmphasis[c].process (q, de);
                result (ch) = compensation * (emphasised + s);
            }
            out[i] = result;
        }

        sanitise();
    }

private:
    void sanitise() noexcept
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            preEmphasis[c].sanitise();
            deEmphasis[c].sanitise();
            if (! (std::isfinite (lowpassInput[c]) && std::isfinite (lowpassOutput[c])))
                lowpassInput[c] = lowpassOutput[c] = 0.0f;
        }
    }

    enum Smoothed
    {
        amount,
        filterHz,
        modulation,
        saturation,
        crush,
        hiss,
        reservedA,
        reservedB,
        emphasis,
        numSmoothed
    };

    float sampleRate = 48000.0f;
    std::array<OnePoleSmoother, numSmoothed> smoothers {};
    std::array<ToneFilter, 2> preEmphasis {}, deEmphasis {};
    std::array<float, 2> lowpassInput {}, lowpassOutput {};
    PoissonNoise noise;
    PolynomialClipper clipper;
    float lastFilterHz = std::numeric_limits<float>::quiet_NaN(), lowpassW = 0.0f, lowpassScale = 0.5f;
    float lastAmount = std::numeric_limits<float>::quiet_NaN(), lastSaturationPercent = 0.0f, compensation = 1.0f;
};
} // namespace asperity
} // namespace reference
