#include "pages/presets/PresetLibraryPage.h"
#include "pages/presets/PresetLibraryResultsSection.h"
#include "pages/presets/PresetLibrarySearchSection.h"
#include "presets/VelnorPresetManager.h"
#include "processor/VelnorAudioProcessor.h"
#include "state/VelnorPaths.h"
#include "ui/ManagedTimerSource.h"
#include "ui/VelnorLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// How long the library page blocks the message thread on a generated library: building the
// page (once per editor; it builds one row per result), showing it with a full layout, a
// search that narrows the results and one that clears them again, and a sort by a header
// click. The library has the shape of
// the preset store's benchmark library (20 banks with subfolders, 12 categories, 50 authors,
// 3 of 30 tags each); the 10,000-preset case runs only when ORBISK_BENCH_LARGE_LIBRARY is set.
namespace
{
class PageBenchProcessor : public VelnorAudioProcessor
{
public:
    explicit PageBenchProcessor (const juce::String& product)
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

void drain()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

// The messages a step leaves queued block the message thread too, right after it: their
// handling is timed apart and reported per iteration as "queued_ms".
struct QueuedTime
{
    void drainTimed()
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        drain();
        total += juce::Time::getMillisecondCounterHiRes() - start;
        ++count;
    }

    void report (benchmark::State& state) const
    {
        state.counters["queued_ms"] = count > 0 ? total / count : 0.0;
    }

    double total = 0.0;
    int count = 0;
};

juce::File pageBenchFolder()
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("orbisk-library-page-bench", {}, false);
    return folder;
}

class PreviewStandIn : public VelnorPage
{
public:
    bool showsPresetBar() override { return true; }
    NavigationComponent* getNavigationComponent() override { return nullptr; }
};

struct PageLibrary
{
    explicit PageLibrary (int size) : product ("PageBench" + juce::String (size))
    {
        static const char* categories[] = { "Ambient", "Bass", "Dub", "Echo", "Lead", "Pad", "Ping", "Slap", "Space", "Tape", "Vocal", "Wash" };
        const auto root = getMakerFolder().getChildFile (product).getChildFile ("Presets");

        juce::Random random (size);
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
                                  + juce::String (i) + R"(}, "midi_mappings": null, "creator": {"author": "Author )"
                                  + juce::String (random.nextInt (50)) + R"(", "category": ")" + categories[random.nextInt (12)]
                                  + R"(", "tags": [)" + tags + "]}}");
        }

        processor = std::make_unique<PageBenchProcessor> (product);
        while (processor->getPresetManager().isScanning())
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::yield();
        drain();
    }

    VelnorPresetManager& manager() { return processor->getPresetManager(); }

    juce::String product;
    std::unique_ptr<PageBenchProcessor> processor;
};

struct Environment
{
    Environment()
    {
        new juce::ScopedJuceInitialiser_GUI();
        VelnorPaths::setOverride (VelnorPaths::Location::music, pageBenchFolder());
        lookAndFeel = std::make_unique<VelnorLookAndFeel> (nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    std::unique_ptr<VelnorLookAndFeel> lookAndFeel;
    ManagedTimerSource timers;
    std::map<int, std::unique_ptr<PageLibrary>> libraries;
};

Environment& environment()
{
    static auto* env = []
    {
        auto* e = new Environment();
        std::atexit ([]
        {
            environment().libraries.clear();
            drain();
            pageBenchFolder().deleteRecursively();
        });
        return e;
    }();
    return *env;
}

PageLibrary& getPageLibrary (int size)
{
    auto& library = environment().libraries[size];
    if (library == nullptr)
        library = std::make_unique<PageLibrary> (size);
    return *library;
}

std::unique_ptr<PresetLibraryPage> openPage (PageLibrary& library)
{
    auto page = std::make_unique<PresetLibraryPage> (*library.processor, std::make_unique<PreviewStandIn>(), nullptr, nullptr,
                                                     environment().timers);
    page->setSize (1000, 785);
    page->pageShown (nullptr);
    return page;
}

void setPhrase (PresetLibraryPage& page, const juce::String& phrase)
{
    auto& bar = page.searchSection->searchBar;
    bar.searchEditor.setText (phrase, false);
    page.searchTextChanged (bar);
}

void pageSizes (benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg (1000);
    if (std::getenv ("ORBISK_BENCH_LARGE_LIBRARY") != nullptr)
        benchmark->Arg (10000);
}

void BM_LibraryPage_Build (benchmark::State& state)
{
    auto& library = getPageLibrary (static_cast<int> (state.range (0)));
    size_t rows = 0;
    QueuedTime queued;

    for (auto _ : state)
    {
        auto page = openPage (library);

        // Counted outside the timing: the locked read copies the results.
        state.PauseTiming();
        rows = library.manager().getResults().size();
        queued.drainTimed();
        page.reset();
        drain();
        state.ResumeTiming();
    }

    state.counters["rows"] = static_cast<double> (rows);
    queued.report (state);
}

// Showing the built page as the editor does, with a full layout of its rows (as after a
// change of the editor's size or UI scale).
void BM_LibraryPage_ShowWithLayout (benchmark::State& state)
{
    auto& library = getPageLibrary (static_cast<int> (state.range (0)));
    auto page = openPage (library);
    QueuedTime queued;
    drain();
    int width = 1000;

    for (auto _ : state)
    {
        state.PauseTiming();
        page->pageHidden (nullptr);
        page->viewMode = PresetLibraryPage::ViewMode::preview;
        page->applyViewMode();
        width = width == 1000 ? 1001 : 1000;
        drain();
        state.ResumeTiming();

        page->pageShown (nullptr);
        page->setSize (width, 785);

        state.PauseTiming();
        queued.drainTimed();
        state.ResumeTiming();
    }

    state.counters["rows"] = static_cast<double> (library.manager().getResults().size());
    queued.report (state);
}

void BM_LibraryPage_SearchNarrows (benchmark::State& state)
{
    auto& library = getPageLibrary (static_cast<int> (state.range (0)));
    auto page = openPage (library);
    size_t rows = 0;
    QueuedTime queued;
    drain();

    for (auto _ : state)
    {
        setPhrase (*page, "Preset 12");

        // Counted outside the timing: the locked read copies the results.
        state.PauseTiming();
        rows = library.manager().getResults().size();
        queued.drainTimed();
        setPhrase (*page, {});
        drain();
        state.ResumeTiming();
    }

    state.counters["rows"] = static_cast<double> (rows);
    queued.report (state);
}

void BM_LibraryPage_SearchClears (benchmark::State& state)
{
    auto& library = getPageLibrary (static_cast<int> (state.range (0)));
    auto page = openPage (library);
    size_t rows = 0;
    QueuedTime queued;

    for (auto _ : state)
    {
        state.PauseTiming();
        setPhrase (*page, "Preset 12");
        drain();
        state.ResumeTiming();

        setPhrase (*page, {});

        // Counted outside the timing: the locked read copies the results.
        state.PauseTiming();
        rows = library.manager().getResults().size();
        queued.drainTimed();
        state.ResumeTiming();
    }

    state.counters["rows"] = static_cast<double> (rows);
    queued.report (state);
}

void BM_LibraryPage_SortByName (benchmark::State& state)
{
    auto& library = getPageLibrary (static_cast<int> (state.range (0)));
    auto page = openPage (library);
    QueuedTime queued;
    drain();

    for (auto _ : state)
    {
        page->columnClicked (page->resultsSection->tableHeader, 1);

        state.PauseTiming();
        queued.drainTimed();
        state.ResumeTiming();
    }

    state.counters["rows"] = static_cast<double> (library.manager().getResults().size());
    queued.report (state);
}
} // namespace

BENCHMARK (BM_LibraryPage_Build)->Apply (pageSizes)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_LibraryPage_ShowWithLayout)->Apply (pageSizes)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_LibraryPage_SearchNarrows)->Apply (pageSizes)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_LibraryPage_SearchClears)->Apply (pageSizes)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_LibraryPage_SortByName)->Apply (pageSizes)->Unit (benchmark::kMillisecond)->UseRealTime();
