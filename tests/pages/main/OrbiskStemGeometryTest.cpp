#include "pages/main/OrbiskStemGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using G = OrbiskStemGeometry;

// A 544 x 226 display at scale 1: margin 22, plot 500 x 200 under (or, mirrored, over) a
// 26-pixel label strip; the time axis runs to 1000 ms, so 1 ms is half a pixel.
G makeGeometry (int mirrored)
{
    G g;
    g.width = 544;
    g.height = 226;
    g.mirrored = mirrored;
    g.timeRange = 1000.0f;
    g.labelStrip = 26;
    g.margin = 22;
    g.handleSize = 12;
    g.handlePadding = 4;
    return g;
}

float lengthOf (float decibels) { const float u = decibels / 100.0f + 1.0f; return 200.0f * u * std::abs (u); }
} // namespace

// The geometry is plain numbers in, stems out: no window, no parameters.
TEST (StemGeometry, LaysOutAndHitTestsTheStemsOnEitherSide)
{
    const G::Values values { -6.0f, -12.0f, 250.0f, 200.0f, 50.0f };

    struct Case { int mirrored; int top; int base; float sign; };
    for (const auto& c : { Case { 0, 26, 226, -1.0f }, Case { 1, 0, 0, 1.0f } })
    {
        SCOPED_TRACE (c.mirrored);
        const auto g = makeGeometry (c.mirrored);
        EXPECT_EQ (g.plotTop(), c.top);
        EXPECT_EQ (g.plotBase(), c.base);

        G::StemMap stems, anchors;
        g.layoutStems (values, {}, stems, anchors);

        const auto base = static_cast<float> (c.base);
        EXPECT_NEAR (G::tipOf (stems, { G::dryStem, 0 }).y, base + c.sign * lengthOf (-6.0f), 1e-3f);
        EXPECT_FLOAT_EQ (G::tipOf (stems, { G::firstEchoStem, 0 }).x, 147.0f);
        for (int n = 1; n <= 3; ++n)
        {
            ASSERT_EQ (stems.count ({ G::repeatStem, n }), 1u) << n;
            EXPECT_NEAR (G::tipOf (stems, { G::repeatStem, n }).x, 147.0f + 100.0f * static_cast<float> (n), 1.0f);
            EXPECT_NEAR (stems.at ({ G::repeatStem, n }).value, -30.0f * static_cast<float> (n), 1e-3f);
        }

        // A press on a handle finds its stem; one between stems finds none.
        const auto firstTip = G::tipOf (stems, { G::firstEchoStem, 0 });
        EXPECT_EQ (g.findStemAt (stems, firstTip + juce::Point<float> (3.0f, 0.0f)).type, G::firstEchoStem);
        EXPECT_FALSE (g.findStemAt (stems, { 200.0f, firstTip.y }).isValid());

        // A dragged repeat keeps its index and value even beyond the axis.
        g.layoutStems (values, { G::repeatStem, 7, -5.0f }, stems, anchors);
        ASSERT_EQ (stems.count ({ G::repeatStem, 7 }), 1u);
        EXPECT_FLOAT_EQ (stems.at ({ G::repeatStem, 7 }).value, -5.0f);
        EXPECT_NEAR (stems.at ({ G::repeatStem, 7 }).tip.x, 847.0f, 0.01f);
    }
}
