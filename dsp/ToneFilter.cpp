#include "dsp/ToneFilter.h"

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace vlx
{
namespace
{
    constexpr float pi = 3.14159265358979f;
    constexpr float maxFrequencyHz = 20000.0f;
    constexpr float maxGainDb = 120.0f;   // keeps A = 10^(G/40) well inside fastExp2's range
    constexpr float minQ = 1.0e-3f;
    constexpr float log2Of10Over40 = 0.0830482024f;  // log2(10) / 40
} // namespace

const ToneFilter::Weights& ToneFilter::weightsFor (Response r) noexcept
{
    //                         g: 1  sqrtA 1/sqrtA  k: 1  1/A   hp: 1  A^2  bp: 1  A/Q  lp: 1  A^2
    static const Weights table[] = {
        /* high-pass  */ { { 1, 0, 0 }, { 1, 0 }, { 1, 0 }, { 0, 0 }, { 0, 0 } },
        /* low shelf  */ { { 0, 0, 1 }, { 1, 0 }, { 1, 0 }, { 0, 1 }, { 0, 1 } },
        /* bell       */ { { 1, 0, 0 }, { 0, 1 }, { 1, 0 }, { 0, 1 }, { 1, 0 } },
        /* high shelf */ { { 0, 1, 0 }, { 1, 0 }, { 0, 1 }, { 0, 1 }, { 1, 0 } },
        /* low-pass   */ { { 1, 0, 0 }, { 1, 0 }, { 0, 0 }, { 0, 0 }, { 1, 0 } },
    };
    return table[static_cast<int> (r)];
}

void ToneFilter::setResponse (Response r) noexcept
{
    response = r;
    weights = weightsFor (r);
    invalidateCache();
}

void ToneFilter::setSampleRate (double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    inverseSampleRate = static_cast<float> (1.0 / rate);
    // Below Nyquist at every rate, so tan never wraps past pi/2 (22.05 and 32 kHz included).
    nyquistLimitHz = std::min (maxFrequencyHz, static_cast<float> (0.49 * rate));
    invalidateCache();
    reset();
}

ToneFilter::Coefficients ToneFilter::computeCoefficients (float gainDb, float frequencyHz, float q) const noexcept
{
    const float f = std::clamp (frequencyHz, 0.0f, nyquistLimitHz);
    const float gDb = std::clamp (gainDb, -maxGainDb, maxGainDb);
    const float invQ = 1.0f / std::max (q, minQ);

    const float a = fastExp2 (gDb * log2Of10Over40);
    const float sqrtA = std::sqrt (a);
    const float a2 = a * a;
    const float t = std::tan (pi * f * inverseSampleRate);

    Coefficients c;
    c.g = t * (weights.gTerms[0] + weights.gTerms[1] * sqrtA + weights.gTerms[2] / sqrtA);
    c.k = invQ * (weights.kTerms[0] + weights.kTerms[1] / a);
    c.hpWeight = weights.hpTerms[0] + weights.hpTerms[1] * a2;
    c.bpWeight = weights.bpTerms[0] + weights.bpTerms[1] * a * invQ;
    c.lpWeight = weights.lpTerms[0] + weights.lpTerms[1] * a2;
    return c;
}
} // namespace vlx
