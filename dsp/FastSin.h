#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace vlx
{
namespace detail
{
    // Taylor series after reduction to [-pi, pi]; precise to double rounding, so
    // the tables can be built by the compiler.
    constexpr double constexprSin (double x) noexcept
    {
        constexpr double pi = 3.14159265358979323846;
        while (x > pi)
            x -= 2.0 * pi;
        while (x < -pi)
            x += 2.0 * pi;

        double term = x, sum = x;
        for (int n = 1; n < 30; ++n)
        {
            term *= -x * x / static_cast<double> ((2 * n) * (2 * n + 1));
            sum += term;
        }
        return sum;
    }

    constexpr double constexprCos (double x) noexcept
    {
        return constexprSin (x + 3.14159265358979323846 * 0.5);
    }

    struct SinCos
    {
        float sin, cos;
    };

    using SinCosTable = std::array<SinCos, 256>;

    constexpr SinCosTable makeSinCosTable (double stepRadians) noexcept
    {
        SinCosTable table {};
        for (int k = 0; k < 256; ++k)
        {
            const double angle = stepRadians * k;
            table[static_cast<std::size_t> (k)] = { static_cast<float> (constexprSin (angle)),
                                                    static_cast<float> (constexprCos (angle)) };
        }
        return table;
    }
} // namespace detail

// (sin, cos) of 2 pi k / 256 and of 2 pi k / 65536, shared by every module.
inline constexpr detail::SinCosTable coarseSinCosTable = detail::makeSinCosTable (2.0 * 3.14159265358979323846 / 256.0);
inline constexpr detail::SinCosTable fineSinCosTable = detail::makeSinCosTable (2.0 * 3.14159265358979323846 / 65536.0);

// Table sine with a resolution of 2 pi / 65536 (about 1e-4 absolute error).
// sin(a + b) = sin a cos b + cos a sin b, with a from the coarse and b from the fine table.
inline float fastSin (float x) noexcept
{
    // Round to nearest (halves away from zero) inline; the index wraps modulo 2 pi. Out of
    // range or NaN arguments read sin 0 instead of converting undefined values.
    float scaled = x * 10430.378f;
    if (! (std::abs (scaled) < 2.0e9f))
        scaled = 0.0f;
    const auto i = static_cast<std::int32_t> (scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
    const auto& coarse = coarseSinCosTable[static_cast<std::size_t> ((i >> 8) & 255)];
    const auto& fine = fineSinCosTable[static_cast<std::size_t> (i & 255)];
    return coarse.sin * fine.cos + coarse.cos * fine.sin;
}

inline float fastCos (float x) noexcept
{
    return fastSin (1.5707963f - x);
}
} // namespace vlx
