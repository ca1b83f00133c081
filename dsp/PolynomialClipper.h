#pragma once

#include "dsp/StereoLanes.h"

#include <array>
#include <cstddef>

namespace vlx
{
// Family of 26 odd polynomial soft clippers, ordered by their gain at zero (1 .. ~4.18).
// setSlope interpolates between neighbouring rows; process clips to +-1 outside the curve.
class PolynomialClipper
{
public:
    static constexpr int numRows = 26;
    static constexpr int numCoefficients = 14;

    using Row = std::array<float, numCoefficients>;

    // Fills the table and clears the active curve. Runs once, off the audio thread.
    void build() noexcept;

    // Makes the active curve the one of small-signal gain s (clamped into the family's range).
    void setSlope (float s) noexcept;

    // Active polynomial at v^2: the clipper's gain for an input of magnitude <= 1.
    float polynomial (float v2) const noexcept
    {
        // Horner from the highest non-zero coefficient: most curves are short.
        float acc = active[(std::size_t) activeTop];
        for (int j = activeTop - 1; j >= 0; --j)
            acc = acc * v2 + active[(std::size_t) j];
        return acc;
    }

    // polynomial per lane, the same Horner steps.
    __m128 polynomial (__m128 v2) const noexcept
    {
        __m128 acc = _mm_set1_ps (active[(std::size_t) activeTop]);
        for (int j = activeTop - 1; j >= 0; --j)
            acc = _mm_add_ps (_mm_mul_ps (acc, v2), _mm_set1_ps (active[(std::size_t) j]));
        return acc;
    }

    float process (float v) const noexcept
    {
        if (v > 1.0f)
            return 1.0f;
        if (v < -1.0f)
            return -1.0f;
        return v * polynomial (v * v);
    }

    float slope (int row) const noexcept { return slopes[(std::size_t) row]; }
    float maxSlope() const noexcept { return slopes[numRows - 1]; }
    const Row& curve (int row) const noexcept { return curves[(std::size_t) row]; }
    const Row& activeCurve() const noexcept { return active; }

private:
    std::array<Row, numRows> curves {};
    std::array<float, numRows> slopes {};
    Row active {};
    int activeTop = 0; // index of the highest non-zero active coefficient
};
} // namespace vlx
