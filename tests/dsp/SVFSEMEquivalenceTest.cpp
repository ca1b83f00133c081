// The saturating filter with bounded-error powers against its slow reference form in
// tests/dsp/reference (std::pow per sample), over a table of cut-offs, resonances and levels, with a
// cut-off sweep. Bounds: the residual stays below -100 dB of the reference's energy over
// each render, and no sample differs by more than 1e-4 of the render's peak. Driven hard at a
// high resonance near a quarter of the rate, the filter itself amplifies a 1e-6 nudge of one
// input sample to a -109 dB residual, so there any rounding change grows: that case is held
// to its level (within 0.01 dB) and a -60 dB residual.
#include "reference/SVFSEMReference.h"

#include "dsp/SVFSEMModuleDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using Channels = Eigen::Array<float, 2, 1>;

std::vector<Channels> noise (int frames, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    std::vector<Channels> x ((std::size_t) frames);
    for (auto& frame : x)
        frame = Channels (d (rng), d (rng));
    return x;
}
} // namespace

TEST (BoundedMath, SaturatingFilterMatchesItsReference)
{
    struct Case
    {
        float frequency, q, amplitude;
        bool sweep, sensitive = false;
    };
    const Case cases[] = {
        { 1000.0f, 0.707f, 0.5f, false }, { 100.0f, 5.0f, 2.0f, false }, { 8000.0f, 40.0f, 0.05f, false },
        { 12000.0f, 66.6f, 1.0f, false, true }, { 300.0f, 66.6f, 4.0f, false }, { 2000.0f, 10.0f, 1.0f, true },
    };
    for (const auto& c : cases)
    {
        vlx::SVFSEMModuleDSP<2> fast;
        reference::svfsem::SVFSEMModuleDSP<2> slow;
        const auto input = noise (48000, c.amplitude, 5);
        double residual = 0.0, energy = 0.0, fastEnergy = 0.0, peak = 0.0, worst = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            if (c.sweep || i == 0)
            {
                const float f = c.sweep ? 50.0f * std::exp2 (8.5f * (float) i / (float) input.size()) : c.frequency;
                fast.setCoefficients (f, c.q);
                slow.setCoefficients (f, c.q);
            }
            const auto a = fast.process (input[i]);
            const auto b = slow.process (input[i]);
            for (const auto& [x, y] : { std::pair { a.low, b.low }, { a.band, b.band }, { a.high, b.high } })
                for (int ch = 0; ch < 2; ++ch)
                {
                    const double d = (double) x (ch) - (double) y (ch);
                    residual += d * d;
                    energy += (double) y (ch) * (double) y (ch);
                    fastEnergy += (double) x (ch) * (double) x (ch);
                    peak = std::max (peak, std::abs ((double) y (ch)));
                    worst = std::max (worst, std::abs (d));
                }
        }
        const double residualDb = 10.0 * std::log10 (std::max (residual, 1.0e-300) / energy);
        const double levelDb = 10.0 * std::log10 (fastEnergy / energy);
        if (c.sensitive)
        {
            EXPECT_LT (residualDb, -60.0) << "f " << c.frequency << " q " << c.q << " level " << c.amplitude;
            EXPECT_LT (std::abs (levelDb), 0.01) << "f " << c.frequency << " q " << c.q << " level " << c.amplitude;
        }
        else
        {
            EXPECT_LT (residualDb, -100.0) << "f " << c.frequency << " q " << c.q << " level " << c.amplitude;
            EXPECT_LT (worst, 1.0e-4 * peak) << "f " << c.frequency << " q " << c.q << " level " << c.amplitude;
        }
    }
}
