#include "dsp/Delay.h"
#include "dsp/Drenchel.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

// Per-frame cost of the echo and diffusion Algorithms at 48 kHz, in 128-frame chunks as the
// graph calls them, with the records the mappers produce for each behaviour.
namespace
{
constexpr int chunk = 128;
constexpr float rate = 48000.0f;

using Frame = Eigen::Array<float, 2, 1>;

std::vector<Frame> testSignal()
{
    std::vector<Frame> in (chunk);
    for (int i = 0; i < chunk; ++i)
        in[static_cast<std::size_t> (i)] = Frame (std::sin (0.05f * static_cast<float> (i)), std::cos (0.031f * static_cast<float> (i)));
    return in;
}

void setNsPerFrame (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * chunk);
    // Seconds per stereo frame, printed with its SI prefix (e.g. "80ns").
    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * chunk),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 0 standard, 1 pitch warp, 2 granular, 3 ping pong, as the echo mapper fills the record.
void delayNode (benchmark::State& state)
{
    const auto behaviour = state.range (0);
    vlx::Delay::Algorithm<float, 2, 1> algorithm (rate);
    vlx::Delay::DspParameters<float, 2, 1> p;
    p.delayCallback = [] (Frame echoMs, float latencyMs) { return Frame (echoMs - latencyMs); };
    p.timeMs[0] = 300.0f;
    p.timeMs[1] = 250.0f;
    p.useMilliseconds = 1;
    p.modRate = 1.0f;
    p.modAmount = 30.0f;
    p.grainSpray = 30.0f;
    p.grainSize = 100.0f;
    switch (behaviour)
    {
        case 0: p.delayType = 5; p.modRangeMs = 10.0f; p.invertLeftModulation = true; break;
        case 1: p.delayType = 4; p.slew = true; p.modRangeMs = 100.0f; break;
        case 2: p.delayType = 0; p.modRangeMs = 100000.0f; p.invertLeftModulation = true; break;
        default: p.delayType = 5; p.modRangeMs = 10.0f; break;
    }

    const auto in = testSignal();
    std::vector<Frame> out (chunk);
    const Frame* ins[] = { in.data() };
    Frame* outs[] = { out.data() };
    vlx::Delay::DspMeters meters;
    algorithm.process (p, meters, chunk, ins, outs, nullptr, true);

    for (auto _ : state)
    {
        algorithm.process (p, meters, chunk, ins, outs, nullptr, false);
        benchmark::DoNotOptimize (out.data());
    }
    setNsPerFrame (state);
}

void diffusionNode (benchmark::State& state)
{
    vlx::Drenchel::Algorithm<float, 2, 1, 6, 2> algorithm (rate);
    vlx::Drenchel::DspParameters<float, 2, 1, 6, 2> p;
    const float lines[] = { 28.764f, 28.870f, 29.826f, 32.864f, 39.452f, 51.236f };
    const float preDelays[] = { 8.0f, 8.024f, 8.225f, 8.823f, 10.069f, 12.227f };
    p.mix = 100.0f;
    p.decay = 95.46f;
    p.size = 50.0f;
    p.modulation = 100.0f;
    p.scatter = 60.05f;
    p.alignDelayMs = 150.0f;
    p.wetLevel = 100.0f;
    p.decayCurve = static_cast<float> (state.range (0)); // 100: linear curve; other: the power path
    for (int i = 0; i < 6; ++i)
    {
        p.lineLeftMs[i] = p.lineRightMs[i] = lines[i];
        p.stagePreDelayLeftMs[i] = p.stagePreDelayRightMs[i] = preDelays[i];
    }

    const auto in = testSignal();
    std::vector<Frame> out (chunk);
    const Frame* ins[] = { in.data() };
    Frame* outs[] = { out.data() };
    vlx::Drenchel::DspMeters meters;
    algorithm.process (p, meters, chunk, ins, outs, nullptr, true);
    algorithm.onTick (p, meters);

    for (auto _ : state)
    {
        algorithm.process (p, meters, chunk, ins, outs, nullptr, false);
        benchmark::DoNotOptimize (out.data());
    }
    setNsPerFrame (state);
}
} // namespace

BENCHMARK (delayNode)->ArgName ("behaviour")->DenseRange (0, 3);
BENCHMARK (diffusionNode)->ArgName ("curve")->Arg (100)->Arg (80);
