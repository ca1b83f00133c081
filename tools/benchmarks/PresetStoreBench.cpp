#include "presets/PresetFileWalker.h"
#include "presets/PresetLibrary.h"
#include "presets/VelnorPresetManager.h"
#include "processor/VelnorAudioProcessor.h"
#include "state/VelnorPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

namespace juce
{
// JUCE's own single-message dispatch on Linux; modal loops are disabled in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The preset store on generated libraries of 1,000 and 10,000 presets in a temporary folder:
// a cold scan, a start-up whose cache the tree hash confirms, the filter for a phrase and a
// sort of the results. Each library is written once per process, outside the timed regions.
// The 10,000-preset cases run only when the environment variable ORBISK_BENCH_LARGE_LIBRARY
// is set.
namespace
{
class BenchProcessor : public VelnorAudioProcessor
{
public:
    explicit BenchProcessor (const juce::String& product)
        : VelnorAudioProcessor (product, BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                                          .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }

    const juce::String getName() const override { return productName; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

bool waitForScan (VelnorPresetManager& manager)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 600000u;

    while (manager.isScanning())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::yield();
    }

    return true;
}

void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

juce::File benchmarkFolder()
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("orbisk-preset-bench", {}, false);
    return folder;
}

// A library of size presets in 20 banks with subfolders, 12 categories, 50 authors and
// 3 of 30 tags each, and a cache written by a full start-up scan.
struct Library
{
    explicit Library (int size)
        : product ("Bench" + juce::String (size))
    {
        static const char* categories[] = { "Ambient", "Bass", "Dub", "Echo", "Lead", "Pad", "Ping", "Slap", "Space", "Tape", "Vocal", "Wash" };

        root = getMakerFolder().getChildFile (product).getChildFile ("Presets");

        juce::Random random (size);   // fixed seed: the same library every run
        juce::String parameters;
        for (int p = 0; p < 40; ++p)
            parameters << ", \"param_" << p << "\": " << juce::String (random.nextFloat(), 4);

        for (int i = 0; i < size; ++i)
        {
            const auto bank = "Bank " + juce::String (i % 20);
            const auto folder = (i % 3 == 0) ? bank + "/Sub " + juce::String (i % 7) : bank;
            const auto file = root.getChildFile (folder + "/Preset " + juce::String (i) + ".vlx");

            juce::String tags;
            for (int t = 0; t < 3; ++t)
                tags << (t > 0 ? ", " : "") << "\"Tag " << random.nextInt (30) << "\"";

            file.getParentDirectory().createDirectory();
            file.replaceWithText (R"({"preset_version": "1.0.0", "processor_state": {"plugin_id": "obk4", "plugin_version": "1.3.2", "id": )"
                                  + juce::String (i) + parameters + R"(}, "midi_mappings": null, "creator": {"author": "Author )"
                                  + juce::String (random.nextInt (50)) + R"(", "author_url": "example.com", "category": ")"
                                  + categories[random.nextInt (12)] + R"(", "subcategory": "", "tags": [)" + tags
                                  + R"(], "description": "A generated preset for timing the store."}})");
        }

        // A first start scans in full and writes the cache that later starts confirm.
        processor = std::make_unique<BenchProcessor> (product);
        waitForScan (manager());
    }

    VelnorPresetManager& manager() { return processor->getPresetManager(); }

    juce::String product;
    juce::File root;
    std::unique_ptr<BenchProcessor> processor;
};

// The libraries live until the process ends. The framework stays initialised to the very
// end (it is never shut down), and the libraries are removed by an exit handler, which runs
// before any static object of the framework is destroyed.
std::map<int, std::unique_ptr<Library>>& libraries()
{
    static auto* byCount = []
    {
        new juce::ScopedJuceInitialiser_GUI();
        VelnorPaths::setOverride (VelnorPaths::Location::music, benchmarkFolder());

        std::atexit ([]
        {
            libraries().clear();
            drainMessages();
            benchmarkFolder().deleteRecursively();
        });

        return new std::map<int, std::unique_ptr<Library>>();
    }();

    return *byCount;
}

Library& getLibrary (int size)
{
    auto& library = libraries()[size];
    if (library == nullptr)
        library = std::make_unique<Library> (size);

    return *library;
}

// Sizes of the libraries: the large one only on request, which keeps the CI smoke pass short.
void librarySizes (benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg (1000);

    if (std::getenv ("ORBISK_BENCH_LARGE_LIBRARY") != nullptr)
        benchmark->Arg (10000);
}

void BM_PresetStore_ColdScan (benchmark::State& state)
{
    auto& manager = getLibrary (static_cast<int> (state.range (0))).manager();

    // The scan's messages are dropped: only the walk, the reading and the tree hash count.
    manager.removeActionListener (&manager);

    for (auto _ : state)
    {
        manager.scanPresets();

        state.PauseTiming();
        drainMessages();
        state.ResumeTiming();
    }

    manager.addActionListener (&manager);
    state.counters["presets"] = static_cast<double> (manager.getScanResults().size());
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

void BM_PresetStore_StartWithConfirmedCache (benchmark::State& state)
{
    auto& library = getLibrary (static_cast<int> (state.range (0)));
    size_t shown = 0;
    double constructing = 0.0, waiting = 0.0;

    for (auto _ : state)
    {
        // As the first instance of a process: the tree hash is computed, not spared.
        VelnorPresetManager::setProcessFlags (false, VelnorPresetManager::isFactorySyncDone());

        // The constructor (cache read and installation on this thread, the tree hash on the
        // scan thread meanwhile), then the wait for the scan thread's "scan_skipped".
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<BenchProcessor> (library.product);
        constructing += millisecondsSince (start);

        const auto constructed = std::chrono::steady_clock::now();
        waitForScan (processor->getPresetManager());
        waiting += millisecondsSince (constructed);
        shown = processor->getPresetManager().getPresets().size();

        state.PauseTiming();
        processor.reset();
        drainMessages();
        state.ResumeTiming();
    }

    const auto iterations = static_cast<double> (state.iterations());
    state.counters["construct_ms"] = constructing / iterations;
    state.counters["wait_ms"] = waiting / iterations;
    state.counters["presets"] = static_cast<double> (shown);
    state.counters["confirmed"] = VelnorPresetManager::isCacheConfirmed() ? 1.0 : 0.0;
}

// The phases of a confirmed start one by one, each on the same library.

// The scan thread's directory walk alone, collecting the paths the tree hash folds.
void BM_PresetStore_TreeWalk (benchmark::State& state)
{
    const auto root = getLibrary (static_cast<int> (state.range (0))).root;
    size_t found = 0;

    for (auto _ : state)
    {
        std::vector<juce::String> paths;
        PresetFileWalker::walk (root, [&paths] (const juce::String& relativePath, float)
        {
            if (! PresetLibrary::isExcludedFromScan (relativePath))
                paths.push_back (relativePath);
            return true;
        });
        found = paths.size();
        benchmark::DoNotOptimize (paths.data());
    }

    state.counters["paths"] = static_cast<double> (found);
}

// The folding of the walked paths into the tree hash.
void BM_PresetStore_HashPresetPaths (benchmark::State& state)
{
    const auto root = getLibrary (static_cast<int> (state.range (0))).root;

    std::vector<juce::String> paths;
    PresetFileWalker::walk (root, [&paths] (const juce::String& relativePath, float)
    {
        if (! PresetLibrary::isExcludedFromScan (relativePath))
            paths.push_back (relativePath);
        return true;
    });

    for (auto _ : state)
    {
        auto copy = paths;
        benchmark::DoNotOptimize (VelnorPresetManager::hashPresetPaths (std::move (copy)));
    }
}

// Walk and hash together, as the scan thread computes them.
void BM_PresetStore_TreeHash (benchmark::State& state)
{
    const auto root = getLibrary (static_cast<int> (state.range (0))).root;

    for (auto _ : state)
        benchmark::DoNotOptimize (VelnorPresetManager::computeTreeHash (root));
}

// Reading ".cache" into preset records.
void BM_PresetStore_ReadCache (benchmark::State& state)
{
    const auto root = getLibrary (static_cast<int> (state.range (0))).root;
    Preset::XxHasher hasher;
    Preset::IdValidator validator ("obk4");
    PresetLibrary presetLibrary (root, hasher, &validator, &validator);
    size_t read = 0;

    for (auto _ : state)
    {
        PresetVector list;
        juce::String treeHash;
        presetLibrary.readCache (list, treeHash);
        read = list.size();

        state.PauseTiming();
        list.clear();   // the records' release is not part of the read
        state.ResumeTiming();
    }

    state.counters["presets"] = static_cast<double> (read);
}

// Installing a freshly read list: index, banks, featured authors, filter, sort and lists.
void BM_PresetStore_InstallList (benchmark::State& state)
{
    auto& library = getLibrary (static_cast<int> (state.range (0)));
    auto& manager = library.manager();
    Preset::XxHasher hasher;
    Preset::IdValidator validator ("obk4");
    PresetLibrary presetLibrary (library.root, hasher, &validator, &validator);

    for (auto _ : state)
    {
        state.PauseTiming();
        PresetVector list;
        juce::String treeHash;
        presetLibrary.readCache (list, treeHash);
        manager.setPresets ({});   // as a new instance's manager: nothing installed yet
        state.ResumeTiming();

        manager.setPresets (list);
    }

    state.counters["presets"] = static_cast<double> (manager.getPresets().size());
}

void BM_PresetStore_FilterPhrase (benchmark::State& state)
{
    auto& manager = getLibrary (static_cast<int> (state.range (0))).manager();
    PresetFilter phrase;
    phrase.phrase = "preset 1";
    manager.setFilter (phrase);

    for (auto _ : state)
        manager.applyFilter();

    state.counters["results"] = static_cast<double> (manager.getResults().size());
    manager.setFilter ({});
}

void BM_PresetStore_SortResults (benchmark::State& state)
{
    auto& manager = getLibrary (static_cast<int> (state.range (0))).manager();
    manager.setFilter ({});

    int column = 0;
    for (auto _ : state)
    {
        // Stores the order and sorts, as a click on a column heading does.
        manager.setSortOrder (column, false, true);
        column = (column + 1) % 4;
    }

    manager.setSortOrder (0, false, true);
    state.counters["results"] = static_cast<double> (manager.getResults().size());
}
} // namespace

BENCHMARK (BM_PresetStore_ColdScan)->Apply (librarySizes)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_PresetStore_StartWithConfirmedCache)->Apply (librarySizes)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_PresetStore_TreeWalk)->Apply (librarySizes)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_PresetStore_HashPresetPaths)->Apply (librarySizes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetStore_TreeHash)->Apply (librarySizes)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_PresetStore_ReadCache)->Apply (librarySizes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetStore_InstallList)->Apply (librarySizes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetStore_FilterPhrase)->Apply (librarySizes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetStore_SortResults)->Apply (librarySizes)->Unit (benchmark::kMillisecond);
