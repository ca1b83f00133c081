#include "dsp/Dynamics.h"

#include "dsp/SampleRateClamp.h"
#include "dsp/FastMath.h"
#include "dsp/SafeValue.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vlx::Dynamics
{
namespace
{
    // The gains for the two channels' key levels, one per lane (the envelope is
    // non-negative; abs keeps a raw audio key from reaching a NaN).
    inline __m128 gainsFor (const GainCurve& curve, __m128 key) noexcept
    {
        // 20 log10 through the bounded-error log2 (below 1e-5 dB at any usual level).
        __m128 x = _mm_mul_ps (_mm_set1_ps (6.02059991f), lanes::approxLog2 (key));
        x = _mm_min_ps (x, _mm_set1_ps (400.0f)); // also catches NaN
        const __m128 y = curve.outputLevels (x);
        // 10^((y - x) / 20); the limits keep fastExp2 inside its valid range.
        const __m128 v = _mm_mul_ps (_mm_sub_ps (y, x), _mm_set1_ps (0.1660964f));
        const __m128 low = _mm_set1_ps (-126.0f);
        return lanes::fastExp2 (lanes::select (_mm_cmpgt_ps (v, low), _mm_min_ps (v, _mm_set1_ps (126.0f)), low));
    }

    inline __m128 keysOf (const float* envelope) noexcept
    {
        return _mm_add_ps (lanes::abs (lanes::loadPair (envelope)), _mm_set1_ps (1.0e-10f));
    }

    // The keys of two consecutive frames (left, right, left, right): the gain is a pure
    // function of each lane's key, so a fixed curve serves four lanes at once.
    inline __m128 keysOfTwoFrames (const float* envelope) noexcept
    {
        return _mm_add_ps (lanes::abs (_mm_loadu_ps (envelope)), _mm_set1_ps (1.0e-10f));
    }
} // namespace

template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm() noexcept
{
    tune (48000.0f);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float newSampleRate) noexcept
{
    sampleRate = usableSampleRateOr (newSampleRate);
    threshold.step = knee.step = makeup.step = 100.0f / sampleRate;
    lowerSlope.coefficient = upperSlope.coefficient = smoothingCoefficient (0.01f, sampleRate);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    // Targets that are not finite keep the previous ones; the curve limits the rest.
    const auto target = [] (float value, float previous) { return std::isfinite (value) ? value : previous; };
    threshold.target = target (dsp.thresholdDb, threshold.target);
    lowerSlope.target = target (dsp.lowerSlope, lowerSlope.target);
    upperSlope.target = target (dsp.upperSlope, upperSlope.target);
    knee.target = target (dsp.kneeDb, knee.target);
    makeup.target = target (dsp.makeupDb, makeup.target);

    if (snap)
    {
        threshold.snap();
        lowerSlope.snap();
        upperSlope.snap();
        knee.snap();
        makeup.snap();
    }

    static_assert (sizeof (Frame) == 2 * sizeof (float), "two frames fill one register");
    const Frame* audio = inputs[0];
    const Frame* envelope = inputs[1];
    Frame* out = outputs[0];

    // Every glide on its target (or stalled where a step leaves it) with the curve built
    // for those values: the per-sample steps and the comparison would change nothing.
    const auto rampRests = [] (const LinearRamp& r) { return r.current == r.target && r.step >= 0.0f; };
    const auto poleRests = [] (const OnePoleSmoother& s) { return s.current + s.coefficient * (s.target - s.current) == s.current; };
    const float currents[5] { threshold.current, lowerSlope.current, upperSlope.current, knee.current, makeup.current };
    const bool resting = rampRests (threshold) && poleRests (lowerSlope) && poleRests (upperSlope) && rampRests (knee)
                         && rampRests (makeup) && std::equal (currents, currents + 5, curveValues);

    if (resting && curve.isUnitSlope())
    {
        // Unit gain up to the rounding of the curve's own arithmetic (below 1e-5 of the signal).
        if (out != audio)
            std::copy (audio, audio + numFrames, out);
        return;
    }

    const float ceiling = resting ? curve.exactIdentityCeiling() : -std::numeric_limits<float>::infinity();
    if (ceiling > -std::numeric_limits<float>::infinity())
    {
        // Keys at or below this level give x <= ceiling through approxLog2 (its error is far
        // inside the 0.01 dB margin), where the curve returns x and the gain is fastExp2 (0) = 1.
        const float limit = identityLimit.get (ceiling, [] (float c) {
            return c >= 400.0f ? std::numeric_limits<float>::max()
                               : static_cast<float> (std::exp2 (static_cast<double> (c - 0.01f) / 6.02059991));
        });
        const __m128 limits = _mm_set1_ps (limit), one = _mm_set1_ps (1.0f);
        int i = 0;
        for (; i + 1 < numFrames; i += 2)
        {
            const __m128 key = keysOfTwoFrames (envelope[i].data());
            const __m128 unit = _mm_cmple_ps (key, limits);
            const __m128 gain = _mm_movemask_ps (unit) == 15 ? one : lanes::select (unit, one, gainsFor (curve, key));
            _mm_storeu_ps (out[i].data(), _mm_mul_ps (_mm_loadu_ps (audio[i].data()), gain));
        }
        for (; i < numFrames; ++i)
        {
            const __m128 key = keysOf (envelope[i].data());
            const __m128 unit = _mm_cmple_ps (key, limits);
            const __m128 gain = (_mm_movemask_ps (unit) & 3) == 3 ? one : lanes::select (unit, one, gainsFor (curve, key));
            lanes::storePair (out[i].data(), _mm_mul_ps (lanes::loadPair (audio[i].data()), gain));
        }
        return;
    }

    if (resting)
    {
        int i = 0;
        for (; i + 1 < numFrames; i += 2)
            _mm_storeu_ps (out[i].data(), _mm_mul_ps (_mm_loadu_ps (audio[i].data()), gainsFor (curve, keysOfTwoFrames (envelope[i].data()))));
        if (i < numFrames)
            lanes::storePair (out[i].data(), _mm_mul_ps (lanes::loadPair (audio[i].data()), gainsFor (curve, keysOf (envelope[i].data()))));
        return;
    }

    for (int i = 0; i < numFrames; ++i)
    {
        const float values[5] { threshold.next(), lowerSlope.next(), upperSlope.next(), knee.next(), makeup.next() };
        if (! std::equal (values, values + 5, curveValues))
        {
            curve = GainCurve::make (values[0], values[1], values[2], values[3], values[4]);
            std::copy (values, values + 5, curveValues);
        }

        const __m128 gain = gainsFor (curve, keysOf (envelope[i].data()));
        lanes::storePair (out[i].data(), _mm_mul_ps (lanes::loadPair (audio[i].data()), gain));
    }
}

template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::Dynamics
