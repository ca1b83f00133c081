// orbisk-host: renders audio through a VST3 bundle without a DAW or a display.

#include "tools/headless-host/DemoSignal.h"
#include "tools/headless-host/EditorDragSession.h"
#include "tools/headless-host/HeadlessHost.h"
#include "tools/headless-host/HostedEditor.h"
#include "tools/headless-host/SignalAnalysis.h"
#include "tools/headless-host/WavFiles.h"

#include <juce_events/juce_events.h>

#include "tools/headless-host/WindowManagerAtoms.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>
#include <optional>
#include <vector>

using namespace orbisk::host;

namespace
{
constexpr const char* usage = R"(usage: orbisk-host --plugin <path.vst3> [--in in.wav | --demo] [--out out.wav] [options]

  --plugin <path>          the .vst3 bundle to load
  --in <file.wav>          input audio (its own sample rate is used)
  --demo                   built-in test signal: plucked tones and clicks, then silence
  --out <file.wav>         rendered output, 32-bit float
  --rate <hz>              sample rate for --demo (default 48000)
  --block <n>              block size (default 512)
  --blocks <a,b,...>       varying block sizes, used in turn
  --layout <l>             stereo (default), mono-stereo or mono
  --set <id>=<text>        set a parameter from text, parsed by the plug-in
  --set-normalised <id>=<v> set a parameter to a normalised value 0..1
                           (id: the plug-in's parameter id, the VST3 id or the name)
  --bypass                 engage the wrapper's bypass
  --tempo <bpm>            host tempo (default 120); --no-tempo reports none
  --stopped                transport stopped
  --offline                render in the host's non-realtime mode
  --tail <seconds>         silence appended to --in input (default 2)
  --list                   list the parameters (--list-all: with MIDI controllers)
  --save-state <file>      write the plug-in's VST3 state chunk after rendering
  --load-state <file>      restore a VST3 state chunk before anything else
  --editor <ms>            open the plug-in's editor in a window (needs a display) for ms,
                           make it resize itself, and close it
  --editor-cycles <n>      open and close the editor n times (default 1)
  --editor-audio           keep processing audio on another thread meanwhile
  --editor-drag <id>@<x>,<y>:<dx>,<dy>
                           open the editor (needs a display with XTEST) and drag the real
                           pointer from x,y (plug-in view pixels) by dx,dy; report the
                           gesture the host received for parameter id and the change of
                           the rendered demo signal. Repeatable: the drags run in order in
                           one editor session (--editor <ms>: extra time open at the end)
)";

struct Options
{
    juce::File plugin, input, output, saveState, loadState;
    bool demo = false, list = false, listAll = false, bypass = false, offline = false, stopped = false;
    double rate = 48000.0;
    bool rateGiven = false;
    std::vector<int> blocks { 512 };
    int numInputs = 2, numOutputs = 2;
    std::optional<double> tempo { 120.0 };
    double tailSeconds = 2.0;
    std::vector<std::pair<juce::String, juce::String>> textSettings, normalisedSettings;
    int editorMs = -1;
    int editorCycles = 1;
    bool editorAudio = false;
    std::vector<EditorDrag> drags;
};

struct UsageError
{
    juce::String message;
};

juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

double numberArgument (const juce::String& option, const juce::String& text, double low, double high)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        throw UsageError { option + " needs a number, not \"" + text + "\"" };

    const auto value = trimmed.getDoubleValue();
    if (value < low || value > high)
        throw UsageError { option + " must lie in " + juce::String (low) + ".." + juce::String (high) };

    return value;
}

juce::Point<int> pointArgument (const juce::String& option, const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, ",", {});
    if (parts.size() != 2)
        throw UsageError { option + " needs a point x,y, not \"" + text + "\"" };

    return { static_cast<int> (numberArgument (option, parts[0], -100000.0, 100000.0)),
             static_cast<int> (numberArgument (option, parts[1], -100000.0, 100000.0)) };
}

EditorDrag dragArgument (const juce::String& option, const juce::String& text)
{
    const auto at = text.lastIndexOfChar ('@');
    const auto by = text.lastIndexOfChar (':');
    if (at <= 0 || by < at)
        throw UsageError { option + " needs id@x,y:dx,dy, not \"" + text + "\"" };

    return { text.substring (0, at).trim(), pointArgument (option, text.substring (at + 1, by)),
             pointArgument (option, text.substring (by + 1)) };
}

std::pair<juce::String, juce::String> settingArgument (const juce::String& option, const juce::String& text)
{
    const auto split = text.indexOfChar ('=');
    if (split <= 0)
        throw UsageError { option + " needs id=value, not \"" + text + "\"" };

    return { text.substring (0, split).trim(), text.substring (split + 1).trim() };
}

Options parseArguments (const juce::StringArray& args)
{
    Options o;
    bool inputGiven = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                throw UsageError { a + " needs a value" };
            return args[++i];
        };

        if (a == "--plugin")                 o.plugin = fileArgument (value());
        else if (a == "--in")                { o.input = fileArgument (value()); inputGiven = true; }
        else if (a == "--demo")              o.demo = true;
        else if (a == "--out")               o.output = fileArgument (value());
        else if (a == "--rate")              { o.rate = numberArgument (a, value(), 8000.0, 768000.0); o.rateGiven = true; }
        else if (a == "--block")             o.blocks = { static_cast<int> (numberArgument (a, value(), 1.0, 65536.0)) };
        else if (a == "--blocks")
        {
            o.blocks.clear();
            for (const auto& n : juce::StringArray::fromTokens (value(), ",", {}))
                o.blocks.push_back (static_cast<int> (numberArgument (a, n, 0.0, 65536.0)));
            if (o.blocks.empty() || *std::max_element (o.blocks.begin(), o.blocks.end()) <= 0)
                throw UsageError { "--blocks needs at least one positive size" };
        }
        else if (a == "--layout")
        {
            const auto l = value();
            if (l == "stereo")              { o.numInputs = 2; o.numOutputs = 2; }
            else if (l == "mono-stereo")    { o.numInputs = 1; o.numOutputs = 2; }
            else if (l == "mono")           { o.numInputs = 1; o.numOutputs = 1; }
            else throw UsageError { "unknown layout \"" + l + "\"" };
        }
        else if (a == "--set")               o.textSettings.push_back (settingArgument (a, value()));
        else if (a == "--set-normalised")    o.normalisedSettings.push_back (settingArgument (a, value()));
        else if (a == "--bypass")            o.bypass = true;
        else if (a == "--tempo")             o.tempo = numberArgument (a, value(), 1.0, 999.0);
        else if (a == "--no-tempo")          o.tempo.reset();
        else if (a == "--stopped")           o.stopped = true;
        else if (a == "--offline")           o.offline = true;
        else if (a == "--tail")              o.tailSeconds = numberArgument (a, value(), 0.0, 3600.0);
        else if (a == "--list")              o.list = true;
        else if (a == "--list-all")          o.list = o.listAll = true;
        else if (a == "--save-state")        o.saveState = fileArgument (value());
        else if (a == "--load-state")        o.loadState = fileArgument (value());
        else if (a == "--editor")            o.editorMs = static_cast<int> (numberArgument (a, value(), 0.0, 600000.0));
        else if (a == "--editor-cycles")     o.editorCycles = static_cast<int> (numberArgument (a, value(), 1.0, 10000.0));
        else if (a == "--editor-audio")      o.editorAudio = true;
        else if (a == "--editor-drag")       o.drags.push_back (dragArgument (a, value()));
        else throw UsageError { "unknown option \"" + a + "\"" };
    }

    if (o.plugin == juce::File())
        throw UsageError { "--plugin is required" };
    if (! o.drags.empty() && (o.editorCycles != 1 || o.editorAudio))
        throw UsageError { "--editor-drag renders between its drags: not with --editor-cycles or --editor-audio" };
    if (inputGiven && o.demo)
        throw UsageError { "give either --in or --demo" };
    if ((inputGiven || o.demo) != (o.output != juce::File()))
        throw UsageError { "rendering needs both an input (--in or --demo) and --out" };

    return o;
}

juce::String formatDb (float gain)
{
    return juce::String (toDecibels (gain), 2).paddedLeft (' ', 9);
}

void printLevels (const char* what, const juce::AudioBuffer<float>& buffer)
{
    const auto levels = measureLevels (buffer);

    for (size_t ch = 0; ch < levels.size(); ++ch)
        std::cout << "  " << what << " ch" << ch << "   peak " << formatDb (levels[ch].peak)
                  << " dBFS   RMS " << formatDb (levels[ch].rms) << " dBFS\n";
}

void printParameters (const HeadlessHost& host, bool includeMidiControllers)
{
    std::cout << "parameters:\n";

    for (const auto& p : host.getParameters (includeMidiControllers))
        std::cout << "  " << juce::String (p.index).paddedLeft (' ', 4) << "  "
                  << p.id.paddedRight (' ', 11) << "  " << p.name.paddedRight (' ', 28)
                  << "  default " << juce::String (p.defaultValue, 4)
                  << "  value " << juce::String (p.value, 4) << "  \"" << p.text << "\""
                  << (p.isBypass ? "  (bypass)" : "") << "\n";
}

std::optional<AudioClip> makeInput (const Options& o, juce::String& error)
{
    if (o.demo)
        return AudioClip { makeDemoSignal (o.rate), o.rate };

    auto clip = readWav (o.input, error);

    if (! clip)
        return std::nullopt;

    if (o.rateGiven && ! juce::approximatelyEqual (o.rate, clip->sampleRate))
    {
        error = o.input.getFileName() + " is at " + juce::String (clip->sampleRate) + " Hz; resampling is not supported";
        return std::nullopt;
    }

    const auto tail = static_cast<int> (o.tailSeconds * clip->sampleRate);
    clip->samples.setSize (clip->samples.getNumChannels(), clip->samples.getNumSamples() + tail, true, true);
    return clip;
}

// Opens and closes the editor as often as asked, optionally while another thread plays
// the host's audio thread; reports each cycle and the growth of resident memory.
bool runEditorCycles (HeadlessHost& host, const Options& o)
{
    std::atomic<bool> stopAudio { false };
    std::atomic<int> blocksProcessed { 0 };
    std::thread audio;

    if (o.editorAudio)
    {
        ProcessSetup setup;
        juce::String error;
        if (! host.prepare (setup, &error))
        {
            std::cerr << "orbisk-host: " << error << "\n";
            return false;
        }

        audio = std::thread ([&host, &stopAudio, &blocksProcessed, rate = setup.sampleRate]
        {
            const auto signal = makeDemoSignal (rate);
            const auto slice = std::min (signal.getNumSamples(), 4096);
            juce::AudioBuffer<float> input (signal.getNumChannels(), slice);
            for (int c = 0; c < signal.getNumChannels(); ++c)
                input.copyFrom (c, 0, signal, c, 0, slice);

            while (! stopAudio.load())
            {
                host.render (input, 512);
                blocksProcessed.fetch_add (slice / 512);
            }
        });
    }

    bool ok = true;
    juce::int64 memoryAfterFirst = 0;

    for (int i = 1; i <= o.editorCycles && ok; ++i)
    {
        const auto cycle = runEditorCycle (host, o.editorMs, i % 2 == 0 ? 0.75f : 1.25f);

        if (! cycle.opened)
        {
            std::cerr << "orbisk-host: editor cycle " << i << ": " << cycle.error << "\n";
            ok = false;
            break;
        }

        const auto size = [] (juce::Rectangle<int> r) { return juce::String (r.getWidth()) + " x " + juce::String (r.getHeight()); };
        std::cout << "editor    cycle " << i << ": opened " << size (cycle.openedBounds)
                  << ", resized to " << size (cycle.resizedBounds) << ", closed\n";

        if (i == 1)
            memoryAfterFirst = getResidentMemoryBytes();
    }

    stopAudio.store (true);
    if (audio.joinable())
        audio.join();

    if (o.editorAudio)
        std::cout << "editor    " << blocksProcessed.load() << " audio blocks processed meanwhile\n";

    if (ok)
        std::cout << "memory    resident after the first cycle " << memoryAfterFirst / 1024 << " KiB, after the last "
                  << getResidentMemoryBytes() / 1024 << " KiB\n";

    return ok;
}

// One editor session with the drags in order; each reports the events of its parameter and
// the change of the demo signal. Fails when a drag could not be made or its parameter
// saw no complete gesture.
bool runDrags (HeadlessHost& host, const Options& o)
{
    DragSessionOptions options;
    options.holdMs = juce::jmax (0, o.editorMs);
    const auto session = runEditorDrags (host, o.drags, options);

    if (! session.opened || session.error.isNotEmpty())
    {
        std::cerr << "orbisk-host: editor drags: " << session.error << "\n";
        return false;
    }

    const auto& v = session.viewBounds;
    std::cout << "editor    view " << v.getWidth() << " x " << v.getHeight() << " at " << v.getX() << "," << v.getY()
              << " on screen\n";

    const auto number = [] (float value) { return juce::String (value, 4); };
    const auto levels = [] (const std::vector<ChannelLevels>& l, bool peak)
    {
        juce::StringArray text;
        for (const auto& c : l)
            text.add (juce::String (toDecibels (peak ? c.peak : c.rms), 2));
        return text.joinIntoString ("/");
    };

    bool ok = true;
    int n = 0;

    for (const auto& r : session.drags)
    {
        const auto name = juce::String (++n) + " " + r.drag.parameter;
        std::cout << "drag      " << name << " from " << r.drag.start.x << "," << r.drag.start.y << " by "
                  << r.drag.offset.x << "," << r.drag.offset.y << "\n";

        if (r.error.isNotEmpty())
        {
            std::cerr << "orbisk-host: drag " << name << ": " << r.error << "\n";
            ok = false;
            continue;
        }

        juce::StringArray values;
        for (const auto& e : r.events)
            if (e.kind == 's')
                values.add (number (e.value));

        std::cout << "gesture   " << name << ": events " << (r.events.empty() ? juce::String ("none") : r.eventKinds())
                  << ", value " << number (r.valueBefore) << " -> " << number (r.valueAfter) << " (\"" << r.textBefore
                  << "\" -> \"" << r.textAfter << "\"), others "
                  << (r.otherParameters.isEmpty() ? juce::String ("none") : r.otherParameters.joinIntoString (","))
                  << "\n";
        std::cout << "edits     " << name << ": " << values.joinIntoString (" ") << "\n";
        std::cout << "audio     " << name << ": RMS " << levels (r.levelsBefore, false) << " -> "
                  << levels (r.levelsAfter, false) << " dBFS, peak " << levels (r.levelsBefore, true) << " -> "
                  << levels (r.levelsAfter, true) << " dBFS, difference " << juce::String (toDecibels (r.difference), 2)
                  << " dBFS (repeat " << juce::String (toDecibels (r.repeatDifference), 2) << " dBFS)\n";

        if (! r.hasCompleteGesture())
        {
            std::cerr << "orbisk-host: drag " << name << ": no complete gesture reached the host\n";
            ok = false;
        }
    }

    return ok;
}

int run (const Options& o)
{
    juce::String error;
    auto host = HeadlessHost::load (o.plugin, error);

    if (host == nullptr)
    {
        std::cerr << "orbisk-host: " << error << "\n";
        return 2;
    }

    const auto& d = host->getDescription();
    std::cout << "plug-in   " << host->getName() << " " << d.version << " by " << d.manufacturerName
              << " (" << o.plugin.getFullPathName() << ")\n";

    if (o.loadState != juce::File())
    {
        juce::MemoryBlock chunk;
        if (! o.loadState.loadFileAsData (chunk) || ! host->setStateChunk (chunk))
        {
            std::cerr << "orbisk-host: cannot restore the state in " << o.loadState.getFullPathName() << "\n";
            return 2;
        }
        std::cout << "state     restored " << chunk.getSize() << " bytes from " << o.loadState.getFullPathName() << "\n";
    }

    for (const auto& [key, text] : o.textSettings)
    {
        if (! host->setText (key, text))
        {
            std::cerr << "orbisk-host: no parameter \"" << key << "\"\n";
            return 1;
        }
        std::cout << "set       " << key << " = \"" << host->getText (key) << "\"\n";
    }

    for (const auto& [key, text] : o.normalisedSettings)
    {
        const auto value = static_cast<float> (numberArgument ("--set-normalised", text, 0.0, 1.0));
        if (! host->setNormalised (key, value))
        {
            std::cerr << "orbisk-host: no parameter \"" << key << "\"\n";
            return 1;
        }
        std::cout << "set       " << key << " = \"" << host->getText (key) << "\"\n";
    }

    if (o.bypass && ! host->setBypassed (true))
    {
        std::cerr << "orbisk-host: the plug-in has no bypass parameter\n";
        return 2;
    }

    if (o.list)
        printParameters (*host, o.listAll);

    int status = 0;

    if (! o.drags.empty())
    {
        if (! runDrags (*host, o))
            status = 5;
    }
    else if (o.editorMs >= 0 && ! runEditorCycles (*host, o))
    {
        status = 4;
    }

    if (o.output != juce::File())
    {
        auto clip = makeInput (o, error);

        if (! clip)
        {
            std::cerr << "orbisk-host: " << error << "\n";
            return 2;
        }

        ProcessSetup setup;
        setup.sampleRate = clip->sampleRate;
        setup.maxBlockSize = *std::max_element (o.blocks.begin(), o.blocks.end());
        setup.numInputs = o.numInputs;
        setup.numOutputs = o.numOutputs;
        setup.offline = o.offline;

        if (! host->prepare (setup, &error))
        {
            std::cerr << "orbisk-host: " << error << "\n";
            return 2;
        }

        auto& playHead = host->getPlayHead();
        playHead.setTempo (o.tempo);
        playHead.setPlaying (! o.stopped);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto output = host->render (clip->samples, o.blocks);
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        const auto seconds = clip->samples.getNumSamples() / clip->sampleRate;

        juce::StringArray blockText;
        for (auto n : o.blocks)
            blockText.add (juce::String (n));

        std::cout << "setup     " << clip->sampleRate << " Hz, blocks of " << blockText.joinIntoString (",")
                  << ", " << host->getInstance().getTotalNumInputChannels() << " in / "
                  << host->getInstance().getTotalNumOutputChannels() << " out, "
                  << (o.offline ? "offline" : "realtime") << ", tempo "
                  << (o.tempo ? juce::String (*o.tempo) + " bpm" : juce::String ("none"))
                  << (o.bypass ? ", bypassed" : "") << "\n";
        std::cout << "plug-in   latency " << host->getLatencySamples() << " samples, tail "
                  << host->getTailLengthSeconds() << " s\n";
        std::cout << "input     " << (o.demo ? juce::String ("demo signal") : o.input.getFullPathName()) << ", "
                  << juce::String (seconds, 3) << " s, " << clip->samples.getNumChannels() << " channel(s)\n";
        std::cout << "levels\n";
        printLevels ("in ", clip->samples);
        printLevels ("out", output);
        std::cout << "rendered  " << juce::String (seconds, 3) << " s in " << juce::String (elapsed, 3) << " s ("
                  << juce::String (seconds / juce::jmax (elapsed, 1.0e-6), 1) << "x realtime)\n";

        if (const auto bad = countNonFinite (output); bad > 0)
        {
            std::cerr << "orbisk-host: the output holds " << bad << " NaN or infinite samples\n";
            status = 3;
        }

        if (! writeWav (o.output, output, clip->sampleRate, error))
        {
            std::cerr << "orbisk-host: " << error << "\n";
            return 2;
        }
        std::cout << "output    " << o.output.getFullPathName() << " (32-bit float WAV)\n";
    }

    if (o.saveState != juce::File())
    {
        const auto chunk = host->getStateChunk();
        if (chunk.isEmpty() || ! o.saveState.getParentDirectory().createDirectory()
            || ! o.saveState.replaceWithData (chunk.getData(), chunk.getSize()))
        {
            std::cerr << "orbisk-host: cannot save the state to " << o.saveState.getFullPathName() << "\n";
            return 2;
        }
        std::cout << "state     saved " << chunk.getSize() << " bytes (processor block "
                  << HeadlessHost::processorStateOf (chunk).getSize() << " bytes) to "
                  << o.saveState.getFullPathName() << "\n";
    }

    host.reset();
    return status;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return args.isEmpty() ? 1 : 0;
    }

    try
    {
        const auto options = parseArguments (args);
        // Before the framework opens the display; editors need it without a window manager.
        WindowManagerAtoms atoms;
        juce::ScopedJuceInitialiser_GUI juce;
        return run (options);
    }
    catch (const UsageError& e)
    {
        std::cerr << "orbisk-host: " << e.message << "\n\n" << usage;
        return 1;
    }
}
