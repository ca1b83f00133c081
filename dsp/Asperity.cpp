#include "dsp/Asperity.h"

#include "dsp/FastMath.h"
#include "dsp/NoiseLanes.h"
#include "dsp/SameBits.h"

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

    // Once every audible control has settled (its glide step lands exactly where it is),
    // the per-frame terms are those of the first frame: they are taken once per run.
    const Block block { steps, inverseSteps, saturationPercent, lowpassLimitHz, radiansPerHz };
    if (isSettled())
    {
        run<false> (block, numFrames, in, out);
        for (auto index : { reservedA, reservedB })
            if (! isFixedPoint (smoothers[index]))
                for (int i = 0; i < numFrames; ++i)
                    smoothers[index].next();
    }
    else
    {
        run<true> (block, numFrames, in, out);
    }

    sanitise();
}

template <typename T, int Channels, int Width>
bool Algorithm<T, Channels, Width>::isFixedPoint (const OnePoleSmoother& s) noexcept
{
    auto next = s;
    next.next();
    return sameBits (next.current, s.current);
}

template <typename T, int Channels, int Width>
bool Algorithm<T, Channels, Width>::isSettled() const noexcept
{
    for (int i = 0; i < numSmoothed; ++i)
        if (i != reservedA && i != reservedB && ! isFixedPoint (smoothers[(std::size_t) i]))
            return false;
    return true;
}

template <typename T, int Channels, int Width>
template <bool Moving>
void Algorithm<T, Channels, Width>::run (const Block& block, int numFrames, const Frame* in, Frame* out) noexcept
{
    // Filters, generator and memories in locals for the run, so that nothing is reloaded
    // after each output store; written back at the end. Same arithmetic, same order.
    auto smoothed = smoothers;
    std::array<ToneFilter, 2> pre = preEmphasis, de = deEmphasis;
    auto generator = noise;
    float lowpassIn[2] = { lowpassInput[0], lowpassInput[1] };
    float lowpassOut[2] = { lowpassOutput[0], lowpassOutput[1] };
    float filterHzSeen = lastFilterHz, w = lowpassW, scale = lowpassScale;
    float amountSeen = lastAmount, saturationSeen = lastSaturationPercent, gain = compensation;

    // The active curve, Horner from its highest non-zero coefficient as the clipper does.
    const PolynomialClipper::Row curve = clipper.activeCurve();
    int top = 0;
    for (int j = 0; j < PolynomialClipper::numCoefficients; ++j)
        if (curve[(std::size_t) j] != 0.0f)
            top = j;

    ToneFilter::Coefficients preCoefficients, deCoefficients;
    bool deFinite = false, weightsBounded = false;
    float amountNow = 0.0f, modHalf = 0.0f, satHalf = 0.0f, crushNow = 0.0f, hissHalf = 0.0f;

    // Everything that follows the smoothed controls; per frame while they move.
    const auto follow = [&]() noexcept {
        amountNow = smoothed[amount].current;
        const float modNow = smoothed[modulation].current;
        const float satNow = smoothed[saturation].current;
        crushNow = smoothed[crush].current;
        const float hissNow = smoothed[hiss].current;
        const float emphasisNow = smoothed[emphasis].current;
        modHalf = modNow * 0.5f;
        satHalf = 0.5f * satNow;
        hissHalf = hissNow * 0.5f;

        preCoefficients = pre[0].coefficientsFor (emphasisNow, emphasisHz, emphasisQ);
        deCoefficients = de[0].coefficientsFor (-emphasisNow, emphasisHz, emphasisQ);
        deFinite = ToneFilter::isFinite (deCoefficients);
        weightsBounded = bounded (crushNow) && bounded (hissNow);

        // The divisions only when their smoothed inputs moved.
        const float filterNow = smoothed[filterHz].current;
        if (filterNow != filterHzSeen)
        {
            filterHzSeen = filterNow;
            w = std::clamp (filterNow, 0.0f, block.lowpassLimitHz) * block.radiansPerHz;
            scale = 1.0f / (w + 2.0f);
        }

        // Always <= 1; the floor of 1 also guards a negative amount.
        if (amountNow != amountSeen || block.saturationPercent != saturationSeen)
        {
            amountSeen = amountNow;
            saturationSeen = block.saturationPercent;
            gain = 1.0f / std::max (1.0f, amountNow * 0.005f * block.saturationPercent + 1.0f);
        }
    };

    // The two channels run side by side in the low lanes, each with the scalar steps.
    struct Terms
    {
        __m128 amount, modHalf, satHalf, crush, hissHalf, w, wMinusTwo, scale, gain, skipAll, deHold;
    };
    Terms terms {};
    const auto broadcast = [&]() noexcept {
        terms.amount = _mm_set1_ps (amountNow);
        terms.modHalf = _mm_set1_ps (modHalf);
        terms.satHalf = _mm_set1_ps (satHalf);
        terms.crush = _mm_set1_ps (crushNow);
        terms.hissHalf = _mm_set1_ps (hissHalf);
        terms.w = _mm_set1_ps (w);
        terms.wMinusTwo = _mm_set1_ps (w - 2.0f);
        terms.scale = _mm_set1_ps (scale);
        terms.gain = _mm_set1_ps (gain);
        // Lanes may skip the quantiser only at amount 0 with bounded weights.
        terms.skipAll = _mm_castsi128_ps (_mm_set1_epi32 (amountNow == 0.0f && weightsBounded ? -1 : 0));
        terms.deHold = _mm_castsi128_ps (_mm_set1_epi32 (deFinite ? -1 : 0));
    };

    if constexpr (! Moving)
    {
        follow();
        broadcast();
    }

    ToneFilter::Pair preLanes (pre[0], pre[1], preCoefficients), deLanes (de[0], de[1], deCoefficients);
    __m128 lowpassInLanes = lanes::pair (lowpassIn[0], lowpassIn[1]);
    __m128 lowpassOutLanes = lanes::pair (lowpassOut[0], lowpassOut[1]);
    const __m128 steps = _mm_set1_ps (block.steps), inverseSteps = _mm_set1_ps (block.inverseSteps);
    const __m128 floor = _mm_set1_ps (quantiserFloor);

    for (int i = 0; i < numFrames; ++i)
    {
        if constexpr (Moving)
        {
            for (auto& s : smoothed)
                s.next();
            follow();
            broadcast();
            preLanes.setCoefficients (preCoefficients);
            deLanes.setCoefficients (deCoefficients);
        }

        const int count0 = generator.nextPoisson();
        const int count1 = generator.nextPoisson();
        const __m128 p = _mm_cvtepi32_ps (_mm_setr_epi32 (count0, count1, 0, 0));
        const __m128 s = lanes::loadPair (in[i].data());

        const __m128 t = preLanes.process (s);
        const __m128 n = _mm_add_ps (_mm_mul_ps (terms.satHalf, lanes::clipOdd (t, curve.data(), top)),
                                     _mm_mul_ps (terms.modHalf, p));

        const __m128 l = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (terms.w, _mm_add_ps (n, lowpassInLanes)),
                                                 _mm_mul_ps (terms.wMinusTwo, lowpassOutLanes)),
                                     terms.scale);
        lowpassInLanes = n;
        lowpassOutLanes = l;

        // |e| <= 2 |crush| and p <= 64, so with every factor below 1e15 the sum stays
        // finite and amount 0 makes q exactly 0: the quantiser error is not needed.
        const __m128 skip = _mm_and_ps (_mm_and_ps (terms.skipAll, lanes::below (t, 1.0e15f)),
                                        _mm_and_ps (lanes::below (l, 1.0e15f), lanes::below (s, 1.0e15f)));
        const __m128 error = _mm_sub_ps (_mm_mul_ps (lanes::truncate (_mm_mul_ps (steps, t)), inverseSteps), t);
        const __m128 e = _mm_div_ps (_mm_mul_ps (_mm_mul_ps (lanes::sign (t), terms.crush), error),
                                     _mm_add_ps (lanes::abs (t), floor));
        const __m128 q = _mm_andnot_ps (skip, _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (e, l), s),
                                                                     _mm_mul_ps (terms.hissHalf, p)),
                                                          terms.amount));

        // At amount 0 the de-emphasis, once clear, stays clear and adds exactly 0.
        const __m128 hold = _mm_and_ps (_mm_and_ps (_mm_cmpeq_ps (q, _mm_setzero_ps()), terms.deHold), deLanes.clearLanes());
        const __m128 emphasised = deLanes.processUnless (hold, q);
        lanes::storePair (out[i].data(), _mm_mul_ps (terms.gain, _mm_add_ps (emphasised, s)));
    }

    preLanes.store();
    deLanes.store();
    lowpassIn[0] = lanes::lane0 (lowpassInLanes);
    lowpassIn[1] = lanes::lane1 (lowpassInLanes);
    lowpassOut[0] = lanes::lane0 (lowpassOutLanes);
    lowpassOut[1] = lanes::lane1 (lowpassOutLanes);

    if constexpr (Moving)
        smoothers = smoothed;
    preEmphasis = pre;
    deEmphasis = de;
    noise = generator;
    lowpassInput = { lowpassIn[0], lowpassIn[1] };
    lowpassOutput = { lowpassOut[0], lowpassOut[1] };
    lastFilterHz = filterHzSeen;
    lowpassW = w;
    lowpassScale = scale;
    lastAmount = amountSeen;
    lastSaturationPercent = saturationSeen;
    compensation = gain;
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
