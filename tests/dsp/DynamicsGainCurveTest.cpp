#include "dsp/DynamicsGainCurve.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using vlx::Dynamics::GainCurve;

namespace
{
struct CurveCase
{
    std::string name;
    float threshold, lower, upper, knee, makeup;
};

// The textbook construction in double precision: the arc's centre from the two normals.
double referenceLevel (const CurveCase& c, double x)
{
    const double t = c.threshold, lo = c.lower, hi = c.upper, g = c.knee, m = c.makeup;
    const double i = g / std::sqrt (1.0 + lo * lo), k = g / std::sqrt (1.0 + hi * hi);
    const double x1 = t - i, x2 = t + k;
    if (x <= x1)
        return t + m + (x - t) * lo;
    if (x >= x2)
        return t + m + (x - t) * hi;
    const double cx = (((k * hi + i * lo) * hi + x2) * lo - x1 * hi) / (lo - hi);
    const double d = cx - x1;
    const double cy = t + m - (i * lo + d / lo);
    const double r2 = (d / lo) * (d / lo) + d * d;
    return cy + std::sqrt (r2 - (x - cx) * (x - cx));
}

GainCurve make (const CurveCase& c)
{
    return GainCurve::make (c.threshold, c.lower, c.upper, c.knee, c.makeup);
}

const std::vector<CurveCase> downwardCurves {
    { "compressor", -30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f },
    { "compressor idle", 0.0f, 1.0f, 1.0f / 7.0f, 12.0f, 0.0f },
    { "ducker with gate", -50.0f, 2.0f, 0.25f, 12.0f, 0.0f },
    { "ducker half", -45.0f, 1.5f, 0.625f, 12.0f, 0.0f },
    { "hard knee", -20.0f, 1.0f, 0.25f, 0.0f, 0.0f },
};
} // namespace

TEST (DynamicsGainCurve, MatchesTheGeometricConstructionAtAndAroundTheKnee)
{
    for (const auto& c : downwardCurves)
    {
        const auto curve = make (c);
        for (float x = c.threshold - 30.0f; x <= c.threshold + 30.0f; x += 0.05f)
            EXPECT_NEAR (curve.outputLevel (x), referenceLevel (c, x), 2.0e-3) << c.name << " at " << x << " dB";
    }
}

TEST (DynamicsGainCurve, KneeEndsOfTheCompressor)
{
    const auto curve = GainCurve::make (-30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f);
    EXPECT_NEAR (curve.getKneeStart(), -30.0f - 8.485f, 1.0e-3f);
    EXPECT_NEAR (curve.getKneeEnd(), -30.0f + 11.879f, 1.0e-3f);
    // At the corner the arc lies below both slopes.
    EXPECT_LT (curve.outputLevel (-30.0f), -30.0f + 9.0f);
}

TEST (DynamicsGainCurve, HardKneeGains)
{
    const auto curve = GainCurve::make (-20.0f, 1.0f, 0.25f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (curve.outputLevel (0.0f), -15.0f);
    EXPECT_FLOAT_EQ (curve.outputLevel (-30.0f), -30.0f);
    EXPECT_FLOAT_EQ (curve.outputLevel (-20.0f), -20.0f);
}

TEST (DynamicsGainCurve, EqualSlopesIgnoreTheKnee)
{
    for (const float slope : { 1.0f, 0.5f, 2.0f })
    {
        const auto curve = GainCurve::make (-20.0f, slope, slope, 12.0f, 6.0f);
        EXPECT_FLOAT_EQ (curve.getKneeStart(), -20.0f);
        EXPECT_FLOAT_EQ (curve.getKneeEnd(), -20.0f);
        for (const float x : { -200.0f, -25.0f, -20.0f, -15.0f, 0.0f })
            EXPECT_NEAR (curve.outputLevel (x), -20.0f + 6.0f + (x + 20.0f) * slope, 1.0e-4f) << slope << " at " << x;
    }
}

// Value and slope continuous everywhere, and no step at the knee ends, for the curves in
// use and for the shapes the mappers never produce (upward bends, zero and negative slopes,
// slopes a rounding error apart).
TEST (DynamicsGainCurve, ContinuousWithContinuousSlopeForEveryShape)
{
    auto cases = downwardCurves;
    cases.push_back ({ "upward bend", -30.0f, 0.5f, 2.0f, 12.0f, 0.0f });
    cases.push_back ({ "zero lower slope", -30.0f, 0.0f, -0.5f, 12.0f, 0.0f });
    cases.push_back ({ "zero lower slope, upward", -30.0f, 0.0f, 1.0f, 12.0f, 0.0f });
    cases.push_back ({ "zero upper slope", -30.0f, 1.0f, 0.0f, 12.0f, 3.0f });
    cases.push_back ({ "nearly equal slopes", -30.0f, 1.0f, 0.9999999f, 12.0f, 0.0f });
    cases.push_back ({ "slopes 1e-6 apart", -30.0f, 1.0f, 1.0f - 1.0e-6f, 12.0f, 0.0f });

    constexpr float h = 0.01f;
    for (const auto& c : cases)
    {
        const auto curve = make (c);
        const float maxSlope = std::max (std::abs (c.lower), std::abs (c.upper));
        float previous = curve.outputLevel (c.threshold - 40.0f);
        for (float x = c.threshold - 40.0f + h; x <= c.threshold + 40.0f; x += h)
        {
            const float y = curve.outputLevel (x);
            ASSERT_TRUE (std::isfinite (y)) << c.name << " at " << x;
            ASSERT_LE (std::abs (y - previous), maxSlope * h * 1.01f + 1.0e-4f) << c.name << " at " << x;
            previous = y;
        }

        // One-sided slopes at both knee ends agree wherever there is a knee.
        if (c.knee > 0.0f)
            for (const float end : { curve.getKneeStart(), curve.getKneeEnd() })
            {
                constexpr float e = 0.02f;
                const float left = (curve.outputLevel (end) - curve.outputLevel (end - e)) / e;
                const float right = (curve.outputLevel (end + e) - curve.outputLevel (end)) / e;
                EXPECT_NEAR (left, right, 0.02f) << c.name << " at knee end " << end;
            }
    }
}

TEST (DynamicsGainCurve, NearlyEqualSlopesStayOnTheLine)
{
    // A huge radius must not cost precision: the curve is within a hair of the straight line.
    const auto curve = GainCurve::make (-30.0f, 1.0f, 1.0f - 1.0e-6f, 12.0f, 0.0f);
    for (float x = -45.0f; x <= -15.0f; x += 0.25f)
        EXPECT_NEAR (curve.outputLevel (x), x, 1.0e-3f) << "at " << x;
}

TEST (DynamicsGainCurve, OutOfRangeRecordValuesStayFinite)
{
    const float nan = std::nanf ("");
    const auto curve = GainCurve::make (nan, 1.0e30f, -1.0e30f, 1.0e9f, nan);
    for (const float x : { -200.0f, -30.0f, 0.0f, 30.0f })
        EXPECT_TRUE (std::isfinite (curve.outputLevel (x))) << x;
}

TEST (DynamicsGainCurve, LaneLevelsMatchTheScalarCurveBitForBit)
{
    // Two inputs per call on the slopes, in the knee and on its ends, for every shape
    // (upward and nearly equal slopes too), so each lane's branch choice is checked.
    std::vector<CurveCase> cases = downwardCurves;
    cases.push_back ({ "expander", -40.0f, 3.0f, 1.0f, 20.0f, 0.0f });
    cases.push_back ({ "nearly equal", -30.0f, 1.0f, 1.0f - 1.0e-6f, 12.0f, 0.0f });
    cases.push_back ({ "upward", -20.0f, 0.5f, 2.0f, 30.0f, 3.0f });
    for (const auto& c : cases)
    {
        const auto curve = make (c);
        std::vector<float> xs { curve.getKneeStart(), curve.getKneeEnd(), -200.0f, 400.0f };
        for (float x = -120.0f; x <= 20.0f; x += 0.37f)
            xs.push_back (x);
        int mismatches = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        {
            float lanes[4];
            _mm_storeu_ps (lanes, curve.outputLevels (_mm_setr_ps (xs[i], xs[i + 1], 0.0f, 0.0f)));
            const float expected[2] { curve.outputLevel (xs[i]), curve.outputLevel (xs[i + 1]) };
            mismatches += std::memcmp (lanes, expected, sizeof (expected)) == 0 ? 0 : 1;
        }
        EXPECT_EQ (mismatches, 0) << c.name;
    }
}
