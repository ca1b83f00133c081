// The bounded-error logarithm, alone and inside the dynamics stage that takes it per
// sample, against the slow reference form in tests/dsp/reference that calls std::log10.
// Bound: 2e-5 of the reference per sample (relative, with a floor far below audibility).
#include "reference/DynamicsReference.h"

#include "dsp/Dynamics.h"
#include "dsp/FastMath.h"
#include "dsp/StereoLanes.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using Frame = Eigen::Array<float, 2, 1>;
constexpr double bound = 2.0e-5;

double relativeError (double value, double reference, double floor)
{
    return std::abs (value - reference) / std::max (std::abs (reference), floor);
}

// A signal with quiet and loud passages, silence, and a jump, the same every run.
std::vector<Frame> testSignal (int frames)
{
    juce::Random random (17);
    std::vector<Frame> x ((std::size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const float envelope = (i / 6000) % 3 == 0 ? 0.001f : ((i / 6000) % 3 == 1 ? 0.7f : 0.0f);
        x[(std::size_t) i] = Frame (envelope * std::sin (0.05f * (float) i) + envelope * 0.3f * (random.nextFloat() - 0.5f),
                                    envelope * (random.nextFloat() - 0.5f));
    }
    return x;
}
} // namespace

TEST (BoundedMath, LogarithmStaysWithinItsBound)
{
    double worst = 0.0;
    for (float x = 1.0e-30f; x < 1.0e30f; x *= 1.0137f)
        worst = std::max (worst, std::abs ((double) vlx::approxLog2 (x) - std::log2 ((double) x)) / std::max (1.0, std::abs (std::log2 ((double) x))));
    EXPECT_LT (worst, 2.0e-7) << "relative to the result, absolute below one octave";
}

TEST (BoundedMath, DynamicsMatchesItsReference)
{
    struct Case
    {
        float threshold, lower, upper, knee, makeup;
    };
    const Case cases[] = { { -30.0f, 1.0f, 0.25f, 6.0f, 9.0f }, { -50.0f, 2.0f, 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f } };
    const auto audio = testSignal (48000);
    std::vector<Frame> key (audio.size());
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = audio[i].abs() + Frame (1.0e-7f, 0.0f);
    for (const auto& c : cases)
    {
        vlx::Dynamics::Algorithm<float, 2, 1> fast;
        reference::dynamics::Algorithm<float, 2, 1> slow;
        vlx::Dynamics::DspParameters<float, 2, 1> p;
        reference::dynamics::DspParameters<float, 2, 1> r;
        p.thresholdDb = r.thresholdDb = c.threshold;
        p.lowerSlope = r.lowerSlope = c.lower;
        p.upperSlope = r.upperSlope = c.upper;
        p.kneeDb = r.kneeDb = c.knee;
        p.makeupDb = r.makeupDb = c.makeup;
        vlx::Dynamics::DspMeters m;
        reference::dynamics::DspMeters n;
        double worst = 0.0;
        std::vector<Frame> a (128), b (128);
        for (std::size_t pos = 0; pos < audio.size(); pos += 128)
        {
            const Frame* inputs[] = { audio.data() + pos, key.data() + pos };
            Frame* fastOut[] = { a.data() };
            Frame* slowOut[] = { b.data() };
            fast.process (p, m, 128, inputs, fastOut, nullptr, pos == 0);
            slow.process (r, n, 128, inputs, slowOut, nullptr, pos == 0);
            for (int i = 0; i < 128; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    worst = std::max (worst, relativeError (a[(std::size_t) i] (ch), b[(std::size_t) i] (ch), 1.0e-6));
        }
        EXPECT_LT (worst, bound) << "threshold " << c.threshold;
    }
}

// The resting shortcuts of the dynamics stage: a curve that is the identity below its knee
// (the compressor with no amount) must pass keys below the knee bit for bit, as the reference
// does, and match it within the bound above; a unit-slope curve
// with a threshold (the ducker with no amount) within the bound; blocks switch between the
// settings, so glides leave and re-enter the resting paths.
TEST (BoundedMath, DynamicsRestingPathsMatchTheReference)
{
    struct Case
    {
        float threshold, lower, upper, knee, makeup;
    };
    const Case schedule[] = { { 0.0f, 1.0f, 1.0f / 7.0f, 12.0f, 0.0f }, { -40.0f, 1.0f, 1.0f, 12.0f, 0.0f },
                              { -15.0f, 1.0f, 1.0f / 7.0f, 12.0f, 4.5f }, { 0.0f, 1.0f, 1.0f / 7.0f, 12.0f, 0.0f },
                              { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f }, { -50.0f, 1.5f, 1.0f, 12.0f, 0.0f } };
    const auto audio = testSignal (6 * 24000);
    std::vector<Frame> key (audio.size());
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = audio[i].abs() + Frame (1.0e-7f, 0.0f);

    vlx::Dynamics::Algorithm<float, 2, 1> fast;
    reference::dynamics::Algorithm<float, 2, 1> slow;
    vlx::Dynamics::DspMeters m;
    reference::dynamics::DspMeters n;
    std::vector<Frame> a (128), b (128);
    double worst[6] {};
    int inexactBelowKnee = 0;
    for (std::size_t pos = 0; pos < audio.size(); pos += 128)
    {
        const auto index = pos / 24000;
        const auto& c = schedule[index];
        vlx::Dynamics::DspParameters<float, 2, 1> p { c.threshold, c.lower, c.upper, c.knee, c.makeup };
        reference::dynamics::DspParameters<float, 2, 1> r { c.threshold, c.lower, c.upper, c.knee, c.makeup };
        const Frame* inputs[] = { audio.data() + pos, key.data() + pos };
        Frame* fastOut[] = { a.data() };
        Frame* slowOut[] = { b.data() };
        fast.process (p, m, 128, inputs, fastOut, nullptr, pos == 0);
        slow.process (r, n, 128, inputs, slowOut, nullptr, pos == 0);
        for (int i = 0; i < 128; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto k = pos + (std::size_t) i;
                worst[index] = std::max (worst[index], relativeError (a[(std::size_t) i] (ch), b[(std::size_t) i] (ch), 1.0e-6));
                if (index == 0 && key[k] (ch) < 0.3f && (a[(std::size_t) i] (ch) != audio[k] (ch) || b[(std::size_t) i] (ch) != audio[k] (ch)))
                    ++inexactBelowKnee;
            }
    }
    EXPECT_EQ (inexactBelowKnee, 0) << "keys below the knee (-8.5 dB) pass the input unchanged";
    EXPECT_LT (worst[0], bound) << "identity below the knee, from a snap";
    EXPECT_LT (worst[1], 1.0e-5) << "unit slopes with a threshold";
    EXPECT_LT (worst[2], bound) << "compressing";
    EXPECT_LT (worst[3], bound) << "back to the identity below the knee, through the glide";
    EXPECT_LT (worst[4], bound) << "identity everywhere";
    EXPECT_LT (worst[5], bound) << "an expander";
}

// The lane power against the double-precision power, over every float magnitude (denormals
// included) and the exponents an envelope can use: within 2e-5 relative where the result is
// a normal float, within 2^-126 below that, infinity above, and 0, infinity, NaN and
// negative bases as powf gives them.
TEST (BoundedMath, LanePowerStaysWithinItsBoundOverTheWholeRange)
{
    double worst = 0.0;
    int outside = 0;
    for (const float e : { 0.01f, 0.149253f, 0.5f, 1.5f, 2.0f, 6.7f, 10.05f, 100.0f })
        for (float x = 1.0e-45f; x < 3.0e38f; x = std::max (x * 1.0173f, std::nextafter (x, 1.0f)))
        {
            const __m128 r = vlx::lanes::power (vlx::lanes::pair (x, x * 0.75f), e);
            for (const auto& [value, base] : { std::pair { vlx::lanes::lane0 (r), x }, std::pair { vlx::lanes::lane1 (r), x * 0.75f } })
            {
                const double exact = std::pow ((double) base, (double) e);
                if (exact >= 3.4028234663852886e38 * (1.0 - 2.0e-5))
                    outside += std::isinf (value) || std::abs ((double) value - exact) <= 2.0e-5 * exact ? 0 : 1;
                else if (exact < 1.1754943508222875e-38)
                    outside += std::abs ((double) value - exact) <= 1.1754943508222875e-38 ? 0 : 1;
                else
                    worst = std::max (worst, std::abs ((double) value - exact) / exact);
            }
        }
    EXPECT_LT (worst, 2.0e-5);
    EXPECT_EQ (outside, 0);

    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float base, e; } specials[] = { { 0.0f, 6.7f }, { -0.0f, 3.0f }, { inf, 0.5f }, { nan, 2.0f }, { -2.0f, 2.0f }, { -2.0f, 0.5f } };
    for (const auto& s : specials)
    {
        const float value = vlx::lanes::lane0 (vlx::lanes::power (vlx::lanes::pair (s.base, 1.0f), s.e));
        const float expected = std::pow (s.base, s.e);
        EXPECT_TRUE (value == expected || (std::isnan (value) && std::isnan (expected))) << s.base << "^" << s.e;
    }
}

TEST (BoundedMath, FourLanePowerGivesEachLaneThePairPowerBitForBit)
{
    // Two frames per register: every lane as the pair form gives it, also when one lane of
    // the four is zero, subnormal, negative, infinite or NaN and the register goes pair by pair.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float odd[] = { 0.0f, 1.0e-40f, -0.5f, inf, nan };
    int mismatches = 0;
    for (const float e : { 0.149253f, 6.7f, 100.0f })
        for (float x = 1.0e-30f; x < 1.0e30f; x *= 1.37f)
            for (int slot = -1; slot < 4; ++slot)
            {
                float in[4] = { x, x * 0.3f, x * 1.7f, x * 0.9f };
                if (slot >= 0)
                    in[slot] = odd[(std::size_t) (slot + (int) (x > 1.0f)) % 5];
                float quad[4], pairs[4];
                _mm_storeu_ps (quad, vlx::lanes::powerQuad (_mm_loadu_ps (in), e));
                vlx::lanes::storePair (pairs, vlx::lanes::power (vlx::lanes::loadPair (in), e));
                vlx::lanes::storePair (pairs + 2, vlx::lanes::power (vlx::lanes::loadPair (in + 2), e));
                for (int k = 0; k < 4; ++k)
                    mismatches += std::memcmp (&quad[k], &pairs[k], sizeof (float)) == 0 || (std::isnan (quad[k]) && std::isnan (pairs[k])) ? 0 : 1;
            }
    EXPECT_EQ (mismatches, 0);
}
