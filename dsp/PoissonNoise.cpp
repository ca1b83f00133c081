#include "dsp/PoissonNoise.h"

namespace vlx
{
namespace
{
    constexpr double range = 2147483646.0;                  // engine outputs 1 .. 2^31 - 2
    constexpr double inverseRangeSquared = 1.0 / (range * range);
    constexpr double largestBelowOne = 0.99999999999999989;  // nextafter (1, 0)
    constexpr double expMinusOne = 0.36787944117144233;
    constexpr int maxCount = 64;                             // P(count > 64) is below 1e-80
} // namespace

double PoissonNoise::nextUniform() noexcept
{
    const double u1 = static_cast<double> (nextRaw()) - 1.0;
    const double u2 = static_cast<double> (nextRaw()) - 1.0;
    const double u = (u2 * range + u1) * inverseRangeSquared;
    return u < 1.0 ? u : largestBelowOne;
}

int PoissonNoise::nextPoisson() noexcept
{
    int count = 0;
    double product = nextUniform();
    while (product > expMinusOne && count < maxCount)
    {
        product *= nextUniform();
        ++count;
    }
    return count;
}
} // namespace vlx
