#include "dsp/Transient.h"

#include "dsp/SampleRateClamp.h"
#include "dsp/FastMath.h"
#include "dsp/SafeValue.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <type_traits>

namespace vlx::Transient
{
namespace
{
    constexpr float ratioGuard = 0.00001f;
    constexpr float levelGuard = 1.0e-9f;
    constexpr float minimumSeconds = 1.0e-6f;

    // 2^y with y kept where fastExp2 is valid.
    float boundedExp2 (float y) noexcept { return fastExp2 (clampOrLow (y, -126.0f, 126.0f)); }

    // The shaping gain: a softmax of sharpness * (S, T) / |(S, T)| weighing the sustain gain
    // against the transient gain, S the slow and T the fast envelope.
    float softmaxShaping (float fastEnvelope, float slowEnvelope, float slowLevel, float sharp, float gainSustain,
                          float gainTransient) noexcept
    {
        const float s = (slowEnvelope + levelGuard) * slowLevel;
        const float t = fastEnvelope + levelGuard;
        const float scale = sharp / std::sqrt (s * s + t * t);
        const float a = scale * s, b = scale * t;
        const float m = std::max (a, b);
        const float ea = fastExp (std::max (a - m, -87.0f));
        const float eb = fastExp (std::max (b - m, -87.0f));
        return (ea * gainSustain + eb * gainTransient) / (ea + eb);
    }

    // boundedExp2 per lane, the same operations in the same order.
    __m128 boundedExp2 (__m128 y) noexcept
    {
        const __m128 low = _mm_set1_ps (-126.0f), high = _mm_set1_ps (126.0f);
        return lanes::fastExp2 (lanes::select (_mm_cmpgt_ps (y, low), lanes::select (_mm_cmplt_ps (y, high), y, high), low));
    }

    // The fast and the slow follower side by side, one per lane: Follower::follow on each,
    // the same arithmetic (std::max of a list keeps the first of equals, and a NaN only
    // when it comes first, as the selects below do).
    struct FollowerLanes
    {
        __m128 peak, envelope;
        const __m128 release, attack;

        void follow (float level) noexcept
        {
            const __m128 guard = _mm_set1_ps (ratioGuard), one = _mm_set1_ps (1.0f);
            const __m128 l = _mm_set1_ps (level);
            __m128 r = _mm_div_ps (peak, _mm_add_ps (l, guard));
            const __m128 second = _mm_div_ps (l, _mm_add_ps (envelope, guard));
            r = lanes::select (_mm_cmplt_ps (r, second), second, r);
            r = lanes::select (_mm_cmplt_ps (r, one), one, r);
            const __m128 k = _mm_div_ps (_mm_mul_ps (_mm_set1_ps (-3.1739292f), r), _mm_add_ps (r, _mm_set1_ps (4.0f)));
            const __m128 decayed = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (peak, l), boundedExp2 (_mm_mul_ps (k, release))), l);
            peak = lanes::select (_mm_cmplt_ps (decayed, l), l, decayed);
            envelope = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (envelope, peak), boundedExp2 (_mm_mul_ps (k, attack))), peak);
        }
    };
}

template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm() noexcept
{
    outputGain.current = transientGain.current = sustainGain.current = 1.0f;
    outputGain.target = transientGain.target = sustainGain.target = 1.0f;
    sampleRate = 0.0f;
    tune (48000.0f);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float newSampleRate) noexcept
{
    if (! isUsableSampleRate (newSampleRate) || std::abs (newSampleRate - sampleRate) <= 0.001f)
        return;

    sampleRate = newSampleRate;
    const float c = smoothingCoefficient (0.01f, sampleRate);
    for (auto* s : { &outputGain, &transientGain, &sustainGain, &sharpness, &slowGain })
        s->coefficient = c;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::Follower::follow (float level, float inverseReleaseSamples,
                                                      float inverseAttackSamples) noexcept
{
    const float r = std::max ({ peak / (level + ratioGuard), level / (envelope + ratioGuard), 1.0f });
    const float k = -3.1739292f * r / (r + 4.0f);
    peak = std::max ((peak - level) * boundedExp2 (k * inverseReleaseSamples) + level, level);
    envelope = (envelope - peak) * boundedExp2 (k * inverseAttackSamples) + peak;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    // 20 log10 d = amount / 100 * range.
    const float amount = clampOrLow (dsp.amount, -100.0f, 100.0f);
    const float d = boundedExp2 (amount * 0.00166096399f * finiteOrZero (dsp.rangeDb));
    const float n = dsp.normalise ? 1.0f / std::max (d, 1.0f) : 1.0f;
    transientGain.target = d * n;
    sustainGain.target = n;
    outputGain.target = finiteOrZero (dsp.outputGain);
    sharpness.target = finiteOrZero (dsp.sharpness);
    slowGain.target = boundedExp2 (finiteOrZero (dsp.slowLevelDb) * 0.166096404f);

    if (snap)
        for (auto* s : { &outputGain, &transientGain, &sustainGain, &sharpness, &slowGain })
            s->snap();

    const auto inverseSamples = [this] (float seconds) {
        return 1.0f / (std::max (clampOrLow (seconds, 0.0f, 1.0e6f), minimumSeconds) * sampleRate);
    };
    const float fastRelease = inverseSamples (dsp.fastRelease), fastAttack = inverseSamples (dsp.fastAttack);
    const float slowRelease = inverseSamples (dsp.slowRelease), slowAttack = inverseSamples (dsp.slowAttack);

    if (dsp.resetEnvelopes)
        fast = slow = Follower {};

    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    FollowerLanes followers { lanes::pair (fast.peak, slow.peak), lanes::pair (fast.envelope, slow.envelope),
                              lanes::pair (fastRelease, slowRelease), lanes::pair (fastAttack, slowAttack) };
    const auto storeFollowers = [&]
    {
        fast.peak = lanes::lane0 (followers.peak);
        slow.peak = lanes::lane1 (followers.peak);
        fast.envelope = lanes::lane0 (followers.envelope);
        slow.envelope = lanes::lane1 (followers.envelope);
    };

    // Glides whose next step leaves them where they are need no steps: a call with all five
    // at rest reads their values once (the same bits the steps would give).
    const auto rests = [] (const OnePoleSmoother& g) { return g.current + g.coefficient * (g.target - g.current) == g.current; };
    const bool moving = ! (rests (outputGain) && rests (transientGain) && rests (sustainGain) && rests (sharpness) && rests (slowGain));

    // Both gains resting at exactly 1: the softmax weighs 1 against 1, which is exactly 1
    // whatever the envelopes say, so only the followers run (they must be current when a
    // gain moves again) and the weighing is skipped.
    if (dsp.enabled && transientGain.current == 1.0f && transientGain.target == 1.0f && sustainGain.current == 1.0f
        && sustainGain.target == 1.0f)
    {
        const auto unweighed = [&] (auto glide) {
            for (int i = 0; i < numFrames; ++i)
            {
                float gainOut = outputGain.current;
                if constexpr (decltype (glide)::value)
                {
                    gainOut = outputGain.next();
                    transientGain.next();
                    sustainGain.next();
                    sharpness.next();
                    slowGain.next();
                }

                const Frame x = in[i];
                followers.follow (std::max (std::abs (x (0)), std::abs (x (1))));

                out[i] = x * (1.0f * gainOut);
            }
        };
        if (moving)
            unweighed (std::true_type {});
        else
            unweighed (std::false_type {});
        storeFollowers();
        lastShapingGain = 1.0f;
        weighingSkipped = true;
        sanitise();
        return;
    }
    weighingSkipped = false;

    const auto weighed = [&] (auto glide) {
        for (int i = 0; i < numFrames; ++i)
        {
            float gainOut = outputGain.current, gainTransient = transientGain.current, gainSustain = sustainGain.current;
            float sharp = sharpness.current, slowLevel = slowGain.current;
            if constexpr (decltype (glide)::value)
            {
                gainOut = outputGain.next();
                gainTransient = transientGain.next();
                gainSustain = sustainGain.next();
                sharp = sharpness.next();
                slowLevel = slowGain.next();
            }

            float shaping = 1.0f;
            if (dsp.enabled)
            {
                const Frame x = in[i];
                followers.follow (std::max (std::abs (x (0)), std::abs (x (1))));

                shaping = softmaxShaping (lanes::lane0 (followers.envelope), lanes::lane1 (followers.envelope), slowLevel,
                                          sharp, gainSustain, gainTransient);
            }

            out[i] = in[i] * (shaping * gainOut);
            lastShapingGain = shaping;
        }
    };
    if (moving || ! dsp.enabled)
    {
        if (moving)
            weighed (std::true_type {});
        else
            weighed (std::false_type {});
    }
    else
    {
        weighRestingRun (in, out, numFrames, followers);
    }

    storeFollowers();
    sanitise();
}

// The weighing with every glide at rest: the followers step frame by frame (each depends on
// the last), then the softmax of four frames shares one register, each lane with the
// per-frame code's operations (std::max (a, b) is max_ps (b, a), NaN included).
template <typename T, int Channels, int Width>
template <typename Lanes>
void Algorithm<T, Channels, Width>::weighRestingRun (const Frame* in, Frame* out, int numFrames, Lanes& followers) noexcept
{
    const float gainOut = outputGain.current, gainTransient = transientGain.current, gainSustain = sustainGain.current;
    const float sharp = sharpness.current, slowLevel = slowGain.current;

    const __m128 guard = _mm_set1_ps (levelGuard), slowLevels = _mm_set1_ps (slowLevel), sharps = _mm_set1_ps (sharp);
    const __m128 floor = _mm_set1_ps (-87.0f), log2e = _mm_set1_ps (1.44269502f);
    const __m128 sustains = _mm_set1_ps (gainSustain), transients = _mm_set1_ps (gainTransient);

    constexpr int runLength = 128;
    alignas (16) float fastEnvelope[runLength], slowEnvelope[runLength], shaping[runLength];
    float last = lastShapingGain;
    for (int start = 0; start < numFrames; start += runLength)
    {
        const int n = std::min (runLength, numFrames - start);
        for (int i = 0; i < n; ++i)
        {
            const Frame x = in[start + i];
            followers.follow (std::max (std::abs (x (0)), std::abs (x (1))));
            fastEnvelope[i] = lanes::lane0 (followers.envelope);
            slowEnvelope[i] = lanes::lane1 (followers.envelope);
        }

        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m128 s = _mm_mul_ps (_mm_add_ps (_mm_load_ps (slowEnvelope + i), guard), slowLevels);
            const __m128 t = _mm_add_ps (_mm_load_ps (fastEnvelope + i), guard);
            const __m128 scale = _mm_div_ps (sharps, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (s, s), _mm_mul_ps (t, t))));
            const __m128 a = _mm_mul_ps (scale, s), b = _mm_mul_ps (scale, t);
            const __m128 m = _mm_max_ps (b, a);
            const __m128 ea = lanes::fastExp2 (_mm_mul_ps (_mm_max_ps (floor, _mm_sub_ps (a, m)), log2e));
            const __m128 eb = lanes::fastExp2 (_mm_mul_ps (_mm_max_ps (floor, _mm_sub_ps (b, m)), log2e));
            _mm_store_ps (shaping + i, _mm_div_ps (_mm_add_ps (_mm_mul_ps (ea, sustains), _mm_mul_ps (eb, transients)),
                                                   _mm_add_ps (ea, eb)));
        }
        for (; i < n; ++i)
            shaping[i] = softmaxShaping (fastEnvelope[i], slowEnvelope[i], slowLevel, sharp, gainSustain, gainTransient);

        for (int j = 0; j < n; ++j)
            out[start + j] = in[start + j] * (shaping[j] * gainOut);
        last = shaping[n - 1];
    }
    lastShapingGain = last;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::sanitise() noexcept
{
    for (auto* f : { &fast, &slow })
        if (! std::isfinite (f->peak) || ! std::isfinite (f->envelope))
            *f = Follower {};
}

template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::Transient
