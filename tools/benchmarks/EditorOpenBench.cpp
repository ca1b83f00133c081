#include "pages/OrbiskEditor.h"
#include "pages/main/OrbiskMainPageContainer.h"
#include "processor/OrbiskProcessor.h"
#include "state/VelnorPaths.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/ManagedTimerSource.h"
#include "pages/main/OrbiskLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace juce
{
// JUCE's own single-message dispatch on Linux; modal loops are disabled in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The main page as users meet it: building the container with its page (construct to the
// first painted frame) and one software repaint of the whole page with nothing changed, at
// UI scales 1 and 2, and the whole product editor from construction (its pages are built
// once the rendering decision has arrived) to its first software frame. The repaint case also counts the stem displays that re-rendered their
// cached rings; with nothing changed that count must stay 0.
namespace
{
struct GuiSession
{
    GuiSession()
    {
        const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orbisk-bench", {}, false);
        root.createDirectory();
        folder = root;
        VelnorPaths::setOverride (VelnorPaths::Location::music, root.getChildFile ("Music"));
        VelnorPaths::setOverride (VelnorPaths::Location::support, root.getChildFile ("Support"));
        VelnorPaths::setOverride (VelnorPaths::Location::temp, root.getChildFile ("Temp"));
    }

    ~GuiSession() { folder.deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder;
};

GuiSession& session()
{
    static GuiSession s;
    return s;
}

void setScale (OrbiskProcessor& p, float scale)
{
    p.uiscale->setValueNotifyingHost (p.uiscale->convertTo0to1 (scale));
}

void BM_OpenMainPage (benchmark::State& state)
{
    session();
    const float scale = static_cast<float> (state.range (0));
    OrbiskProcessor processor;
    setScale (processor, scale);
    ManagedTimerSource timers;
    OrbiskLookAndFeel lookAndFeel (processor.uiscale);
    const int w = static_cast<int> (1000.0f * scale), h = static_cast<int> (785.0f * scale);
    juce::Image frame (juce::Image::ARGB, w, h, true);

    for (auto _ : state)
    {
        auto container = std::make_unique<OrbiskMainPageContainer> (processor, &timers, false);
        container->setLookAndFeel (&lookAndFeel);
        container->setSize (w, h);
        juce::Graphics g (frame);
        container->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (frame.getPixelAt (w / 2, h / 2));
        container->setLookAndFeel (nullptr);
        container.reset();
    }
}

void BM_OpenEditor (benchmark::State& state)
{
    session();
    const float scale = static_cast<float> (state.range (0));
    OrbiskProcessor processor;
    processor.useOGL->setValueNotifyingHost (0.0f);
    setScale (processor, scale);

    for (auto _ : state)
    {
        auto editor = std::make_unique<OrbiskEditor> (processor);
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (editor->getNavigationBar() == nullptr && juce::Time::getMillisecondCounter() < deadline)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::yield();
        if (editor->getNavigationBar() == nullptr)
        {
            state.SkipWithError ("the editor built no pages");
            break;
        }
        juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (frame.getPixelAt (frame.getWidth() / 2, frame.getHeight() / 2));
        editor.reset();
    }
}

void BM_RepaintMainPage (benchmark::State& state)
{
    session();
    const float scale = static_cast<float> (state.range (0));
    OrbiskProcessor processor;
    setScale (processor, scale);
    ManagedTimerSource timers;
    OrbiskLookAndFeel lookAndFeel (processor.uiscale);
    const int w = static_cast<int> (1000.0f * scale), h = static_cast<int> (785.0f * scale);
    OrbiskMainPageContainer container (processor, &timers, false);
    container.setLookAndFeel (&lookAndFeel);
    container.setSize (w, h);
    juce::Image frame (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (frame);
        container.paintEntireComponent (g, false);
    }

    int stemRenders = 0;
    for (auto _ : state)
    {
        // A shown display re-renders its cache exactly when it needs a redraw at paint time.
        for (auto* display : container.mainPage.getStemDisplays())
            stemRenders += display->isVisible() && display->needsRedraw ? 1 : 0;
        juce::Graphics g (frame);
        container.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (frame.getPixelAt (w / 2, h / 2));
    }
    state.counters["stemRenders"] = stemRenders;
    container.setLookAndFeel (nullptr);
}
} // namespace

BENCHMARK (BM_OpenMainPage)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenEditor)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RepaintMainPage)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
