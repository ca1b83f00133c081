// orbisk-snapshot: builds the real editor in-process and writes what it draws to PNG files,
// one per target (page), UI scale and colour scheme. Paints through the software renderer,
// so it needs no display; with --opengl the editor is also put on screen with OpenGL on.

#include "tools/headless-host/WindowManagerAtoms.h"
#include "tools/snapshot/EditorRenderer.h"
#include "tools/snapshot/SnapshotTargets.h"
#include "tools/snapshot/WindowCapture.h"

#include "pages/OrbiskEditor.h"
#include "presets/VelnorPresetManager.h"
#include "processor/OrbiskProcessor.h"
#include "processor/VelnorParameterChoice.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <vector>

namespace
{
constexpr const char* usage = R"(usage: orbisk-snapshot [options]

  --target <name>       what to render (repeatable; default: every target); --list shows them
  --scale <s>           UI scale, 0.5 to 4 (repeatable; default 1)
  --scheme <name|all>   colour scheme: velnor, modern, bravolt or all (repeatable;
                        default: the processor's default scheme)
  --preset <file.vlx>   apply a preset file's processor state first
  --set <id>=<text>     set a parameter from text, parsed by the plug-in (repeatable)
  --out-dir <folder>    where the PNG files go (default: the current folder), named
                        <target>-<scheme>-<scale>.png
  --out <file.png>      the file, when exactly one picture is rendered
  --opengl              also show the editor on screen with OpenGL on (needs a display) and
                        capture the window as drawn into <name>-window.png beside each file
  --list                list the targets

Presets and settings live in ORBISK_MUSIC_DIR / ORBISK_SUPPORT_DIR / ORBISK_TEMP_DIR when set.
)";

struct UsageError
{
    juce::String message;
};

struct Options
{
    std::vector<juce::String> targets;
    std::vector<float> scales;
    std::vector<int> schemes;
    juce::File preset, outDir, out;
    std::vector<std::pair<juce::String, juce::String>> settings;
    bool openGL = false, list = false;
};

Options parseArguments (const juce::StringArray& args)
{
    Options o;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                throw UsageError { a + " needs a value" };
            return args[++i];
        };

        if (a == "--target")
        {
            const auto name = value();
            if (orbisk::snapshot::findTarget (name) == nullptr)
                throw UsageError { "unknown target \"" + name + "\" (see --list)" };
            o.targets.push_back (name);
        }
        else if (a == "--scale")
        {
            const auto text = value().trim();
            const auto scale = text.getFloatValue();
            if (! text.containsOnly ("0123456789.") || scale < 0.5f || scale > 4.0f)
                throw UsageError { "--scale must lie in 0.5..4, not \"" + text + "\"" };
            o.scales.push_back (scale);
        }
        else if (a == "--scheme")
        {
            const auto name = value().toLowerCase();
            const auto& schemeNames = orbisk::snapshot::getSchemeNames();
            if (name == "all")
                for (int s = 0; s < schemeNames.size(); ++s)
                    o.schemes.push_back (s);
            else if (schemeNames.contains (name))
                o.schemes.push_back (schemeNames.indexOf (name));
            else
                throw UsageError { "unknown scheme \"" + name + "\"" };
        }
        else if (a == "--preset")   o.preset = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (a == "--out-dir")  o.outDir = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (a == "--out")      o.out = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (a == "--set")
        {
            const auto text = value();
            const auto split = text.indexOfChar ('=');
            if (split <= 0)
                throw UsageError { "--set needs id=value, not \"" + text + "\"" };
            o.settings.push_back ({ text.substring (0, split).trim(), text.substring (split + 1).trim() });
        }
        else if (a == "--opengl")   o.openGL = true;
        else if (a == "--list")     o.list = true;
        else throw UsageError { "unknown option \"" + a + "\"" };
    }

    if (o.targets.empty())
        for (const auto& target : orbisk::snapshot::getTargets())
            o.targets.push_back (target.name);

    if (o.scales.empty())
        o.scales.push_back (1.0f);

    if (o.outDir == juce::File())
        o.outDir = juce::File::getCurrentWorkingDirectory();

    return o;
}

juce::RangedAudioParameter* findParameter (OrbiskProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
            return ranged;

    return nullptr;
}

// The preset file's processor state, applied as a preset load would (locks ignored).
juce::Result applyPresetFile (OrbiskProcessor& processor, const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("no preset file " + file.getFullPathName());

    juce::var parsed;
    if (const auto result = juce::JSON::parse (file.loadFileAsString(), parsed); result.failed())
        return juce::Result::fail (file.getFileName() + ": " + result.getErrorMessage());

    const auto state = parsed.getProperty ("processor_state", {});
    if (! state.isObject())
        return juce::Result::fail (file.getFileName() + " holds no processor state");

    processor.setProcessorState (state, false, false);
    return juce::Result::ok();
}

juce::String scaleText (float scale)
{
    return juce::String (scale, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

int run (const Options& o)
{
    if (o.list)
    {
        for (const auto& target : orbisk::snapshot::getTargets())
            std::cout << target.name.paddedRight (' ', 12) << target.description << "\n";
        return 0;
    }

    OrbiskProcessor processor;

    // The start-up scan may change the current preset; let it finish first.
    orbisk::snapshot::pumpUntil ([&] { return ! processor.getPresetManager().isScanning(); }, 30000);

    if (o.preset != juce::File())
    {
        if (const auto result = applyPresetFile (processor, o.preset); result.failed())
        {
            std::cerr << "orbisk-snapshot: " << result.getErrorMessage() << "\n";
            return 2;
        }
    }

    for (const auto& [id, text] : o.settings)
    {
        auto* parameter = findParameter (processor, id);
        if (parameter == nullptr)
        {
            std::cerr << "orbisk-snapshot: no parameter \"" << id << "\"\n";
            return 1;
        }
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
    }

    auto schemes = o.schemes;
    if (schemes.empty())
        schemes.push_back (processor.colorscheme->getIndex());

    const auto count = o.targets.size() * o.scales.size() * schemes.size();
    if (o.out != juce::File() && count != 1)
    {
        std::cerr << "orbisk-snapshot: --out names one file, but " << count << " pictures were asked for\n";
        return 1;
    }

    int failures = 0;

    for (const auto& targetName : o.targets)
    {
        const auto* target = orbisk::snapshot::findTarget (targetName);

        for (const auto scheme : schemes)
        {
            for (const auto scale : o.scales)
            {
                orbisk::snapshot::configure (processor, scheme, scale, o.openGL);
                orbisk::snapshot::EditorSession session (processor, o.openGL);

                if (! session.hasPages())
                {
                    std::cerr << "orbisk-snapshot: the editor built no pages\n";
                    return 2;
                }

                session.show (*target, o.openGL ? 300 : 30);
                const auto image = session.paint();
                const auto file = o.out != juce::File()
                                      ? o.out
                                      : o.outDir.getChildFile (targetName + "-" + orbisk::snapshot::getSchemeNames()[scheme] + "-"
                                                               + scaleText (scale) + ".png");

                if (const auto written = orbisk::snapshot::writePng (image, file); written.failed())
                {
                    std::cerr << "orbisk-snapshot: " << written.getErrorMessage() << "\n";
                    ++failures;
                    continue;
                }

                auto& editor = session.getEditor();

                if (o.openGL)
                {
                    const auto window = orbisk::snapshot::captureScreenArea (editor.getScreenBounds());
                    const auto windowFile = file.getSiblingFile (file.getFileNameWithoutExtension() + "-window.png");

                    if (! window.isValid() || orbisk::snapshot::writePng (window, windowFile).failed())
                    {
                        std::cerr << "orbisk-snapshot: cannot capture the window into " << windowFile.getFullPathName() << "\n";
                        ++failures;
                    }
                }

                std::cout << file.getFullPathName() << "  " << image.getWidth() << " x " << image.getHeight()
                          << (o.openGL ? (editor.isUsingOpenGL() ? "  (window drawn through OpenGL)" : "  (OpenGL unavailable: software)")
                                       : "")
                          << "\n";
            }
        }
    }

    return failures == 0 ? 0 : 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    try
    {
        const auto options = parseArguments (args);
        // Before the framework opens its own display connection.
        orbisk::host::WindowManagerAtoms atoms;
        juce::ScopedJuceInitialiser_GUI juce;
        OrbiskEditor::registerEditorFactory();
        return run (options);
    }
    catch (const UsageError& e)
    {
        std::cerr << "orbisk-snapshot: " << e.message << "\n\n" << usage;
        return 1;
    }
}
