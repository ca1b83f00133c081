#include "dsp/FastMath.h"

#include <cmath>
#include <gtest/gtest.h>

TEST (FastMath, Exp2TracksTheTrueValueAcrossItsRange)
{
    for (float y = -120.0f; y <= 60.0f; y += 0.37f)
    {
        const double expected = std::exp2 (static_cast<double> (y));
        EXPECT_NEAR (vlx::fastExp2 (y) / expected, 1.0, 2.0e-5) << "y = " << y;
    }
}

TEST (FastMath, SmoothingCoefficientsOfTheConventions)
{
    // The 10 ms glide at 48 kHz and the envelope law at 1 ms.
    EXPECT_NEAR (vlx::smoothingCoefficient (0.01f, 48000.0f), 0.0047855647f, 1.0e-6f);
    EXPECT_NEAR (vlx::envelopeCoefficient (0.001f, 48000.0f), std::exp (-2.2 / 48.0), 1.0e-5);
    // Below one sample the law holds at one sample instead of blowing up.
    EXPECT_NEAR (vlx::envelopeCoefficient (0.0f, 48000.0f), std::exp (-2.2), 1.0e-4);
}
