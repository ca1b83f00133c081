// Cost per stereo frame at 48 kHz of the filter, envelope follower, dynamics, transient
// shaper and meters, in 128-frame blocks as the graph runs them. Read by hand; nothing here
// is asserted.
#include "dsp/Dynamics.h"
#include "dsp/Envelope.h"
#include "dsp/PeakMeter.h"
#include "dsp/RmsMeter.h"
#include "dsp/Sievon.h"
#include "dsp/Transient.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr float rate48k = 48000.0f;
constexpr int framesPerBlock = 128;
using StereoFrame = Eigen::Array<float, 2, 1>;

// One second of music-like material: two tones per channel under a slow tremolo, so
// envelopes and gains keep moving.
const std::vector<StereoFrame>& programme()
{
    static const auto frames = [] {
        std::vector<StereoFrame> f (48000);
        for (std::size_t i = 0; i < f.size(); ++i)
        {
            const auto t = static_cast<float> (i) / rate48k;
            const float tremolo = 0.55f + 0.45f * std::sin (6.2831853f * 3.0f * t);
            f[i] = tremolo * StereoFrame (0.6f * std::sin (6.2831853f * 220.0f * t) + 0.2f * std::sin (6.2831853f * 3300.0f * t),
                                          0.6f * std::sin (6.2831853f * 330.0f * t) + 0.2f * std::sin (6.2831853f * 2100.0f * t));
        }
        return f;
    }();
    return frames;
}

void reportPerFrame (benchmark::State& state)
{
    const auto frames = static_cast<double> (state.iterations()) * framesPerBlock;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// `prepareBlock (blockIndex, record)` may change the record before each block.
template <typename Algorithm, typename Parameters, typename Meters>
void runEffect (benchmark::State& state, Algorithm& algorithm, Parameters parameters,
                const std::function<void (int, Parameters&)>& prepareBlock = {})
{
    const auto& signal = programme();
    std::vector<StereoFrame> key (signal.size()), out (framesPerBlock);
    for (std::size_t i = 0; i < signal.size(); ++i)
        key[i] = signal[i].abs();

    Meters meters;
    std::size_t position = 0;
    int block = 0;
    for (auto _ : state)
    {
        if (prepareBlock)
            prepareBlock (block, parameters);
        // The second input (a key: the signal's magnitude) is read by the dynamics only.
        const StereoFrame* inputs[] = { signal.data() + position, key.data() + position };
        StereoFrame* outputs[] = { out.data() };
        algorithm.process (parameters, meters, framesPerBlock, inputs, outputs, nullptr, block == 0);
        benchmark::DoNotOptimize (out.data());
        position = (position + framesPerBlock) % (signal.size() - framesPerBlock);
        ++block;
    }
    reportPerFrame (state);
}

void BM_Sievon (benchmark::State& state)
{
    vlx::Sievon::Algorithm<float, 2, 1> filter;
    filter.tune (rate48k);
    vlx::Sievon::DspParameters<float, 2, 1> p;
    p.frequency = 2000.0f;
    p.q = 4.0f;
    p.lowHighMix = -100.0f;
    p.bandMix = -100.0f;
    const bool gliding = state.range (0) != 0;
    // Gliding: a new cut-off every block keeps the smoother (and the tangent) busy.
    runEffect<decltype (filter), decltype (p), vlx::Sievon::DspMeters> (state, filter, p, [gliding] (int block, auto& q) {
        if (gliding)
            q.frequency = block % 2 == 0 ? 500.0f : 5000.0f;
    });
}

void BM_Envelope (benchmark::State& state)
{
    vlx::Envelope::Algorithm<float, 2, 1> envelope;
    envelope.tune (rate48k);
    vlx::Envelope::DspParameters<float, 2, 1> p;
    if (state.range (0) == 1)
        p = { 1, 8.61f, 108.53f, 6.7f, 0.0f, 0.0f }; // compressor
    else
        p = { 10, 25.0f, 70.71f, 1.0f, 100.0f, 0.0f }; // ducker
    runEffect<decltype (envelope), decltype (p), vlx::Envelope::DspMeters> (state, envelope, p);
}

void BM_Dynamics (benchmark::State& state)
{
    vlx::Dynamics::Algorithm<float, 2, 1> dynamics;
    dynamics.tune (rate48k);
    vlx::Dynamics::DspParameters<float, 2, 1> p;
    if (state.range (0) == 0)
        p = { -30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f }; // compressor
    else
        p = { -50.0f, 2.0f, 0.25f, 12.0f, 0.0f }; // ducker with gate
    const bool moving = state.range (1) != 0;
    // Moving: the threshold changes every block, so the curve is rebuilt every frame.
    runEffect<decltype (dynamics), decltype (p), vlx::Dynamics::DspMeters> (state, dynamics, p, [moving] (int block, auto& q) {
        if (moving)
            q.thresholdDb = block % 2 == 0 ? -30.0f : -20.0f;
    });
}

void BM_Transient (benchmark::State& state)
{
    vlx::Transient::Algorithm<float, 2, 1> transient;
    transient.tune (rate48k);
    vlx::Transient::DspParameters<float, 2, 1> p;
    p.amount = 80.0f;
    p.rangeDb = 60.0f;
    p.sharpness = 7.5f;
    p.fastRelease = p.slowRelease = 0.2f;
    p.slowAttack = 0.1001f;
    runEffect<decltype (transient), decltype (p), vlx::Transient::DspMeters> (state, transient, p);
}

template <typename Meter, typename Mapper>
void runMeter (benchmark::State& state)
{
    Meter meter ("", std::make_shared<Mapper>());
    meter.prepare ({ rate48k }, framesPerBlock, false, rate48k);
    const auto& signal = programme();
    auto& buffer = meter.inputs.front().buffer;
    std::size_t position = 0;
    for (auto _ : state)
    {
        std::copy_n (signal.data() + position, framesPerBlock, buffer.data());
        meter.processImpl (48000, framesPerBlock, 0, nullptr, false);
        benchmark::DoNotOptimize (meter.outputs.front().buffer.data());
        position = (position + framesPerBlock) % (signal.size() - framesPerBlock);
    }
    reportPerFrame (state);
    meter.release();
}

void BM_PeakMeter (benchmark::State& state)
{
    runMeter<vlx::PeakMeter::Meter<float, 2, 1>, vlx::PeakMeter::ProcessorParametersDefault<2, 1>> (state);
}

void BM_RmsMeter (benchmark::State& state)
{
    runMeter<vlx::RmsMeter::Meter<float, 2, 1>, vlx::RmsMeter::ProcessorParametersDefault<2, 1>> (state);
}
} // namespace

BENCHMARK (BM_Sievon)->Arg (0)->Arg (1)->ArgName ("gliding");
BENCHMARK (BM_Envelope)->Arg (1)->Arg (10)->ArgName ("law");
BENCHMARK (BM_Dynamics)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->ArgNames ({ "ducker", "moving" });
BENCHMARK (BM_Transient);
BENCHMARK (BM_PeakMeter);
BENCHMARK (BM_RmsMeter);
