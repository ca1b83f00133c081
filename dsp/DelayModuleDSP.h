#pragma once

#include "dsp/DelayLanes.h"
#include "dsp/FastMath.h"
#include "dsp/GrainReader.h"
#include "dsp/GuardedDelayLine.h"
#include "dsp/InterpolatedRead.h"
#include "dsp/LinearRamp.h"
#include "dsp/ModuleDSPBase.h"
#include "dsp/SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vlx
{
// A 32-second single-channel delay line with three read modes: 0 grain crossfades,
// 4 gliding interpolated read, 5 two-head crossfade with interpolation. Built at
// prepare time (allocates); `process` runs one sample on the audio thread.
template <int N>
class DelayModuleDSP : public ModuleDSPBase<N, DelayModuleDSP<N>>
{
    static_assert (N == 1, "the delay line is used as a single-channel module");
    using Base = ModuleDSPBase<N, DelayModuleDSP<N>>;

public:
    enum ReadMode
    {
        grainRead = 0,
        glidingRead = 4,
        crossfadingRead = 5
    };

    static constexpr float maxDelayMs = 32000.0f;
    static constexpr float fadeSeconds = 0.075f;

    // Allocates the line (2^21 floats at 44.1/48 kHz).
    explicit DelayModuleDSP (double rate = 48000.0) : Base (rate)
    {
        for (auto* name : { "Input", "Chorus", "Delay Mod", "Size Mode" })
            this->addInput (name);
        this->addOutput ("Output");
        this->addParameter ("Delay Amount", "mS", 0.0f, 32000.0f, 500.0f);
        this->addParameter ("Grain Size", "mS", 0.0f, 500.0f, 3.0f);
        this->addParameter ("Slew Rate", "mS/mS", 0.01f, 1000.0f, 1.0f);
        this->addParameter ("Delay Mod Amount", "mS", 0.0f, 1000.0f, 1000.0f);
        this->addParameter ("Damping", "", 0.0f, 2.0f, 0.0f);
        this->addParameter ("Delay Type", "", 0.0f, 0.0f, 0.0f);

        const auto sr = static_cast<float> (rate);
        line.resize (GuardedDelayLine<float>::capacityFor (maxDelayMs, rate));
        line.setGuard (static_cast<int> (std::lround ((fadeSeconds + 0.025) * rate)),
                       smoothingCoefficient (fadeSeconds, sr));

        // Bilinear one-pole at 5 Hz for the read position of modes 4 and 5.
        const float x = (1.0f / sr) * 10.0f * 3.14159265f;
        const float g = 1.0f / (2.0f + x);
        smootherB = g * x;
        smootherA = (x - 2.0f) * g;

        setDelayAmount (500.0f);
        snapDelay();
        setGrainSize (3.0f);
        setSlewRate (1.0f);
        setModAmount (1000.0f);
        modDepth.current = modDepth.target;
        modDepth.step = 100.0f;
        damping = 0.0f;
        setDelayType (0.0f);
    }

    virtual int getModuleKind() const { return 10; }

    void setDelayAmount (float ms) noexcept
    {
        delayAmountMs = ms;
        delay.target = msToSamples (ms);
    }

    void snapDelay() noexcept { delay.current = delay.target; }

    // 0 gives an infinite step: the delay jumps.
    void setSlewRate (float value) noexcept
    {
        slewRate = value;
        delay.step = 1.0f / value;
    }

    void setModAmount (float ms) noexcept
    {
        modAmountMs = ms;
        modDepth.target = msToSamples (ms);
    }

    void snapModDepth() noexcept { modDepth.current = modDepth.target; }

    void setGrainSize (float ms) noexcept
    {
        grainSizeMs = ms;
        grainLength = grainLengthScale = msToSamples (ms);
    }

    // A change of mode clears the position smoother so the new mode starts clean.
    void setDelayType (float value) noexcept
    {
        delayTypeValue = value;
        const int type = static_cast<int> (value);
        if (type != delayType)
        {
            smoothedPosition = 0.0;
            previousPositionInput = 0.0;
            delayType = type;
        }
    }

    void resetLine() noexcept { line.resetLine(); }

    int getDelayType() const noexcept { return delayType; }
    float getCurrentDelay() const noexcept { return delay.current; }
    float getTargetDelay() const noexcept { return delay.target; }
    float getModDepthTarget() const noexcept { return modDepth.target; }
    float getGrainLength() const noexcept { return grainLength; }
    const GuardedDelayLine<float>& getLine() const noexcept { return line; }

    // Port form: four inputs in port order, one output.
    void process (const float* inputs, float* output) noexcept
    {
        *output = processSample (inputs[0], inputs[1], inputs[2], inputs[3]);
    }

    float processSample (float input, float chorus, float delayMod = 0.0f, float sizeMode = 0.0f) noexcept
    {
        if (delayType == crossfadingRead)
            delay.snap();
        else
            delay.next();
        modDepth.next();

        line.write (input);

        const float current = delay.current;
        const float twice = 2.0f * current;
        const float base = std::clamp (current + current * delayMod, 0.0f, twice);
        const float position = std::min (twice, base + chorus * std::min (modDepth.current, base));
        const float maxPosition = static_cast<float> (line.size() - 1);

        switch (delayType)
        {
            case grainRead:
                return grain.read (line, position, grainSpan (sizeMode));

            case glidingRead:
            {
                const float smoothed = smoothPosition (position);
                return interpolatedRead (line, std::clamp (smoothed, 1.0f, maxPosition), weightCache);
            }

            case crossfadingRead:
            {
                stepFade (sizeMode, current, maxPosition);
                const float y = smoothPosition (position - current);
                float previous = 0.0f, next = 0.0f;
                interpolatedReadPair (line,
                                      std::clamp (previousHead + y, 1.0f, maxPosition),
                                      std::clamp (newHead + y, 1.0f, maxPosition),
                                      previous, next, weightCache);
                return xfadePhase * next + (1.0f - xfadePhase) * previous;
            }

            default:
                return 0.0f;
        }
    }

    static constexpr int maxRun = 128;

    // A run of samples with no delay modulation and size mode 0: output[i] is what
    // processSample (input[i], chorus[i]) gives sample by sample, with the same arithmetic.
    // Mode 5 computes positions and fade phases first, then reads the raw ring when the
    // line's guard has settled.
    void processRun (const float* input, const float* chorus, float* output, int numSamples) noexcept
    {
        if (delayType != crossfadingRead)
        {
            for (int i = 0; i < numSamples; ++i)
                output[i] = processSample (input[i], chorus[i]);
            return;
        }

        for (int start = 0; start < numSamples; start += maxRun)
        {
            const int n = std::min (maxRun, numSamples - start);
            crossfadingRun (input + start, chorus + start, output + start, n);
        }
    }

    // Current value of a parameter, by index in the parameter table.
    float getParameterValue (int index) const noexcept
    {
        const float values[] = { delayAmountMs, grainSizeMs, slewRate, modAmountMs, damping, delayTypeValue };
        return index >= 0 && index < 6 ? values[index] : 0.0f;
    }

private:
    // ms x 0.001 x rate, rounded once (in double) so whole-sample times stay whole.
    float msToSamples (float ms) const noexcept
    {
        return static_cast<float> (static_cast<double> (ms) * 0.001 * this->sampleRate);
    }

    float grainSpan (float sizeMode) const noexcept
    {
        return std::min (2.0f * grainLength, grainLength + grainLengthScale * sizeMode);
    }

    // Mode 5 over n <= maxRun samples.
    void crossfadingRun (const float* input, const float* chorus, float* output, int n) noexcept
    {
        delay.snap();
        const float current = delay.current;
        const float twice = 2.0f * current;
        const float delayMod = 0.0f;
        const float base = std::clamp (current + current * delayMod, 0.0f, twice);
        const float maxPosition = static_cast<float> (line.size() - 1);

        // First pass: the scalar laws (depth ramp, fade phase, heads, position smoother).
        float previousPositions[maxRun], newStorage[maxRun], phases[maxRun];
        float* newPositions = newStorage;
        float highest = 1.0f, lowest = maxPosition;
        bool steady = true;
        bool sharedKnown = false, shared = true;

        // At rest (depth on its target, no chorus, smoother at zero) every position is the
        // delay itself and the smoother stays at zero: only the fade phase and heads move.
        bool resting = modDepth.current == modDepth.target && smoothedPosition == 0.0 && previousPositionInput == 0.0
                       && std::min (twice, base + 0.0f * std::min (modDepth.current, base)) - current == 0.0f;
        {
            int i = 0;
            for (; i + 4 <= n && resting; i += 4)
                resting = _mm_movemask_ps (_mm_cmpneq_ps (_mm_loadu_ps (chorus + i), _mm_setzero_ps())) == 0;
            for (; i < n && resting; ++i)
                resting = chorus[i] == 0.0f;
        }

        if (resting)
        {
            const float y = static_cast<float> (smoothedPosition);
            const float firstPrevious = previousHead, firstNew = newHead;
            // Until the fade turns, only the phase moves and both positions hold.
            int turn = 0;
            for (; turn < n; ++turn)
            {
                const float phase = xfadePhase + xfadeIncrement;
                if (phase >= 1.0f)
                    break;
                xfadePhase = phase;
                phases[turn] = phase;
            }
            const float heldPrevious = std::clamp (firstPrevious + y, 1.0f, maxPosition);
            const float heldNew = std::clamp (firstNew + y, 1.0f, maxPosition);
            std::fill (previousPositions, previousPositions + turn, heldPrevious);
            std::fill (newStorage, newStorage + turn, heldNew);

            bool moved = false;
            for (int i = turn; i < n; ++i)
            {
                moved = stepFade (0.0f, current, maxPosition) || moved;
                previousPositions[i] = std::clamp (previousHead + y, 1.0f, maxPosition);
                newPositions[i] = std::clamp (newHead + y, 1.0f, maxPosition);
                phases[i] = xfadePhase;
            }
            // The input the smoother saw last (its sign of zero included).
            previousPositionInput = static_cast<double> (
                std::min (twice, base + chorus[n - 1] * std::min (modDepth.current, base)) - current);

            if (! moved)
            {
                const float pa = std::clamp (firstPrevious + y, 1.0f, maxPosition);
                const float pb = std::clamp (firstNew + y, 1.0f, maxPosition);
                highest = std::max (highest, std::max (pa, pb));
                lowest = std::min (lowest, std::min (pa, pb));
                steady = pa == pb;
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    const float pa = previousPositions[i], pb = newPositions[i];
                    highest = std::max (highest, std::max (pa, pb));
                    lowest = std::min (lowest, std::min (pa, pb));
                    steady = steady && pa == previousPositions[0] && pb == pa;
                }
            }
        }
        else if (headsTogether (current, maxPosition))
        {
            // Both heads on the delay itself and the depth on its target: the heads stay
            // together through any fade turn in this run, so one position serves both, and
            // the depth ramp is a fixed point of its step.
            newPositions = previousPositions;
            modDepth.next();
            const float depthTerm = std::min (modDepth.current, base);
            const float head = previousHead;

            // Smoother inputs four at a time, then the smoother and the fade phase in order.
            using namespace delaylanes;
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                const __m128 position = _mm_min_ps (_mm_add_ps (_mm_set1_ps (base), _mm_mul_ps (_mm_loadu_ps (chorus + i), _mm_set1_ps (depthTerm))),
                                                    _mm_set1_ps (twice));
                _mm_storeu_ps (previousPositions + i, _mm_sub_ps (position, _mm_set1_ps (current)));
            }
            for (; i < n; ++i)
                previousPositions[i] = std::min (twice, base + chorus[i] * depthTerm) - current;

            for (i = 0; i < n; ++i)
            {
                stepFade (0.0f, current, maxPosition);
                phases[i] = xfadePhase;
                previousPositions[i] = smoothPosition (previousPositions[i]);
            }

            // Positions, their range, and whether they hold still or hold any NaN.
            const __m128 one = _mm_set1_ps (1.0f), top = _mm_set1_ps (maxPosition);
            const __m128 first = _mm_set1_ps (std::clamp (head + previousPositions[0], 1.0f, maxPosition));
            __m128 high = one, low = top, still = _mm_cmpeq_ps (one, one), numbers = still;
            for (i = 0; i + 4 <= n; i += 4)
            {
                const __m128 pa = clampLanes (_mm_add_ps (_mm_set1_ps (head), _mm_loadu_ps (previousPositions + i)), one, top);
                _mm_storeu_ps (previousPositions + i, pa);
                high = _mm_or_ps (_mm_and_ps (_mm_cmplt_ps (high, pa), pa), _mm_andnot_ps (_mm_cmplt_ps (high, pa), high));
                low = _mm_or_ps (_mm_and_ps (_mm_cmplt_ps (pa, low), pa), _mm_andnot_ps (_mm_cmplt_ps (pa, low), low));
                still = _mm_and_ps (still, _mm_cmpeq_ps (pa, first));
                numbers = _mm_and_ps (numbers, _mm_cmpeq_ps (pa, pa));
            }
            alignas (16) float highs[4], lows[4];
            _mm_store_ps (highs, high);
            _mm_store_ps (lows, low);
            for (int j = 0; j < 4; ++j)
            {
                highest = std::max (highest, highs[j]);
                lowest = std::min (lowest, lows[j]);
            }
            steady = _mm_movemask_ps (still) == 15;
            shared = _mm_movemask_ps (numbers) == 15;
            for (; i < n; ++i)
            {
                const float pa = std::clamp (head + previousPositions[i], 1.0f, maxPosition);
                previousPositions[i] = pa;
                highest = std::max (highest, pa);
                lowest = std::min (lowest, pa);
                steady = steady && pa == previousPositions[0];
                shared = shared && pa == pa;
            }
            sharedKnown = true;
        }
        else for (int i = 0; i < n; ++i)
        {
            modDepth.next();
            const float position = std::min (twice, base + chorus[i] * std::min (modDepth.current, base));

            stepFade (0.0f, current, maxPosition);
            const float y = smoothPosition (position - current);
            const float pa = std::clamp (previousHead + y, 1.0f, maxPosition);
            const float pb = std::clamp (newHead + y, 1.0f, maxPosition);
            previousPositions[i] = pa;
            newPositions[i] = pb;
            phases[i] = xfadePhase;
            highest = std::max (highest, std::max (pa, pb));
            lowest = std::min (lowest, std::min (pa, pb));
            steady = steady && pa == previousPositions[0] && pb == pa;
        }

        float* const ring = line.data();
        const int mask = line.getMask();
        int index = line.getWriteIndex();

        // The farthest tap (n + 2 for a position n + f) must sound unfaded from the run's
        // first write on for the loops below.
        if (! line.isSettledOpen (static_cast<int> (highest) + 1))
        {
            if (line.isSilentFor (static_cast<int> (lowest) - 1, n))
            {
                // Nothing written since the reset sounds yet: silence, as the guarded reads give.
                for (int i = 0; i < n; ++i)
                {
                    index = (index - 1) & mask;
                    ring[index] = input[i];
                    output[i] = 0.0f;
                }
                line.finishRun (index, n);
                return;
            }

            if (line.isOpenAfterWrite (static_cast<int> (highest) + 2))
            {
                // Every tap open, the fade still rising: the guarded reads' steps, in their order.
                auto fade = line.getOpenFade();
                HeadWeights heads;
                if (heads.prepare (previousPositions, newPositions, n))
                {
                    for (int i = 0; i < n; ++i)
                    {
                        index = (index - 1) & mask;
                        ring[index] = input[i];

                        const int na = heads.tapA[i], nb = heads.tapB[i];
                        const float* const wa = heads.a.w[0] + i;
                        const float* const wb = heads.b->w[0] + i;
                        float sumA = 0.0f, sumB = 0.0f;
                        for (int j = 0; j < 4; ++j)
                        {
                            sumA += fade.apply (ring[(index + na - 1 + j) & mask]) * wa[j * maxRun];
                            sumB += fade.apply (ring[(index + nb - 1 + j) & mask]) * wb[j * maxRun];
                        }
                        const float previous = sumA * heads.a.inverseSum[i];
                        const float next = sumB * heads.b->inverseSum[i];
                        output[i] = phases[i] * next + (1.0f - phases[i]) * previous;
                    }
                    line.setFade (fade);
                    line.finishRun (index, n);
                    return;
                }
                for (int i = 0; i < n; ++i)
                {
                    index = (index - 1) & mask;
                    ring[index] = input[i];

                    const float pa = previousPositions[i], pb = newPositions[i];
                    const int na = static_cast<int> (pa), nb = static_cast<int> (pb);
                    const float fa = pa - static_cast<float> (na), fb = pb - static_cast<float> (nb);
                    const InterpolationWeights& wa = weightCache.get (fa);
                    const InterpolationWeights wb = fb == fa ? wa : InterpolationWeights (fb);
                    float sumA = 0.0f, sumB = 0.0f;
                    for (int j = 0; j < 4; ++j)
                    {
                        sumA += fade.apply (ring[(index + na - 1 + j) & mask]) * wa.w[static_cast<std::size_t> (j)];
                        sumB += fade.apply (ring[(index + nb - 1 + j) & mask]) * wb.w[static_cast<std::size_t> (j)];
                    }
                    const float previous = sumA * wa.inverseSum;
                    const float next = sumB * wb.inverseSum;
                    output[i] = phases[i] * next + (1.0f - phases[i]) * previous;
                }
                line.setFade (fade);
                line.finishRun (index, n);
                return;
            }

            HeadWeights heads;
            if (heads.prepare (previousPositions, newPositions, n))
            {
                // Some taps still shut: the guarded reads' steps, taps alternating as in the pair read.
                auto fade = line.getOpenFade();
                const auto guard = static_cast<std::uint64_t> (line.getGuardSamples());
                std::uint64_t written = line.getWrittenCount();
                for (int i = 0; i < n; ++i)
                {
                    index = (index - 1) & mask;
                    ring[index] = input[i];
                    ++written;
                    const auto open = [&] (int k) { return written > static_cast<std::uint64_t> (k) + guard; };

                    const int na = heads.tapA[i], nb = heads.tapB[i];
                    const float* const wa = heads.a.w[0] + i;
                    const float* const wb = heads.b->w[0] + i;
                    float previous, next;
                    if (previousPositions[i] == newPositions[i] && fade.gain == 1.0f && fade.target == 1.0f && open (na + 2))
                    {
                        float sum = 0.0f;
                        for (int j = 0; j < 4; ++j)
                            sum += ring[(index + na - 1 + j) & mask] * wa[j * maxRun];
                        previous = next = sum * heads.a.inverseSum[i];
                    }
                    else
                    {
                        float sumA = 0.0f, sumB = 0.0f;
                        for (int j = 0; j < 4; ++j)
                        {
                            const int ka = na - 1 + j, kb = nb - 1 + j;
                            sumA += fade.applyGuarded (ring[(index + ka) & mask], open (ka)) * wa[j * maxRun];
                            sumB += fade.applyGuarded (ring[(index + kb) & mask], open (kb)) * wb[j * maxRun];
                        }
                        previous = sumA * heads.a.inverseSum[i];
                        next = sumB * heads.b->inverseSum[i];
                    }
                    output[i] = phases[i] * next + (1.0f - phases[i]) * previous;
                }
                line.setFade (fade);
                line.finishRun (index, n);
                return;
            }
            for (int i = 0; i < n; ++i)
            {
                line.write (input[i]);
                float previous = 0.0f, next = 0.0f;
                interpolatedReadPair (line, previousPositions[i], newPositions[i], previous, next, weightCache);
                output[i] = phases[i] * next + (1.0f - phases[i]) * previous;
            }
            return;
        }

        if (steady)
        {
            // Both heads on one position for the whole run: one set of weights.
            const float p = previousPositions[0];
            const int k = static_cast<int> (p) - 1;
            const InterpolationWeights& w = weightCache.get (p - static_cast<float> (k + 1));
            const float w0 = w.w[0], w1 = w.w[1], w2 = w.w[2], w3 = w.w[3], inverseSum = w.inverseSum;
            const auto step = [&] (int i) {
                index = (index - 1) & mask;
                ring[index] = input[i];
                float sum = 0.0f;
                sum += ring[(index + k) & mask] * w0;
                sum += ring[(index + k + 1) & mask] * w1;
                sum += ring[(index + k + 2) & mask] * w2;
                sum += ring[(index + k + 3) & mask] * w3;
                const float value = sum * inverseSum;
                output[i] = phases[i] * value + (1.0f - phases[i]) * value;
            };

            int i = 0;
            if (k + 1 <= mask - 5) // the farthest tap of a group stays clear of the group's later writes
            {
                using namespace delaylanes;
                const __m128 v0 = _mm_set1_ps (w0), v1 = _mm_set1_ps (w1), v2 = _mm_set1_ps (w2), v3 = _mm_set1_ps (w3);
                const __m128 vInverse = _mm_set1_ps (inverseSum);
                for (; i + 4 <= n; i += 4)
                {
                    // Tap j of the group's four samples, fourth sample first.
                    const int start = (index - 4 + k) & mask;
                    if (index < 4 || start > mask - 6)
                    {
                        for (int j = 0; j < 4; ++j)
                            step (i + j);
                        continue;
                    }
                    _mm_storeu_ps (ring + index - 4, reverse (_mm_loadu_ps (input + i)));
                    const float* taps = ring + start;
                    const __m128 value = weightedSum (_mm_loadu_ps (taps), _mm_loadu_ps (taps + 1), _mm_loadu_ps (taps + 2),
                                                      _mm_loadu_ps (taps + 3), v0, v1, v2, v3, vInverse);
                    _mm_storeu_ps (output + i, reverse (crossfade (reverse (_mm_loadu_ps (phases + i)), value, value)));
                    index -= 4;
                }
            }
            for (; i < n; ++i)
                step (i);
            line.finishRun (index, n);
            return;
        }

        for (int i = 0; i < n && ! sharedKnown; ++i)
            shared = shared && previousPositions[i] == newPositions[i];

        if (shared)
        {
            // Both heads together, the position moving (modulation): the weights of the
            // whole run first, then the reads.
            int taps[maxRun];
            float fractions[maxRun], w0[maxRun], w1[maxRun], w2[maxRun], w3[maxRun], inverseSums[maxRun];
            for (int i = 0; i < n; ++i)
            {
                const int k = static_cast<int> (previousPositions[i]);
                taps[i] = k - 1;
                fractions[i] = previousPositions[i] - static_cast<float> (k);
            }
            interpolationWeightsRun (fractions, n, w0, w1, w2, w3, inverseSums);
            const auto step = [&] (int i) {
                index = (index - 1) & mask;
                ring[index] = input[i];
                const int k = index + taps[i];
                float sum = 0.0f;
                sum += ring[k & mask] * w0[i];
                sum += ring[(k + 1) & mask] * w1[i];
                sum += ring[(k + 2) & mask] * w2[i];
                sum += ring[(k + 3) & mask] * w3[i];
                const float value = sum * inverseSums[i];
                output[i] = phases[i] * value + (1.0f - phases[i]) * value;
            };

            int i = 0;
            if (static_cast<int> (highest) <= mask - 5) // the farthest tap of a group stays clear of its later writes
            {
                using namespace delaylanes;
                for (; i + 4 <= n; i += 4)
                {
                    if (index >= 4)
                        _mm_storeu_ps (ring + index - 4, reverse (_mm_loadu_ps (input + i)));
                    else
                        for (int m = 0; m < 4; ++m)
                            ring[(index - 1 - m) & mask] = input[i + m];

                    // Sample m's four taps in register m, then one register per tap.
                    __m128 rows[4];
                    for (int m = 0; m < 4; ++m)
                    {
                        const int start = (index - 1 - m + taps[i + m]) & mask;
                        rows[m] = start <= mask - 3 ? _mm_loadu_ps (ring + start)
                                                    : _mm_setr_ps (ring[start], ring[(start + 1) & mask],
                                                                   ring[(start + 2) & mask], ring[(start + 3) & mask]);
                    }
                    transpose (rows[0], rows[1], rows[2], rows[3]);
                    const __m128 value = weightedSum (rows[0], rows[1], rows[2], rows[3], _mm_loadu_ps (w0 + i), _mm_loadu_ps (w1 + i),
                                                      _mm_loadu_ps (w2 + i), _mm_loadu_ps (w3 + i), _mm_loadu_ps (inverseSums + i));
                    _mm_storeu_ps (output + i, crossfade (_mm_loadu_ps (phases + i), value, value));
                    index = (index - 4) & mask;
                }
            }
            for (; i < n; ++i)
                step (i);
            line.finishRun (index, n);
            return;
        }

        for (int i = 0; i < n; ++i)
        {
            index = (index - 1) & mask;
            ring[index] = input[i];

            const float pa = previousPositions[i], pb = newPositions[i];
            const int na = static_cast<int> (pa), nb = static_cast<int> (pb);
            const float fa = pa - static_cast<float> (na), fb = pb - static_cast<float> (nb);
            const InterpolationWeights& wa = weightCache.get (fa);
            float previous, next;
            if (pa == pb)
            {
                float sum = 0.0f;
                for (int j = 0; j < 4; ++j)
                    sum += ring[(index + na - 1 + j) & mask] * wa.w[static_cast<std::size_t> (j)];
                previous = next = sum * wa.inverseSum;
            }
            else
            {
                const InterpolationWeights wb = fb == fa ? wa : InterpolationWeights (fb);
                float sumA = 0.0f, sumB = 0.0f;
                for (int j = 0; j < 4; ++j)
                {
                    sumA += ring[(index + na - 1 + j) & mask] * wa.w[static_cast<std::size_t> (j)];
                    sumB += ring[(index + nb - 1 + j) & mask] * wb.w[static_cast<std::size_t> (j)];
                }
                previous = sumA * wa.inverseSum;
                next = sumB * wb.inverseSum;
            }
            output[i] = phases[i] * next + (1.0f - phases[i]) * previous;
        }
        line.finishRun (index, n);
    }

    // The weights of a run, one row per tap, as InterpolationWeights gives them.
    struct RunWeights
    {
        float w[4][maxRun];
        float inverseSum[maxRun];

        void build (const float* fractions, int n) noexcept
        {
            interpolationWeightsRun (fractions, n, w[0], w[1], w[2], w[3], inverseSum);
        }
    };

    // Both heads' taps and weights for a run, built before the reads; the second head shares
    // the first one's rows when their fractions agree. False when a position is NaN: the
    // per-sample reads keep their own handling of it.
    struct HeadWeights
    {
        int tapA[maxRun], tapB[maxRun];
        float fractionA[maxRun], fractionB[maxRun];
        RunWeights a, second;
        const RunWeights* b = &a;

        bool prepare (const float* pa, const float* pb, int n) noexcept
        {
            bool numbers = true, together = true;
            for (int i = 0; i < n; ++i)
            {
                numbers = numbers && pa[i] == pa[i] && pb[i] == pb[i];
                tapA[i] = static_cast<int> (pa[i]);
                tapB[i] = static_cast<int> (pb[i]);
                fractionA[i] = pa[i] - static_cast<float> (tapA[i]);
                fractionB[i] = pb[i] - static_cast<float> (tapB[i]);
                together = together && fractionB[i] == fractionA[i];
            }
            if (! numbers)
                return false;
            a.build (fractionA, n);
            if (! together)
            {
                second.build (fractionB, n);
                b = &second;
            }
            return true;
        }
    };

    // True when a run can take one position for both heads: both sit on the delay (so a fade
    // turn leaves them there) and the depth ramp has reached a value its step keeps exactly.
    bool headsTogether (float current, float maxPosition) const noexcept
    {
        const float head = std::clamp (current, 1.0f, maxPosition);
        LinearRamp probe = modDepth;
        const float once = probe.next();
        return previousHead == head && newHead == head && sameBits (probe.next(), once);
    }

    // std::clamp (v, lo, hi) per lane, NaN passing through as it does there.
    static __m128 clampLanes (__m128 v, __m128 lo, __m128 hi) noexcept
    {
        const __m128 below = _mm_cmplt_ps (v, lo), above = _mm_cmplt_ps (hi, v);
        const __m128 inner = _mm_or_ps (_mm_and_ps (above, hi), _mm_andnot_ps (above, v));
        return _mm_or_ps (_mm_and_ps (below, lo), _mm_andnot_ps (below, inner));
    }

    // One step of the crossfade clock. At a turn the head just faded in becomes the one fading
    // out, the new head moves to the delay and the next fade takes the grain span. True at a turn.
    bool stepFade (float sizeMode, float current, float maxPosition) noexcept
    {
        xfadePhase += xfadeIncrement;
        if (! (xfadePhase >= 1.0f))
            return false;
        xfadePhase -= 1.0f;
        const float length = std::clamp (grainSpan (sizeMode), 1.0f, maxPosition);
        xfadeIncrement = 1.0f / length;
        previousHead = newHead;
        newHead = std::clamp (current, 1.0f, maxPosition);
        return true;
    }

    // y = B (x + x1) - A y1 with A = 2B - 1, written as y1 + B (x + x1 - 2 y1) and kept in
    // double: the 5 Hz step is tiny (B ~ 3e-4), so a float state stalls up to a sample
    // short of a steady position of a second or so, and the direct form's DC gain misses
    // 1 by about 1e-4; either shifts a steady echo off its sample.
    float smoothPosition (float position) noexcept
    {
        const auto x = static_cast<double> (position);
        smoothedPosition += static_cast<double> (smootherB) * (x + previousPositionInput - 2.0 * smoothedPosition);
        previousPositionInput = x;
        return static_cast<float> (smoothedPosition);
    }

    GuardedDelayLine<float> line;

    float delayAmountMs = 500.0f, grainSizeMs = 3.0f, slewRate = 1.0f, modAmountMs = 1000.0f, damping = 0.0f, delayTypeValue = 0.0f;

    LinearRamp delay;    // samples, step = 1 / slewRate
    LinearRamp modDepth; // samples, at most 100 per sample
    float grainLength = 0.0f, grainLengthScale = 0.0f;
    int delayType = -1;

    GrainReader grain;
    InterpolationWeightCache weightCache;

    float xfadePhase = 0.0f, xfadeIncrement = 1.0f, previousHead = 1.0f, newHead = 1.0f;

    float smootherA = 0.0f, smootherB = 0.0f;
    double smoothedPosition = 0.0, previousPositionInput = 0.0;
};
} // namespace vlx
