#include "dsp/Dynamics.h"

#include "GraphHarness.h"
#include "SignalProbe.h"
#include "support/NoAllocationScope.h"

#include <Eigen/Core>
#include <cmath>
#include <cstring>
#include <utility>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Algorithm = vlx::Dynamics::Algorithm<float, 2, 1>;
using Parameters = vlx::Dynamics::DspParameters<float, 2, 1>;
using Frame = Eigen::Array<float, 2, 1>;

Parameters curve (float threshold, float lower, float upper, float knee, float makeup)
{
    Parameters p;
    p.thresholdDb = threshold;
    p.lowerSlope = lower;
    p.upperSlope = upper;
    p.kneeDb = knee;
    p.makeupDb = makeup;
    return p;
}

float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

// Gain in dB applied to a unit input, frame by frame, while `envelope (frame)` keys the node.
// `update (frame, record)` runs at the start of every 128-frame block.
std::vector<float> gainsDb (Algorithm& dynamics, Parameters& p, int numFrames, const std::function<Frame (int)>& envelope,
                            bool snapFirst = true, const std::function<void (int, Parameters&)>& update = {},
                            int channel = 0)
{
    vlx::Dynamics::DspMeters meters;
    std::vector<Frame> audio (128, Frame::Ones()), key (128), out (128);
    std::vector<float> result;
    for (int pos = 0; pos < numFrames; pos += 128)
    {
        const int n = std::min (128, numFrames - pos);
        if (update)
            update (pos, p);
        for (int i = 0; i < n; ++i)
            key[(size_t) i] = envelope (pos + i);
        const Frame* inputs[] = { audio.data(), key.data() };
        Frame* outputs[] = { out.data() };
        dynamics.process (p, meters, n, inputs, outputs, nullptr, snapFirst && pos == 0);
        for (int i = 0; i < n; ++i)
            result.push_back (20.0f * std::log10 (out[(size_t) i] (channel)));
    }
    return result;
}

std::function<Frame (int)> constantLevel (float db)
{
    return [g = dbToGain (db)] (int) { return Frame (g, g); };
}
} // namespace

TEST (Dynamics, StaticGainsOfTheWorkedCurves)
{
    struct Row
    {
        const char* name;
        Parameters record;
        float envelopeDb, gainDb;
    };
    const std::vector<Row> rows {
        { "hard knee, 0 dBFS", curve (-20.0f, 1.0f, 0.25f, 0.0f, 0.0f), 0.0f, -15.0f },
        { "hard knee, -30 dBFS", curve (-20.0f, 1.0f, 0.25f, 0.0f, 0.0f), -30.0f, 0.0f },
        { "equal slopes, knee ignored", curve (-20.0f, 1.0f, 1.0f, 12.0f, 6.0f), -20.0f, 6.0f },
        { "equal slopes, loud", curve (-20.0f, 1.0f, 1.0f, 12.0f, 6.0f), 6.0f, 6.0f },
        { "compressor above the knee", curve (-30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f), 0.0f, -30.0f + 9.0f + 30.0f / 7.0f },
        { "compressor below the knee", curve (-30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f), -40.0f, 9.0f },
        { "ducker expands below", curve (-50.0f, 2.0f, 0.25f, 12.0f, 0.0f), -80.0f, -30.0f },
    };

    for (const float sampleRate : { 44100.0f, 96000.0f })
        for (const auto& row : rows)
        {
            Algorithm dynamics;
            dynamics.tune (sampleRate);
            auto p = row.record;
            const auto gains = gainsDb (dynamics, p, 256, constantLevel (row.envelopeDb));
            EXPECT_NEAR (gains.front(), row.gainDb, 0.01f) << row.name << " at " << sampleRate;
            EXPECT_NEAR (gains.back(), row.gainDb, 0.01f) << row.name << " at " << sampleRate;
        }
}

TEST (Dynamics, SilentKeyUsesTheLowerSlopeAtMinus200Db)
{
    Algorithm dynamics;
    auto unity = curve (-30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f);
    EXPECT_NEAR (gainsDb (dynamics, unity, 128, constantLevel (-1000.0f)).back(), 9.0f, 0.01f);

    // -50 + (-200 + 50) * 2 + 200 = -150 dB: a deep cut, still a finite gain.
    Algorithm expander;
    auto gate = curve (-50.0f, 2.0f, 0.25f, 12.0f, 0.0f);
    EXPECT_NEAR (gainsDb (expander, gate, 128, [] (int) { return Frame::Zero().eval(); }).back(), -150.0f, 0.05f);
}

TEST (Dynamics, ChannelsShareTheCurveButNotTheGain)
{
    Algorithm dynamics;
    auto p = curve (-20.0f, 1.0f, 0.25f, 0.0f, 0.0f);
    const auto key = [] (int) { return Frame (1.0f, dbToGain (-30.0f)); };
    EXPECT_NEAR (gainsDb (dynamics, p, 128, key, true, {}, 0).back(), -15.0f, 0.01f);
    EXPECT_NEAR (gainsDb (dynamics, p, 128, key, false, {}, 1).back(), 0.0f, 0.01f);
}

// Threshold, knee and make-up move at 100 dB per second at every rate.
TEST (Dynamics, ThresholdKneeAndMakeupSlewAt100DbPerSecond)
{
    struct Row
    {
        const char* name;
        Parameters from, to;
        float envelopeDb;
        float seconds;      // time the change takes
        float gainFrom, gainTo;
    };
    const std::vector<Row> rows {
        // 0 dBFS key above the threshold: gain 0.75 x threshold, -20 dB of threshold in 0.2 s.
        { "threshold", curve (0.0f, 1.0f, 0.25f, 0.0f, 0.0f), curve (-20.0f, 1.0f, 0.25f, 0.0f, 0.0f), 0.0f, 0.2f, 0.0f, -15.0f },
        { "make-up", curve (0.0f, 1.0f, 1.0f, 0.0f, 0.0f), curve (0.0f, 1.0f, 1.0f, 0.0f, 12.0f), -10.0f, 0.12f, 0.0f, 12.0f },
    };

    for (const float sampleRate : { 44100.0f, 48000.0f, 96000.0f })
        for (const auto& row : rows)
        {
            Algorithm dynamics;
            dynamics.tune (sampleRate);
            auto p = row.from;
            const auto total = static_cast<int> (sampleRate * (row.seconds + 0.1f));
            const auto gains = gainsDb (dynamics, p, total, constantLevel (row.envelopeDb), true,
                                        [&] (int pos, Parameters& q) { if (pos == 128) q = row.to; });

            const auto at = [&] (float seconds) { return gains[(size_t) (128 + std::lround (seconds * sampleRate))]; };
            const float mid = 0.5f * (row.gainFrom + row.gainTo);
            EXPECT_NEAR (gains[127], row.gainFrom, 0.01f) << row.name << " at " << sampleRate;
            EXPECT_NEAR (at (row.seconds * 0.5f), mid, 0.05f) << row.name << " at " << sampleRate;
            EXPECT_GT (std::abs (at (row.seconds * 0.95f) - row.gainTo), 0.1f) << row.name << " at " << sampleRate;
            EXPECT_NEAR (at (row.seconds + 0.001f), row.gainTo, 0.01f) << row.name << " at " << sampleRate;
        }

    // The knee grows at the same rate: 12 dB of knee takes 0.12 s, seen at the corner.
    Algorithm dynamics;
    auto p = curve (-20.0f, 1.0f, 0.25f, 0.0f, 0.0f);
    const auto gains = gainsDb (dynamics, p, 48000, constantLevel (-20.0f), true,
                                [] (int pos, Parameters& q) { if (pos == 128) q.kneeDb = 12.0f; });
    const float settled = vlx::Dynamics::GainCurve::make (-20.0f, 1.0f, 0.25f, 12.0f, 0.0f).outputLevel (-20.0f) + 20.0f;
    ASSERT_LT (settled, -1.0f);
    EXPECT_NEAR (gains[127], 0.0f, 0.01f);
    EXPECT_GT (gains[128 + 2880], settled + 0.2f);
    EXPECT_NEAR (gains[128 + 5800], settled, 0.01f);
}

TEST (Dynamics, SlopesSettleWithinAbout10Ms)
{
    for (const float sampleRate : { 44100.0f, 96000.0f })
    {
        Algorithm dynamics;
        dynamics.tune (sampleRate);
        auto p = curve (-20.0f, 1.0f, 1.0f, 0.0f, 0.0f);
        const auto gains = gainsDb (dynamics, p, static_cast<int> (sampleRate * 0.05f), constantLevel (0.0f), true,
                                    [] (int pos, Parameters& q) { if (pos == 128) q.upperSlope = 0.25f; });
        // 0 dB -> -15 dB; 90 % of the way after 10 ms.
        const auto tenMs = static_cast<size_t> (128 + std::lround (0.01f * sampleRate));
        EXPECT_NEAR (gains[tenMs], -13.5f, 0.1f) << sampleRate;
        EXPECT_NEAR (gains.back(), -15.0f, 0.01f) << sampleRate;
    }
}

// A slowly rising key sweeps the whole curve: the applied gain never jumps.
TEST (Dynamics, GainFollowsARisingKeyWithoutSteps)
{
    for (const auto& record : { curve (-30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f), curve (-45.0f, 1.5f, 0.625f, 12.0f, 0.0f) })
    {
        Algorithm dynamics;
        auto p = record;
        constexpr int frames = 48000;
        // -80 dB to +6 dB over one second.
        const auto key = [] (int i) { const float g = dbToGain (-80.0f + 86.0f * (float) i / frames); return Frame (g, g); };
        const auto gains = gainsDb (dynamics, p, frames, key);
        float largestStep = 0.0f;
        for (size_t i = 1; i < gains.size(); ++i)
            largestStep = std::max (largestStep, std::abs (gains[i] - gains[i - 1]));
        // 86 dB over 48000 frames with slopes up to 1.5: about 0.003 dB per frame.
        EXPECT_LT (largestStep, 0.01f) << record.thresholdDb;
    }
}

TEST (Dynamics, BadKeysAndRecordsGiveFiniteGains)
{
    Algorithm dynamics;
    auto p = curve (-30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f);
    const auto bad = [] (int i) {
        const float values[] = { NAN, INFINITY, -INFINITY, -0.5f, 1.0e30f };
        return Frame (values[i % 5], values[(i + 2) % 5]);
    };
    for (const float g : gainsDb (dynamics, p, 128, bad))
        EXPECT_TRUE (std::isfinite (g) || g == -INFINITY); // log of a zero gain is allowed, NaN is not

    auto nonsense = curve (NAN, 1.0e9f, -1.0e9f, INFINITY, NAN);
    for (const float g : gainsDb (dynamics, nonsense, 128, constantLevel (-10.0f), false))
        EXPECT_FALSE (std::isnan (g));
}

// The gain is a pure function of each channel's key once the curve rests, so a chunk may
// take its frames in any grouping: odd and even chunk sizes, in place or not, through
// resting, gliding and identity-below-the-knee settings give the same bits.
TEST (Dynamics, ChunkSizesAndInPlaceRunsGiveTheSameBits)
{
    const Parameters schedule[] = { curve (-30.0f, 1.0f, 0.25f, 6.0f, 9.0f), curve (0.0f, 1.0f, 1.0f / 7.0f, 12.0f, 0.0f),
                                    curve (-50.0f, 2.0f, 1.0f, 0.0f, 0.0f), curve (-20.0f, 1.0f, 0.5f, 3.0f, -2.0f) };
    constexpr int frames = 4 * 4800;
    std::vector<Frame> audio (frames), key (frames);
    for (int i = 0; i < frames; ++i)
    {
        const float level = 0.9f * std::abs (std::sin (0.0007f * (float) i));
        audio[(size_t) i] = Frame (std::sin (0.05f * (float) i), std::cos (0.031f * (float) i));
        key[(size_t) i] = Frame (level, 0.5f * level + (i % 97 == 0 ? 1.0f : 0.0f));
    }

    const auto render = [&] (int chunk, bool inPlace) {
        Algorithm dynamics;
        vlx::Dynamics::DspMeters meters;
        std::vector<Frame> out (frames);
        if (inPlace)
            out = audio;
        for (int pos = 0; pos < frames;)
        {
            // A settings change starts a chunk, as a host's parameter change starts a block.
            const int n = std::min (chunk, (pos / 4800 + 1) * 4800 - pos);
            const Frame* inputs[] = { (inPlace ? out.data() : audio.data()) + pos, key.data() + pos };
            Frame* outputs[] = { out.data() + pos };
            dynamics.process (schedule[pos / 4800], meters, n, inputs, outputs, nullptr, pos == 0);
            pos += n;
        }
        return out;
    };

    const auto expected = render (1, false);
    for (const auto& [chunk, inPlace] : { std::pair { 2, false }, std::pair { 7, false }, std::pair { 128, false }, std::pair { 128, true }, std::pair { 33, true } })
    {
        const auto out = render (chunk, inPlace);
        int differing = 0;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                differing += std::memcmp (&out[(size_t) i] (c), &expected[(size_t) i] (c), sizeof (float)) != 0 ? 1 : 0;
        EXPECT_EQ (differing, 0) << "chunk " << chunk << (inPlace ? " in place" : "");
    }
}

TEST (Dynamics, ProcessingAllocatesNothing)
{
    Algorithm dynamics;
    auto p = curve (-30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f);
    vlx::Dynamics::DspMeters meters;
    std::vector<Frame> audio (128, Frame (0.5f, -0.5f)), key (128, Frame (0.3f, 0.01f)), out (128);
    const Frame* inputs[] = { audio.data(), key.data() };
    Frame* outputs[] = { out.data() };

    int violations = -1;
    {
        NoAllocationScope scope;
        for (int block = 0; block < 64; ++block)
        {
            p.thresholdDb = -30.0f + static_cast<float> (block % 10);
            dynamics.process (p, meters, 128, inputs, outputs, nullptr, block == 0);
        }
        dynamics.tune (96000.0f);
        dynamics.reset();
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}

// The resting shortcuts (identity below the knee, unit slopes) allocate nothing either.
TEST (Dynamics, RestingCurvesAllocateNothing)
{
    Algorithm dynamics;
    vlx::Dynamics::DspMeters meters;
    std::vector<Frame> audio (128, Frame (0.5f, -0.5f)), key (128, Frame (0.9f, 0.01f)), out (128);
    const Frame* inputs[] = { audio.data(), key.data() };
    Frame* outputs[] = { out.data() };

    int violations = -1;
    {
        NoAllocationScope scope;
        for (auto p : { curve (0.0f, 1.0f, 1.0f / 7.0f, 12.0f, 0.0f), curve (-40.0f, 1.0f, 1.0f, 12.0f, 0.0f) })
            for (int block = 0; block < 16; ++block)
                dynamics.process (p, meters, 128, inputs, outputs, nullptr, block == 0);
        violations = scope.violations();
    }
    EXPECT_EQ (violations, 0);
}

TEST (Dynamics, EffectHasTwoInputsAndItsName)
{
    using Mapper = graphharness::CopyMapper<vlx::Dynamics::ProcessorParameters<float, 2, 1>, Parameters>;
    vlx::Dynamics::Effect<float, 2, 1> unnamed ("", std::make_shared<Mapper>()), ducker ("Ducker", std::make_shared<Mapper>());
    EXPECT_EQ (unnamed.getName(), "Dynamics");
    EXPECT_EQ (ducker.getName(), "Ducker");
    EXPECT_EQ (ducker.getNumInputs(), 2);
    EXPECT_EQ (ducker.getNumOutputs(), 1);
    EXPECT_EQ (ducker.getTailSamples (48000.0f), 0);
}
