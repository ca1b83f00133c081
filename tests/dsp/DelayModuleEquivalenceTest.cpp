// The delay line module against its slow reference form (tests/dsp/reference): every read
// mode, with and without modulation, time jumps, slews and resets, must give the same
// samples bit for bit.
#include "reference/DelayModuleReference.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

TEST (DelayModuleEquivalence, EveryReadModeMatchesTheReferenceExactly)
{
    struct Case
    {
        const char* name;
        float type, slew, modulationMs, chorusHz, grainMs;
        bool jumps;
    };
    const Case cases[] = {
        { "standard steady", 5, 0, 10, 0, 100, false },
        { "standard modulated, jumping", 5, 0, 10, 0.7f, 100, true },
        { "standard short crossfade", 5, 0, 4, 3.0f, 3, true },
        { "pitch warp gliding", 4, 0.5f, 100, 0.4f, 100, true },
        { "pitch warp steady", 4, 0.5f, 100, 0, 100, false },
        { "granular", 0, 0, 100, 0, 50, true },
    };
    constexpr double sr = 48000.0;
    for (const auto& c : cases)
    {
        vlx::DelayModuleDSP<1> optimised (sr);
        reference::DelayModuleDSP<1> slow (sr);
        const auto configure = [&] (auto& m, float ms) {
            m.setDelayType (c.type);
            m.setGrainSize (c.grainMs);
            m.setModAmount (c.modulationMs);
            m.setSlewRate (c.slew);
            m.setDelayAmount (ms);
        };
        configure (optimised, 250.0f);
        configure (slow, 250.0f);
        optimised.snapDelay();
        slow.snapDelay();

        juce::Random random (11);
        double maxDifference = 0.0;
        for (int i = 0; i < 4 * 48000; ++i)
        {
            if (c.jumps && i % 30000 == 0 && i > 0)
            {
                const float ms = 40.0f + 400.0f * random.nextFloat();
                configure (optimised, ms);
                configure (slow, ms);
            }
            if (i == 100000)
            {
                optimised.resetLine();
                slow.resetLine();
            }
            const float x = 0.5f * (2.0f * random.nextFloat() - 1.0f);
            const float chorus = c.chorusHz > 0.0f ? std::sin (6.2831853f * c.chorusHz * (float) i / (float) sr) : 0.0f;
            const float a = optimised.processSample (x, chorus);
            const float b = slow.processSample (x, chorus);
            maxDifference = std::max (maxDifference, (double) std::abs (a - b));
        }
        EXPECT_EQ (maxDifference, 0.0) << c.name;
    }
}
