#include "dsp/UniformRandom.h"
#include "processor/OrbiskProcessor.h"
#include "state/VelnorPaths.h"

#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <sys/resource.h>

#include <ctime>
#include <memory>

// Cost of the whole plug-in processor: one second of stereo audio at 48 kHz per iteration,
// at several host block sizes, with default settings and with every section busy. The
// counters give the CPU time per minute of audio, the share of real time, and the
// process's peak resident memory.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int framesPerIteration = 48000;

// JUCE's message manager and the plug-in's folders, redirected to a temporary folder that
// is removed again, for one run of a benchmark.
struct Environment
{
    Environment()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("orbisk-processor-bench", {}, false))
    {
        for (auto location : { VelnorPaths::Location::music, VelnorPaths::Location::support, VelnorPaths::Location::temp })
        {
            const auto folder = root.getChildFile (juce::String ((int) location));
            folder.createDirectory();
            VelnorPaths::setOverride (location, folder);
        }
    }

    ~Environment()
    {
        for (auto location : { VelnorPaths::Location::music, VelnorPaths::Location::support, VelnorPaths::Location::temp })
            VelnorPaths::setOverride (location, {});
        root.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::File root;
};

void setPlain (OrbiskProcessor& p, const juce::String& id, float plainValue)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
}

// Every section working: filters with resonance, drive, noise, dynamics, modulation,
// spread, cross-feed and the diffusion mixed in, with a long feedback.
void makeBusy (OrbiskProcessor& p)
{
    setPlain (p, "feedback_left", 70.0f);
    setPlain (p, "highpass_filter_freq", 150.0f);
    setPlain (p, "lowpass_filter_freq", 6000.0f);
    setPlain (p, "highpass_filter_active", 1.0f);
    setPlain (p, "lowpass_filter_active", 3.0f);
    setPlain (p, "clipper_type", 2.0f);
    setPlain (p, "character_drive", 18.0f);
    setPlain (p, "Noiseamount", 30.0f);
    setPlain (p, "compressor_amount", 50.0f);
    setPlain (p, "ducker_amount", 40.0f);
    setPlain (p, "transientamount", 60.0f);
    setPlain (p, "mod_amount", 60.0f);
    setPlain (p, "spread", 40.0f);
    setPlain (p, "crossmix_angle", 30.0f);
    setPlain (p, "drenchel_mix", 40.0f);
    setPlain (p, "drenchel_feedback", 90.0f);
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double peakResidentMiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

void processorBench (benchmark::State& state, bool busy)
{
    const Environment environment;
    const int blockSize = (int) state.range (0);

    auto processor = std::make_unique<OrbiskProcessor>();
    if (busy)
        makeBusy (*processor);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> source (2, framesPerIteration);
    juce::Random random (2024);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < framesPerIteration; ++i)
            source.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    double cpuSeconds = 0.0;

    for (auto _ : state)
    {
        const double started = threadCpuSeconds();
        for (int start = 0; start < framesPerIteration; start += blockSize)
        {
            const int n = std::min (blockSize, framesPerIteration - start);
            block.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, source, c, start, n);
            processor->processBlock (block, midi);
        }
        cpuSeconds += threadCpuSeconds() - started;
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const double perSecondOfAudio = cpuSeconds / (double) state.iterations();
    state.counters["cpu_s_per_60s_audio"] = 60.0 * perSecondOfAudio;
    state.counters["percent_of_realtime"] = 100.0 * perSecondOfAudio;
    state.counters["peak_rss_MiB"] = peakResidentMiB();

    processor->releaseResources();
}

// A silent track: one minute of digital silence per iteration at default settings and
// block 512, from a processor that has just played a second of noise (the tails ring out,
// then the processor may rest; without the rest for comparison).
void silentTrack (benchmark::State& state, bool rest)
{
    const Environment environment;
    constexpr int blockSize = 512;
    auto processor = std::make_unique<OrbiskProcessor>();
    processor->setSilenceRestEnabled (rest);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (2024);
    for (int start = 0; start < framesPerIteration; start += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
        processor->processBlock (block, midi);
    }

    double cpuSeconds = 0.0;
    constexpr int minute = 60 * framesPerIteration;
    for (auto _ : state)
    {
        const double started = threadCpuSeconds();
        for (int start = 0; start < minute; start += blockSize)
        {
            block.clear();
            processor->processBlock (block, midi);
        }
        cpuSeconds += threadCpuSeconds() - started;
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.counters["percent_of_realtime"] = 100.0 * cpuSeconds / (60.0 * (double) state.iterations());
    processor->releaseResources();
}

// A digest of the processor's output bits: two seconds of the benchmark's noise at one setting,
// with every random source seeded alike, in blocks of `blockSize` (0: sizes 1 to 517 in turn).
// Two builds whose digests agree render the same sound; an optimisation must leave them equal.
void outputDigest (benchmark::State& state, bool busy)
{
    const Environment environment;
    const int blockSize = (int) state.range (0);
    std::uint64_t digest = 0;
    for (auto _ : state)
    {
        const vlx::UniformRandom::ScopedSeed seeds (20261215u);
        auto processor = std::make_unique<OrbiskProcessor>();
        if (busy)
            makeBusy (*processor);
        const int largest = blockSize > 0 ? blockSize : 517;
        processor->setRateAndBufferSizeDetails (sampleRate, largest);
        processor->prepareToPlay (sampleRate, largest);

        juce::Random random (2024);
        juce::AudioBuffer<float> block (2, largest);
        juce::MidiBuffer midi;
        XXH3_state_t* hash = XXH3_createState();
        XXH3_64bits_reset (hash);
        for (int start = 0, next = 1; start < 2 * framesPerIteration;)
        {
            const int n = std::min (blockSize > 0 ? blockSize : next, 2 * framesPerIteration - start);
            next = next % 517 + 1;
            block.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    block.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
            processor->processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                XXH3_64bits_update (hash, block.getReadPointer (c), sizeof (float) * (size_t) n);
            start += n;
        }
        digest = XXH3_64bits_digest (hash);
        XXH3_freeState (hash);
        processor->releaseResources();
    }
    state.SetLabel (juce::String::toHexString ((juce::int64) digest).toStdString());
}

void defaultSettings (benchmark::State& state) { processorBench (state, false); }
void busySettings (benchmark::State& state) { processorBench (state, true); }
} // namespace

BENCHMARK (defaultSettings)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (busySettings)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);

// Fixed work for instruction counting under callgrind (toggle collection on processBlock):
// two seconds of audio, independent of timing noise on a shared machine.
BENCHMARK (defaultSettings)->Name ("countDefault")->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (busySettings)->Name ("countBusy")->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Iterations (2)->Unit (benchmark::kMillisecond);

// Output digests: compare the labels of two builds (`--benchmark_filter=Digest`).
BENCHMARK_CAPTURE (outputDigest, default, false)->Name ("outputDigestDefault")->Arg (32)->Arg (512)->Arg (0)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (outputDigest, busy, true)->Name ("outputDigestBusy")->Arg (32)->Arg (512)->Arg (0)->Iterations (1)->Unit (benchmark::kMillisecond);

// One minute of silence after a second of noise, under callgrind: instructions per second
// of audio of a silent track.
BENCHMARK_CAPTURE (silentTrack, resting, true)->Name ("countSilentMinute")->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (silentTrack, running, false)->Name ("countSilentMinuteNoRest")->Iterations (1)->Unit (benchmark::kMillisecond);
