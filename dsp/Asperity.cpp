#include "dsp/Asperity.h"

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace vlx::Asperity
{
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

template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm()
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

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float rate) noexcept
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

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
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

    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    // An amount below -140 dB on its way to 0 lands there, so the pass-through below opens.
    if (auto& a = smoothers[amount]; a.target == 0.0f && std::abs (a.current) < 1.0e-7f)
        a.current = 0.0f;

    if (passesThrough (in, numFrames))
    {
        // Amount settled at 0 with a clear de-emphasis: the full path would return the
        // input exactly, so nothing runs and no noise is drawn.
        std::copy_n (in, numFrames, out);
        resting = true;
        return;
    }

    if (resting)
    {
        // Waking up: the emphasis and noise filters start from silence rather than from
        // the signal of the moment they stopped; the amount glides in from 0.
        for (std::size_t c = 0; c < 2; ++c)
            preEmphasis[c].reset();
        lowpassInput.fill (0.0f);
        lowpassOutput.fill (0.0f);
        resting = false;
    }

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

template <typename T, int Channels, int Width>
bool Algorithm<T, Channels, Width>::passesThrough (const Frame* in, int numFrames) const noexcept
{
    const auto& a = smoothers[amount];
    if (! (a.current == 0.0f && a.target == 0.0f && deEmphasis[0].isClear() && deEmphasis[1].isClear()))
        return false;

    // Huge or non-finite input takes the full path, which keeps its own handling of them.
    for (int i = 0; i < numFrames; ++i)
        if (! (bounded (in[i] (0)) && bounded (in[i] (1))))
            return false;
    return true;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::sanitise() noexcept
{
    for (std::size_t c = 0; c < 2; ++c)
    {
        preEmphasis[c].sanitise();
        deEmphasis[c].sanitise();
        if (! (std::isfinite (lowpassInput[c]) && std::isfinite (lowpassOutput[c])))
            lowpassInput[c] = lowpassOutput[c] = 0.0f;
    }
}

template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::Asperity
