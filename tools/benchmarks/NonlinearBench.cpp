// Cost of the nonlinear stages per stereo frame at 48 kHz, in 128-frame blocks as the graph
// runs them. Figures are read by hand; nothing here is asserted.
#include "dsp/Asperity.h"
#include "dsp/DiodeClip.h"
#include "dsp/SlowDrive.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 128;
using Frame = Eigen::Array<float, 2, 1>;

std::vector<Frame> testSignal()
{
    // A few seconds' worth of a two-tone signal at a moderate level, cycled through.
    std::vector<Frame> frames (48000);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const auto t = static_cast<float> (i) / sampleRate;
        const float l = 0.5f * std::sin (6.2831853f * 220.0f * t) + 0.2f * std::sin (6.2831853f * 3300.0f * t);
        const float r = 0.5f * std::sin (6.2831853f * 330.0f * t) + 0.2f * std::sin (6.2831853f * 2100.0f * t);
        frames[i] = Frame (l, r);
    }
    return frames;
}

template <typename Algorithm, typename Parameters, typename Meters>
void runBlocks (benchmark::State& state, Algorithm& algorithm, const Parameters& parameters)
{
    static const auto signal = testSignal();
    std::vector<Frame> out (blockSize);
    Meters meters;
    std::size_t position = 0;
    bool snap = true;

    for (auto _ : state)
    {
        const Frame* inputs[] = { signal.data() + position };
        Frame* outputs[] = { out.data() };
        algorithm.process (parameters, meters, blockSize, inputs, outputs, nullptr, snap);
        benchmark::DoNotOptimize (out.data());
        snap = false;
        position = (position + blockSize) % (signal.size() - blockSize);
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    // Seconds per frame: shown with an SI prefix (n = nanoseconds).
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DiodeClip (benchmark::State& state)
{
    vlx::DiodeClip::Algorithm<float, 2, 1> algorithm;
    algorithm.tune (sampleRate);
    vlx::DiodeClip::DspParameters<float, 2, 1> parameters;
    parameters.clipperType = static_cast<unsigned int> (state.range (0));
    parameters.driveDb = 12.0f;
    parameters.outputGainDb = -6.0f;
    parameters.highpassHz = 20.0f;
    parameters.lowpassHz = 20000.0f;
    runBlocks<decltype (algorithm), decltype (parameters), vlx::DiodeClip::DspMeters> (state, algorithm, parameters);
}

void BM_Asperity (benchmark::State& state)
{
    // GRIT, GRIME, BIT, HISS at full amount.
    struct Weights
    {
        float filterHz, mod, hiss, saturation, crush;
    };
    constexpr Weights types[] = { { 666, 100, 0, 0, 0 }, { 3000, 30, 0, 100, 0 }, { 3000, 0, 0, 0, 100 }, { 3000, 15, 100, 0, 0 } };
    const auto& w = types[state.range (0)];

    vlx::Asperity::Algorithm<float, 2, 1> algorithm;
    algorithm.tune (sampleRate);
    vlx::Asperity::DspParameters<float, 2, 1> parameters;
    parameters.amountPercent = 100.0f;
    parameters.amountScale = 1.0f;
    parameters.bitDepth = 6.0f;
    parameters.noiseFilterHz = w.filterHz;
    parameters.modNoisePercent = w.mod;
    parameters.hissPercent = w.hiss;
    parameters.saturationPercent = w.saturation;
    parameters.crushPercent = w.crush;
    parameters.reservedA = parameters.reservedB = 0.0f;
    runBlocks<decltype (algorithm), decltype (parameters), vlx::Asperity::DspMeters> (state, algorithm, parameters);
}

void BM_SlowDrive (benchmark::State& state)
{
    vlx::SlowDrive::Algorithm<float, 2, 1> algorithm;
    algorithm.tune (sampleRate);
    vlx::SlowDrive::DspParameters<float, 2, 1> parameters;
    parameters.driveDb = 3.0f;
    parameters.hardnessPercent = static_cast<float> (state.range (0));
    parameters.rmsAttackMs = 60.0f;
    parameters.rmsReleaseMs = 100.0f;
    parameters.headroomDb = 9.0f;
    parameters.outputGain = 0.707945764f;
    runBlocks<decltype (algorithm), decltype (parameters), vlx::SlowDrive::DspMeters> (state, algorithm, parameters);
}
} // namespace

BENCHMARK (BM_DiodeClip)->DenseRange (0, 6)->ArgName ("type");
BENCHMARK (BM_Asperity)->DenseRange (0, 3)->ArgName ("noise");
BENCHMARK (BM_SlowDrive)->Arg (0)->Arg (90)->ArgName ("hardness");
