#include "dsp/PolynomialClipper.h"

#include <algorithm>

namespace vlx
{
namespace
{
    double binomial (int m, int j) noexcept
    {
        double r = 1.0;
        for (int i = 1; i <= j; ++i)
            r = r * static_cast<double> (m - j + i) / static_cast<double> (i);
        return r;
    }
} // namespace

void PolynomialClipper::build() noexcept
{
    for (auto& row : curves)
        row.fill (0.0f);

    // Row 0: identity inside +-1, i.e. a hard clip.
    curves[0][0] = 1.0f;

    // Rows 1..13: (n v - v^n) / (n - 1), n = 27, 25, ..., 3.
    for (int r = 1; r <= 13; ++r)
    {
        const int n = 29 - 2 * r;
        const float denom = static_cast<float> (n - 1);
        curves[(std::size_t) r][0] = static_cast<float> (n) / denom;
        curves[(std::size_t) r][(std::size_t) ((n - 1) / 2)] = -1.0f / denom;
    }

    // Rows 14..25: normalised integral of (1 - x^2)^m, m = 2..13. The alternating sums
    // cancel heavily, so they are formed in double and only the result is rounded.
    for (int r = 14; r < numRows; ++r)
    {
        const int m = r - 12;
        double terms[numCoefficients] {};
        double sum = 0.0;
        for (int j = 0; j <= m; ++j)
        {
            const double sign = (j % 2 == 0) ? 1.0 : -1.0;
            terms[j] = sign * binomial (m, j) / static_cast<double> (2 * j + 1);
            sum += terms[j];
        }
        for (int j = 0; j <= m; ++j)
            curves[(std::size_t) r][(std::size_t) j] = static_cast<float> (terms[j] / sum);
    }

    for (int r = 0; r < numRows; ++r)
        slopes[(std::size_t) r] = curves[(std::size_t) r][0];

    active.fill (0.0f);
    activeTop = 0;
}

void PolynomialClipper::setSlope (float s) noexcept
{
    s = std::clamp (s, slopes[0], slopes[numRows - 1]);

    int b = 0;
    for (int r = numRows - 2; r > 0; --r)
    {
        if (slopes[(std::size_t) r] <= s)
        {
            b = r;
            break;
        }
    }

    const float span = slopes[(std::size_t) b + 1] - slopes[(std::size_t) b];
    const float f = span > 0.0f ? (s - slopes[(std::size_t) b]) / span : 0.0f;
    const auto& lo = curves[(std::size_t) b];
    const auto& hi = curves[(std::size_t) b + 1];
    activeTop = 0;
    for (std::size_t j = 0; j < numCoefficients; ++j)
    {
        active[j] = (1.0f - f) * lo[j] + f * hi[j];
        if (active[j] != 0.0f)
            activeTop = static_cast<int> (j);
    }
}
} // namespace vlx
