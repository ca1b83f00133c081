#include "dsp/PolynomialClipper.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
vlx::PolynomialClipper builtClipper()
{
    vlx::PolynomialClipper c;
    c.build();
    return c;
}

double curveAt (const vlx::PolynomialClipper::Row& row, double v)
{
    double acc = 0.0;
    for (int j = vlx::PolynomialClipper::numCoefficients - 1; j >= 0; --j)
        acc = acc * v * v + row[(std::size_t) j];
    return v * acc;
}
} // namespace

TEST (PolynomialClipper, SlopesOfTheFamily)
{
    // Small-signal gains of the 26 rows; from the sixth digit on, rounding of the build
    // may move the later rows.
    const float expected[26] = { 1.0f, 1.0384616f, 1.0416667f, 1.0454545f, 1.05f, 1.0555556f, 1.0625f,
                                 1.0714285f, 1.0833334f, 1.1f, 1.125f, 1.1666666f, 1.25f, 1.5000001f,
                                 1.8750001f, 2.1875f, 2.4609375f, 2.7070303f, 2.9326165f, 3.142091f,
                                 3.3384731f, 3.5239458f, 3.7001653f, 3.8683052f, 4.0294962f, 4.1844802f };
    const auto c = builtClipper();
    for (int r = 0; r < 26; ++r)
        EXPECT_NEAR (c.slope (r), expected[r], 1.0e-5f * expected[r]) << "row " << r;
}

TEST (PolynomialClipper, EveryRowMeetsTheClipLevelSmoothly)
{
    const auto c = builtClipper();
    for (int r = 0; r < vlx::PolynomialClipper::numRows; ++r)
    {
        const auto& row = c.curve (r);
        // Float coefficients of the steep rows alternate in sign with magnitudes in the
        // hundreds, so the curve meets 1 only to about 1e-4 (-80 dB).
        EXPECT_NEAR (curveAt (row, 1.0), 1.0, 2.0e-4) << "row " << r;
        if (r > 0)
        {
            const double h = 1.0e-4;
            const double slopeAtOne = (curveAt (row, 1.0) - curveAt (row, 1.0 - h)) / h;
            EXPECT_NEAR (slopeAtOne, 0.0, 2.0e-2) << "row " << r;
        }
        // Monotonic inside +-1: a soft clipper never folds back.
        double previous = 0.0;
        for (double v = 0.01; v <= 1.0; v += 0.01)
        {
            const double y = curveAt (row, v);
            EXPECT_GE (y, previous - 2.0e-4) << "row " << r << " v " << v;
            previous = y;
        }
    }
}

TEST (PolynomialClipper, SlopeTwoGoldenValues)
{
    auto c = builtClipper();
    c.setSlope (2.0f);
    const float coefficients[4] = { 2.0f, -1.625f, 0.75f, -0.125f };
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR (c.activeCurve()[(std::size_t) j], coefficients[j], 1.0e-6f) << "c" << j;
    for (int j = 4; j < vlx::PolynomialClipper::numCoefficients; ++j)
        EXPECT_EQ (c.activeCurve()[(std::size_t) j], 0.0f) << "c" << j;

    struct Case { float in, out; };
    const Case cases[] = { { 1.0f, 1.0f }, { 0.5f, 0.8193359375f }, { -3.0f, -1.0f }, { 3.0f, 1.0f },
                           { -0.5f, -0.8193359375f }, { 0.0f, 0.0f } };
    for (const auto& k : cases)
        EXPECT_NEAR (c.process (k.in), k.out, 1.0e-6f) << "process (" << k.in << ")";
}

TEST (PolynomialClipper, SetSlopeGivesThatSmallSignalGainAcrossTheFamily)
{
    auto c = builtClipper();
    EXPECT_EQ (c.polynomial (0.0f), 0.0f) << "active curve is empty before the first selection";
    for (float s = 1.0f; s <= c.maxSlope(); s += 0.01f)
    {
        c.setSlope (s);
        EXPECT_NEAR (c.polynomial (0.0f), s, 1.0e-5f * s) << "slope " << s;
        EXPECT_NEAR (c.process (1.0f), 1.0f, 2.0e-4f) << "slope " << s;
        EXPECT_LE (std::abs (c.process (0.999f)), 1.0f + 2.0e-4f) << "slope " << s;
    }
    // Out-of-range requests are held to the family's ends instead of extrapolating.
    c.setSlope (0.25f);
    EXPECT_EQ (c.polynomial (0.0f), 1.0f);
    c.setSlope (100.0f);
    EXPECT_NEAR (c.polynomial (0.0f), c.maxSlope(), 1.0e-6f);
}
