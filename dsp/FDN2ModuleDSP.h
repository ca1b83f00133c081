#pragma once

#include "dsp/FastMath.h"
#include "dsp/GuardedDelayLine.h"
#include "dsp/LinearRamp.h"
#include "dsp/ModuleDSPBase.h"
#include "dsp/NoiseLanes.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/UniformRandom.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <type_traits>

namespace vlx
{
// Read type of a stage's delay lines; the diffusion uses linear interpolation only.
enum class DelayReadType : int
{
    linear = 2
};

/** One diffusion stage: a two-line feedback-delay allpass with input pre-delays, a 2x2
    rotation between the lines and slowly wandering read positions. `process` runs per
    sample on the audio thread; `update` runs from the graph tick (message thread) and
    publishes a whole new rotation matrix without ever touching the one being read.
*/
template <int N, int Lines, int MaxDelayMs, DelayReadType ReadType, bool Extended>
class FDN2ModuleDSP : public ModuleDSPBase<N, FDN2ModuleDSP<N, Lines, MaxDelayMs, ReadType, Extended>>
{
    static_assert (N == 1 && Lines == 2 && ReadType == DelayReadType::linear && ! Extended,
                   "only the two-line, linearly read stage is implemented");
    using Base = ModuleDSPBase<N, FDN2ModuleDSP<N, Lines, MaxDelayMs, ReadType, Extended>>;

public:
    struct Matrix
    {
        float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;
    };

    // Allocates the four lines.
    explicit FDN2ModuleDSP (double rate = 48000.0) : Base (rate)
    {
        this->addParameter ("mix", "%", 0.0f, 100.0f, 100.0f);
        this->addParameter ("Decay", "%", -100.0f, 100.0f, 0.0f);
        this->addParameter ("Size", "%", 0.0f, 100.0f, 100.0f);
        this->addParameter ("Modulation", "%", 0.0f, 100.0f, 50.0f);
        this->addParameter ("Scatter", "%", 0.0f, 100.0f, 50.0f);
        this->addParameter ("Low Freq", "Hz", 0.0f, 1000.0f, 0.0f);
        this->addParameter ("High Freq", "Hz", 1000.0f, 20000.0f, 20000.0f);
        this->addParameter ("Color", "%", 0.0f, 100.0f, 0.0f);
        this->addParameter ("PreDelay", "mS", 0.0f, 200.0f, 0.0f);
        this->addParameter ("Delay", "mS", 0.0f, 0.0f, 0.0f);
        this->addParameter ("DelaySamps", "Samples", 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i)
            this->addParameter ("", "", 0.0f, 0.0f, 0.0f);

        // Targets first, then starting values: draws 2 and 4 are targets, 1 and 3 the start.
        walk[0] = random.next();
        walkTarget[0] = random.next();
        walk[1] = random.next();
        walkTarget[1] = random.next();

        lowFreq.current = lowFreq.target = 0.0f;
        highFreq.current = highFreq.target = 20000.0f;
        stageMix.current = stageMix.target = 1.0f;

        setSampleRate (rate);
    }

    // Sizes and zeroes the lines and sets every coefficient for the rate; allocates.
    void setSampleRate (double rate)
    {
        this->sampleRate = rate;
        const auto sr = static_cast<float> (rate);

        walkStep = 2.0f / sr;
        for (int i = 0; i < 2; ++i)
            walkDirection[i] = walkTarget[i] >= walk[i] ? walkStep : -walkStep;

        const int capacity = GuardedDelayLine<float>::capacityFor (MaxDelayMs, rate);
        for (auto* line : { &inputPreDelay[0], &inputPreDelay[1], &lines[0], &lines[1] })
            line->resize (capacity);
        lineOutput[0] = lineOutput[1] = 0.0f;

        const float slow = smoothingCoefficient (0.02f, sr);
        stageMix.coefficient = colorAmount.coefficient = lowFreq.coefficient = highFreq.coefficient = slow;
        for (int i = 0; i < 2; ++i)
        {
            gain[i].coefficient = smoothingCoefficient (0.005f, sr);
            lineLength[i].coefficient = smoothingCoefficient (0.1f, sr);
            preDelayLength[i].coefficient = smoothingCoefficient (0.1f, sr);
        }
        modDepth.step = 200.0f / sr;
    }

    //==============================================================================
    // Block-rate settings from the owning algorithm (audio thread).
    void setSizeFactor (float fraction) noexcept { sizeFactor = fraction; }
    float getSizeFactor() const noexcept { return sizeFactor; }
    void setModDepthTarget (float samples) noexcept { modDepth.target = samples; }
    void setFrequencyTargets (float low, float high) noexcept { lowFreq.target = low; highFreq.target = high; }
    void setColorTarget (float fraction) noexcept { colorAmount.target = fraction; }
    void setGainTargets (float g) noexcept { gain[0].target = gain[1].target = g; }

    // Written per block by the audio thread, read by `update` on the tick.
    void setScatterAngle (float radians) noexcept { scatterAngle.store (radians, std::memory_order_relaxed); }

    // Nominal lengths in ms (line pair, pre-delay pair); the whole-sample targets are
    // trunc(max(ms * size factor, 0.001) * rate / 1000), at most the line length.
    void setNominalLengths (float lineLeftMs, float lineRightMs, float preLeftMs, float preRightMs) noexcept
    {
        lineMs[0] = lineLeftMs;
        lineMs[1] = lineRightMs;
        preDelayMs[0] = preLeftMs;
        preDelayMs[1] = preRightMs;
        updateTargets();
    }

    void updateTargets() noexcept
    {
        const float sr = static_cast<float> (this->sampleRate);
        const float longest = static_cast<float> (lines[0].size() - 1);
        for (int i = 0; i < 2; ++i)
        {
            lineTarget[i] = toSamples (lineMs[i] * sizeFactor, sr, longest);
            preDelayTarget[i] = toSamples (preDelayMs[i] * sizeFactor, sr, longest);
            lineLength[i].target = static_cast<float> (lineTarget[i]);
            preDelayLength[i].target = static_cast<float> (preDelayTarget[i]);
        }
    }

    int getLineTarget (int channel) const noexcept { return lineTarget[channel & 1]; }
    int getPreDelayTarget (int channel) const noexcept { return preDelayTarget[channel & 1]; }
    float getSignedGain (int channel) const noexcept { return signedGain[channel & 1]; }
    Matrix getActiveMatrix() const noexcept { return slots[static_cast<std::size_t> (front)]; }
    float getModDepth() const noexcept { return modDepth.current; }
    float getWalk (int lane) const noexcept { return walk[lane & 1]; }

    //==============================================================================
    // Audio thread, once per block: picks up a matrix that a tick has published.
    void acquireMatrix() noexcept
    {
        if ((published.load (std::memory_order_relaxed) & freshBit) != 0)
            front = published.exchange (front, std::memory_order_acq_rel) & indexMask;
    }

    // Tick: when the angle moved, build the rotation in a slot the audio thread cannot be
    // reading and hand it over in one atomic exchange. A tick that finds another one
    // running on a second thread skips.
    void update() override
    {
        if (updating.test_and_set (std::memory_order_acquire))
            return;

        const float angle = scatterAngle.load (std::memory_order_relaxed);
        if (angle != appliedAngle)
        {
            const auto c = static_cast<float> (std::cos (static_cast<double> (angle)));
            const auto s = static_cast<float> (std::sin (static_cast<double> (angle)));
            slots[static_cast<std::size_t> (back)] = Matrix { c, s, -s, c };
            back = published.exchange (back | freshBit, std::memory_order_acq_rel) & indexMask;
            appliedAngle = angle;
        }

        updating.clear (std::memory_order_release);
    }

    // Also forgets the last line reads, which would otherwise carry one old sample into
    // the carriers and recirculate it after a reset.
    void resetLines() noexcept
    {
        for (auto* line : { &inputPreDelay[0], &inputPreDelay[1], &lines[0], &lines[1] })
            line->resetLine();
        lineOutput[0] = lineOutput[1] = 0.0f;
    }

    //==============================================================================
    // One sample. input: left, right and the decay curve (> 0; 1 is linear); carrier: the
    // stage's pair of line outputs, two calls old; output: the stereo result.
    void process (const float* input, float* carrier, float* output) noexcept
    {
        stageMix.next();
        colorAmount.next();
        highFreq.next();
        lowFreq.next();
        modDepth.next();

        stepWalk();

        const float c0 = carrier[0], c1 = carrier[1];
        carrier[0] = lineOutput[0];
        carrier[1] = lineOutput[1];

        const Matrix& m = slots[static_cast<std::size_t> (front)];
        const float k[2] = { c0 * m.m00 + c1 * m.m10, c0 * m.m01 + c1 * m.m11 };

        float j[2];
        for (int i = 0; i < 2; ++i)
        {
            inputPreDelay[i].write (input[i]);
            j[i] = inputPreDelay[i].read (static_cast<int> (preDelayLength[i].next()));
        }

        const float curve = input[2];
        for (int i = 0; i < 2; ++i)
            signedGain[i] = shapeGain (i, gainNext (gain[i]), curve);

        for (int i = 0; i < 2; ++i)
        {
            lineLength[i].next();
            lines[i].write (signedGain[i] * k[i] + j[i]);
        }

        const float highest = static_cast<float> (lines[0].size() - 2);
        for (int i = 0; i < 2; ++i)
        {
            const float p = std::clamp (walk[i] * modDepth.current + lineLength[i].current - 1.0f, 1.0f, highest);
            const int n = static_cast<int> (p);
            const float f = p - static_cast<float> (n);
            const float a = lines[i].read (n);
            const float b = lines[i].read (n + 1);
            lineOutput[i] = a + (b - a) * f;
        }

        const float mix = stageMix.current, keep = 1.0f - colorAmount.current;
        for (int i = 0; i < 2; ++i)
        {
            const float g = signedGain[i];
            const float sign = g > 0.0f ? 1.0f : (g < 0.0f ? -1.0f : 0.0f);
            output[i] = mix * sign * (keep * g * j[i] + (keep * g * g - 1.0f) * k[i]) + (1.0f - mix) * j[i];
        }
    }

    // A run of samples through the stage, in place on `left` and `right`, with one decay
    // curve for the run; the same arithmetic as `process` per sample. When every glide
    // rests on a fixed point and every line reads open taps, the loop keeps the constants
    // in locals and skips the glides and the guard checks (a rising fade is still stepped).
    void processRun (float* left, float* right, float curve, float* carrier, int numFrames) noexcept
    {
        if (! canRunSteady (curve, numFrames))
        {
            for (int i = 0; i < numFrames; ++i)
            {
                const float in[3] = { left[i], right[i], curve };
                float out[2];
                process (in, carrier, out);
                left[i] = out[0];
                right[i] = out[1];
            }
            return;
        }

        const Matrix m = slots[static_cast<std::size_t> (front)];
        const float g0 = signedGain[0], g1 = signedGain[1];
        const float mix = stageMix.current, keep = 1.0f - colorAmount.current;
        const float sign0 = g0 > 0.0f ? 1.0f : (g0 < 0.0f ? -1.0f : 0.0f);
        const float sign1 = g1 > 0.0f ? 1.0f : (g1 < 0.0f ? -1.0f : 0.0f);
        const float ms0 = mix * sign0, ms1 = mix * sign1;
        const float kg0 = keep * g0, kg1 = keep * g1;
        const float kgg0 = keep * g0 * g0 - 1.0f, kgg1 = keep * g1 * g1 - 1.0f;
        const float dry = 1.0f - mix;
        const float highest = static_cast<float> (lines[0].size() - 2);
        float out0 = lineOutput[0], out1 = lineOutput[1];
        float c0 = carrier[0], c1 = carrier[1];

        // All four lines have one length and one write position (each takes one write a sample).
        const int mask = lines[0].getMask();
        float* const pre0 = inputPreDelay[0].data();
        float* const pre1 = inputPreDelay[1].data();
        float* const line0 = lines[0].data();
        float* const line1 = lines[1].data();
        int writeIndex = lines[0].getWriteIndex();
        auto preFade0 = inputPreDelay[0].getOpenFade(), preFade1 = inputPreDelay[1].getOpenFade();
        auto lineFade0 = lines[0].getOpenFade(), lineFade1 = lines[1].getOpenFade();
        const bool fadesSettled = inputPreDelay[0].isFadeSettled() & inputPreDelay[1].isFadeSettled()
                                  & lines[0].isFadeSettled() & lines[1].isFadeSettled();
        // The read positions do not depend on the audio: a first pass steps the walk and
        // the glides and keeps whole taps and fractions, so the audio loop stays short.
        // The two lines' walks and positions run side by side in lanes, each with the
        // scalar steps; new walk targets are drawn in lane order, as the scalar walk does.
        // Taps are kept as buffer indices: the write position of frame i is known ahead.
        constexpr int most = 128;
        int preIndex[most][2], lineIndex[most][2];
        float fraction[most][2];
        __m128 position = lanes::pair (walk[0], walk[1]), target = lanes::pair (walkTarget[0], walkTarget[1]);
        __m128 direction = lanes::pair (walkDirection[0], walkDirection[1]);
        UniformRandom draw = random;
        LinearRamp depth = modDepth;
        OnePoleSmoother preLength0 = preDelayLength[0], preLength1 = preDelayLength[1];
        OnePoleSmoother length0 = lineLength[0], length1 = lineLength[1];
        const float stepSize = walkStep;
        const __m128 stepLanes = _mm_set1_ps (stepSize), one = _mm_set1_ps (1.0f), highestLanes = _mm_set1_ps (highest);
        const __m128i maskLanes = _mm_set1_epi32 (mask);
        __m128i writeLanes = _mm_setzero_si128(); // write position of the frame being prepared

        // Tap k of the frame written at w sits at (w + k) & mask.
        const auto keepIndex = [&] (int* index, __m128i taps) noexcept {
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (index), _mm_and_si128 (_mm_add_epi32 (writeLanes, taps), maskLanes));
        };

        const auto stepWalks = [&]() noexcept {
            const __m128 near = _mm_cmplt_ps (lanes::abs (_mm_sub_ps (target, position)), stepLanes);
            if ((_mm_movemask_ps (near) & 3) != 0)
            {
                Walk w0 { lanes::lane0 (position), lanes::lane0 (target), lanes::lane0 (direction) };
                Walk w1 { lanes::lane1 (position), lanes::lane1 (target), lanes::lane1 (direction) };
                w0.turn (draw, stepSize);
                w1.turn (draw, stepSize);
                target = lanes::pair (w0.target, w1.target);
                direction = lanes::pair (w0.direction, w1.direction);
            }
            position = _mm_add_ps (position, direction);
        };

        // clamp (position * depth + length - 1, 1, highest), its whole part and fraction.
        // With every term bounded p is never NaN, and then min and max clamp as std::clamp does.
        const auto keepTaps = [&] (int i, __m128 d, __m128 length, auto bounded) noexcept {
            const __m128 p = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (position, d), length), one);
            const __m128 clamped = bounded ? _mm_min_ps (_mm_max_ps (p, one), highestLanes)
                                           : lanes::select (_mm_cmplt_ps (p, one), one, lanes::select (_mm_cmplt_ps (highestLanes, p), highestLanes, p));
            const __m128i whole = _mm_cvttps_epi32 (clamped);
            keepIndex (lineIndex[i], whole);
            lanes::storePair (fraction[i], _mm_sub_ps (clamped, _mm_cvtepi32_ps (whole)));
        };

        for (int start = 0; start < numFrames; start += most)
        {
            const int n = std::min (most, numFrames - start);
            writeLanes = _mm_set1_epi32 (writeIndex);
            if (rests (preLength0) && rests (preLength1) && rests (length0) && rests (length1)
                && depth.current == depth.target && depth.step >= 0.0f)
            {
                // Lengths and depth at rest: stepping them would change nothing.
                const __m128i preTaps = _mm_setr_epi32 (static_cast<int> (preLength0.current), static_cast<int> (preLength1.current), 0, 0);
                const __m128 d = _mm_set1_ps (depth.current), length = lanes::pair (length0.current, length1.current);
                // A walk moves by under a sample's worth in a run, so its bound holds throughout.
                const bool tame = _mm_movemask_ps (_mm_and_ps (_mm_and_ps (lanes::below (d, 1.0e15f), lanes::below (length, 1.0e15f)),
                                                              lanes::below (position, 1.0e15f)))
                                  == 15;
                const auto restingRun = [&] (auto bounded) noexcept {
                    for (int i = 0; i < n; ++i)
                    {
                        stepWalks();
                        writeLanes = _mm_sub_epi32 (writeLanes, _mm_set1_epi32 (1));
                        keepIndex (preIndex[i], preTaps);
                        keepTaps (i, d, length, bounded);
                    }
                };
                if (tame)
                    restingRun (std::true_type {});
                else
                    restingRun (std::false_type {});
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    stepWalks();
                    writeLanes = _mm_sub_epi32 (writeLanes, _mm_set1_epi32 (1));
                    const float d = depth.next();
                    const int t0 = static_cast<int> (preLength0.next());
                    keepIndex (preIndex[i], _mm_setr_epi32 (t0, static_cast<int> (preLength1.next()), 0, 0));
                    const float l0 = length0.next();
                    keepTaps (i, _mm_set1_ps (d), lanes::pair (l0, length1.next()), std::false_type {});
                }
            }

            // Every tap is open; while a fade still rises each read steps it, in the order
            // `process` reads (per line: the nearer tap, then the one behind it).
            const auto audioRun = [&] (auto fading) noexcept {
                for (int i = 0; i < n; ++i)
                {
                    const float k0 = c0 * m.m00 + c1 * m.m10, k1 = c0 * m.m01 + c1 * m.m11;
                    c0 = out0;
                    c1 = out1;

                    writeIndex = (writeIndex - 1) & mask;
                    const float x0 = left[start + i], x1 = right[start + i];
                    pre0[writeIndex] = x0;
                    pre1[writeIndex] = x1;
                    float j0 = pre0[preIndex[i][0]];
                    float j1 = pre1[preIndex[i][1]];
                    if constexpr (fading)
                    {
                        j0 = preFade0.apply (j0);
                        j1 = preFade1.apply (j1);
                    }

                    line0[writeIndex] = g0 * k0 + j0;
                    line1[writeIndex] = g1 * k1 + j1;

                    float a0 = line0[lineIndex[i][0]], b0 = line0[(lineIndex[i][0] + 1) & mask];
                    float a1 = line1[lineIndex[i][1]], b1 = line1[(lineIndex[i][1] + 1) & mask];
                    if constexpr (fading)
                    {
                        a0 = lineFade0.apply (a0);
                        b0 = lineFade0.apply (b0);
                        a1 = lineFade1.apply (a1);
                        b1 = lineFade1.apply (b1);
                    }
                    out0 = a0 + (b0 - a0) * fraction[i][0];
                    out1 = a1 + (b1 - a1) * fraction[i][1];

                    left[start + i] = ms0 * (kg0 * j0 + kgg0 * k0) + dry * j0;
                    right[start + i] = ms1 * (kg1 * j1 + kgg1 * k1) + dry * j1;
                }
            };
            if (fadesSettled)
                audioRun (std::false_type {});
            else
                audioRun (std::true_type {});
        }

        walk[0] = lanes::lane0 (position);
        walk[1] = lanes::lane1 (position);
        walkTarget[0] = lanes::lane0 (target);
        walkTarget[1] = lanes::lane1 (target);
        walkDirection[0] = lanes::lane0 (direction);
        walkDirection[1] = lanes::lane1 (direction);
        random = draw;
        modDepth = depth;
        preDelayLength[0] = preLength0;
        preDelayLength[1] = preLength1;
        lineLength[0] = length0;
        lineLength[1] = length1;
        for (auto* line : { &inputPreDelay[0], &inputPreDelay[1], &lines[0], &lines[1] })
            line->finishRun (writeIndex, numFrames);
        if (! fadesSettled)
        {
            inputPreDelay[0].setFade (preFade0);
            inputPreDelay[1].setFade (preFade1);
            lines[0].setFade (lineFade0);
            lines[1].setFade (lineFade1);
        }
        carrier[0] = c0;
        carrier[1] = c1;
        lineOutput[0] = out0;
        lineOutput[1] = out1;
    }

private:
    static int toSamples (float ms, float sr, float longest) noexcept
    {
        const float samples = (ms > 0.001f ? ms : 0.001f) * sr * 0.001f;
        return static_cast<int> (samples < longest ? samples : longest);
    }

    // A glide whose next step leaves it where it is stays there while its target holds.
    static bool rests (const OnePoleSmoother& s) noexcept
    {
        return s.current + s.coefficient * (s.target - s.current) == s.current;
    }

    // The furthest tap of line `i` that a run of `numFrames` can read: each read position
    // moves by at most one walk step per sample and the glides never pass their targets.
    // A margin of two samples covers the interpolation's second tap and rounding.
    int reachOfLine (int i, int numFrames) const noexcept
    {
        const double walkReach = std::abs (static_cast<double> (walk[i])) + numFrames * static_cast<double> (walkStep);
        const double depthReach = std::max (std::abs (static_cast<double> (modDepth.current)), std::abs (static_cast<double> (modDepth.target)));
        const double lengthReach = std::max (static_cast<double> (lineLength[i].current), static_cast<double> (lineLength[i].target));
        return clampedTap (walkReach * depthReach + lengthReach + 2.0);
    }

    int reachOfPreDelay (int i) const noexcept
    {
        return clampedTap (std::max (static_cast<double> (preDelayLength[i].current), static_cast<double> (preDelayLength[i].target)) + 2.0);
    }

    // A reach beyond the line, or not a number, stands for the whole line.
    int clampedTap (double reach) const noexcept
    {
        const double last = static_cast<double> (lines[0].size() - 1);
        return reach < last ? static_cast<int> (reach) : static_cast<int> (last);
    }

    // True when a run may take the steady loop: the mix, colour and gain glides would not
    // move (so the shaped gains hold), every tap the run can reach is open, and the four
    // lines share their write position. Brings the shaped gains up
    // to date, as a first sample would.
    bool canRunSteady (float curve, int numFrames) noexcept
    {
        const int writeIndex = lines[0].getWriteIndex();
        for (const auto* line : { &inputPreDelay[0], &inputPreDelay[1], &lines[1] })
            if (line->getWriteIndex() != writeIndex)
                return false;
        for (const auto* s : { &stageMix, &colorAmount, &lowFreq, &highFreq })
            if (! rests (*s))
                return false;
        for (int i = 0; i < 2; ++i)
        {
            // A gain glide can stall a few ulps short of its target: it rests there too.
            if (! rests (gain[i]))
                return false;
            if (std::abs (gain[i].target - gain[i].current) < 1.0e-6f)
                gain[i].current = gain[i].target; // what the first sample's glide would do
            // Open from the run's first read on (its first write comes before it); a fade
            // still rising is stepped in the loop.
            if (! (preDelayLength[i].current >= 0.0f && preDelayLength[i].target >= 0.0f)
                || ! inputPreDelay[i].isOpenAfterWrite (reachOfPreDelay (i)) || ! lines[i].isOpenAfterWrite (reachOfLine (i, numFrames)))
                return false;
        }
        for (int i = 0; i < 2; ++i)
            signedGain[i] = shapeGain (i, gain[i].current, curve);
        return true;
    }

    // One lane of the read-position wander for a run: within a step of its target it draws
    // a new one (lane 0 draws before lane 1); the run then moves both lanes one step.
    struct Walk
    {
        float position, target, direction;

        void turn (UniformRandom& draw, float stepSize) noexcept
        {
            if (std::abs (target - position) < stepSize)
            {
                target = draw.next();
                direction = target > position ? stepSize : (target < position ? -stepSize : 0.0f);
            }
        }
    };

    void stepWalk() noexcept
    {
        for (int i = 0; i < 2; ++i)
        {
            if (std::abs (walkTarget[i] - walk[i]) < walkStep)
            {
                walkTarget[i] = random.next();
                walkDirection[i] = walkTarget[i] > walk[i] ? walkStep : (walkTarget[i] < walk[i] ? -walkStep : 0.0f);
            }
        }
        walk[0] += walkDirection[0];
        walk[1] += walkDirection[1];
    }

    // One-pole glide that lands exactly on its target below -120 dB, so a decay of 0
    // silences the stage whatever the FPU's denormal mode.
    static float gainNext (OnePoleSmoother& s) noexcept
    {
        s.next();
        if (std::abs (s.target - s.current) < 1.0e-6f)
            s.current = s.target;
        return s.current;
    }

    // sign(g) |g|^(1 / curve); the linear curve needs no power.
    float shapeGain (int line, float g, float curve) noexcept
    {
        if (curve == 1.0f)
            return g;
        if (curve != lastCurve)
        {
            lastCurve = curve;
            inverseCurve = 1.0f / curve;
            shapedInput[0] = shapedInput[1] = -1.0f; // no valid cached power
        }
        // The gain rests on its target most of the time: reuse the power for a
        // bit-identical magnitude (|g| >= 0, so -1 never matches).
        auto& lastMagnitude = shapedInput[line];
        auto& magnitude = shapedOutput[line];
        const float a = std::abs (g);
        if (a != lastMagnitude)
        {
            lastMagnitude = a;
            magnitude = std::pow (a, inverseCurve);
        }
        return g < 0.0f ? -magnitude : magnitude;
    }

    static constexpr int freshBit = 4;
    static constexpr int indexMask = 3;

    GuardedDelayLine<float> inputPreDelay[2], lines[2];

    OnePoleSmoother stageMix, colorAmount, lowFreq, highFreq;
    OnePoleSmoother gain[2], lineLength[2], preDelayLength[2];
    LinearRamp modDepth;

    float sizeFactor = 1.0f;
    float lineMs[2] {}, preDelayMs[2] {};
    int lineTarget[2] {}, preDelayTarget[2] {};

    std::atomic<float> scatterAngle { 0.0f };
    float appliedAngle = 0.0f;        // tick side
    std::array<Matrix, 3> slots {};   // all identity at first
    int front = 0;                    // audio side
    int back = 2;                     // tick side
    std::atomic<int> published { 1 }; // slot index, plus freshBit when not yet picked up
    std::atomic_flag updating; // clear from construction (C++20)

    UniformRandom random { 1.0f / 2147483648.0f, 0.0f }; // 2^-31: values in (0, 1)
    float walkStep = 2.0f / 48000.0f;
    float walkDirection[2] {}, walkTarget[2] {}, walk[2] {};

    float signedGain[2] {}, lineOutput[2] {};
    float lastCurve = 1.0f, inverseCurve = 1.0f;
    float shapedInput[2] { -1.0f, -1.0f }, shapedOutput[2] {}; // per line: last |g| and |g|^(1 / curve)
};
} // namespace vlx
