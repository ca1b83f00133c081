#include "PluginTestSupport.h"

#include "pages/main/OrbiskMainPageLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

// End to end through a real host: orbisk-host opens the bundle's editor in a window, moves the
// X server's pointer over the main page's controls with XTEST, and reports what its VST3
// component handler received and how the rendered audio changed.
namespace
{
int runHost (juce::StringArray args, juce::String& output, int timeoutMs)
{
    args.insert (0, juce::File (ORBISK_HOST_EXECUTABLE).getFullPathName());
    juce::ChildProcess process;
    if (! process.start (args))
        return -1;
    output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return -2;
    }
    return static_cast<int> (process.getExitCode());
}

// Points a variable somewhere else for the life of this object; a child process started
// meanwhile inherits it.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const juce::String& value) : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String (juce::CharPointer_UTF8 (old));
        ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous)
            ::setenv (name, previous->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<juce::String> previous;
};

// An X server of this test's own, so that no window of a test running beside it covers a
// control or takes the pointer. The server picks a free display number itself and ends when
// its last client (the host) has gone. Invalid when Xvfb is missing or never starts.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        if (! server.start (juce::StringArray { "Xvfb", "-displayfd", "1", "-terminate", "-screen", "0", "1920x1080x24",
                                                "-nolisten", "tcp" },
                            juce::ChildProcess::wantStdOut))
            return;

        // The number arrives as one line once the server accepts clients.
        juce::String number;
        char c = 0;
        while (server.readProcessOutput (&c, 1) == 1 && c != '\n')
            number += c;

        if (number.containsOnly ("0123456789") && number.isNotEmpty())
            name = ":" + number;
    }

    ~PrivateDisplay()
    {
        // Left to end by itself it removes its socket and lock files.
        if (! server.waitForProcessToFinish (3000))
            server.kill();
    }

    const juce::String& getName() const noexcept { return name; }

private:
    juce::ChildProcess server;
    juce::String name;
};

// The text after `prefix` on the first line that starts with it; empty when there is none.
juce::String lineAfter (const juce::StringArray& lines, const juce::String& prefix)
{
    for (const auto& line : lines)
        if (line.startsWith (prefix))
            return line.substring (prefix.length());
    return {};
}

// The editor's frame around the main page at UI scale 1: the navigation bar (32 pixels)
// above the page container, which insets the page by 5 pixels left, top and right.
constexpr int pageLeft = 5;
constexpr int pageTop = 32 + 5;
constexpr int pageWidth = 990;
constexpr int pageHeight = 780;
} // namespace

// Eleven parameters, each dragged on its own control of the main page: knobs of the columns,
// the mixer and the lower row, the mixer's vertical sliders and a handle of the filter
// editor. For each, the host sees
// begin, one edit or more, end, and nothing for any other parameter; the value moves; and
// the demo signal rendered after the drag differs from the one before by far more than two
// renders before it differ from each other.
TEST (EditorDrag, ParametersDraggedOnTheMainPageReachTheHostAndTheAudio)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        if (std::getenv ("CI") != nullptr)
            FAIL() << "no display, and CI is set: start Xvfb and export DISPLAY";
        GTEST_SKIP() << "no display";
    }

    // A settings file of a user who has seen the guided tour, so that no tour bubble lies
    // over a control; in a folder of this test's own.
    const auto music = orbisk::test::sandboxFolder().getChildFile ("editor-drag-music");
    ASSERT_TRUE (music.createDirectory());
    {
        const auto settings = music.getChildFile ("Velnor Audio").getChildFile ("Orbisk").getChildFile (".properties");
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        juce::PropertiesFile file (settings, juce::PropertiesFile::Options());
        file.setValue ("hasSeenOrbiskTutorial", true);
        ASSERT_TRUE (file.save());
    }

    using Layout = OrbiskMainPageLayout;
    const auto layout = Layout::compute (pageWidth, pageHeight, 1.0f);

    struct Row
    {
        const char* id;
        juce::Point<int> start;            // in the page
        juce::Point<int> move;             // up raises
        const char* alsoEdits = nullptr;   // another parameter the same control edits
    };

    // The filter editor's plot is inset by 6 pixels; at the defaults (20 kHz, shape 0) the
    // low-pass handle sits at the right end of it, half way down.
    const auto plot = layout.filterEditor.reduced (6);
    const juce::Point<int> lowpassHandle (plot.getRight(), plot.getY() + plot.getHeight() / 2);

    const Row rows[] {
        { "inputlevel", layout.inputKnob.getCentre(), { 0, -40 } },
        { "outputlevel", layout.outputKnob.getCentre(), { 0, 60 } },
        { "dry", layout.drySlider.getCentre(), { 0, 30 } },
        { "wet", layout.wetSlider.getCentre(), { 0, 30 } },
        { "feedback_left", layout.feedbackLeftSlider.getCentre(), { 0, -20 } },
        { "dry_fx", layout.dryFxKnob.getCentre(), { 0, -40 } },
        { "width", layout.widthKnob.getCentre(), { 0, 40 } },
        { "character_drive", layout.character.knobs[0].getCentre(), { 0, -40 } },
        { "compressor_amount", layout.dynamics.knobs[1].getCentre(), { 0, -40 } },
        { "drenchel_mix", layout.soundstage.knobs[2].getCentre(), { 0, -40 } },
        { "lowpass_filter_freq", lowpassHandle, { -60, 0 }, "lowpass_filter_shape" },
    };

    juce::StringArray args { "--plugin", orbisk::test::bundlePath().getFullPathName(), "--set", "uiscale=1" };

    for (const auto& row : rows)
    {
        const auto start = row.start + juce::Point<int> (pageLeft, pageTop);
        args.addArray ({ "--editor-drag", juce::String (row.id) + "@" + juce::String (start.x) + "," + juce::String (start.y)
                                              + ":" + juce::String (row.move.x) + "," + juce::String (row.move.y) });
    }

    const PrivateDisplay display;
    ASSERT_TRUE (display.getName().isNotEmpty()) << "could not start a private Xvfb";

    juce::String output;
    {
        const ScopedEnvironment musicFolder ("ORBISK_MUSIC_DIR", music.getFullPathName());
        const ScopedEnvironment screen ("DISPLAY", display.getName());
        ASSERT_EQ (runHost (args, output, 180000), 0) << output;
    }

    const auto lines = juce::StringArray::fromLines (output);
    ASSERT_TRUE (lineAfter (lines, "editor    view ").startsWith ("1000 x 817 ")) << output;

    for (const auto* trouble : { "X Error", "BadWindow", "Assertion", "Leaked objects" })
        EXPECT_FALSE (output.contains (trouble)) << trouble << " in:\n" << output;

    int n = 0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto name = juce::String (++n) + " " + row.id + ": ";

        const auto gesture = lineAfter (lines, "gesture   " + name);
        ASSERT_TRUE (gesture.isNotEmpty()) << output;

        // begin < every edit < end, for this parameter and no other.
        const auto kinds = gesture.fromFirstOccurrenceOf ("events ", false, false).upToFirstOccurrenceOf (",", false, false);
        EXPECT_TRUE (kinds.length() >= 3 && kinds.startsWithChar ('b') && kinds.endsWithChar ('e')
                     && kinds.substring (1, kinds.length() - 1).containsOnly ("s"))
            << gesture;
        const auto others = gesture.fromLastOccurrenceOf (", others ", false, false);
        const auto allowed = row.alsoEdits != nullptr ? orbisk::test::HeadlessHost::vst3IdFor (row.alsoEdits) : juce::String();
        EXPECT_TRUE (others == "none" || others == allowed) << gesture;

        const auto values = gesture.fromFirstOccurrenceOf ("value ", false, false).upToFirstOccurrenceOf (" (", false, false);
        const auto before = values.upToFirstOccurrenceOf (" -> ", false, false).getFloatValue();
        const auto after = values.fromFirstOccurrenceOf (" -> ", false, false).getFloatValue();
        EXPECT_GT (std::abs (after - before), 0.01f) << gesture;

        // The last edit is the value the parameter ends with.
        const auto edits = juce::StringArray::fromTokens (lineAfter (lines, "edits     " + name), " ", {});
        ASSERT_FALSE (edits.isEmpty()) << output;
        EXPECT_NEAR (edits[edits.size() - 1].getFloatValue(), after, 1.0e-4f) << gesture;

        // Largest sample difference in dBFS, after against before and before against before.
        const auto audio = lineAfter (lines, "audio     " + name);
        const auto difference = audio.fromFirstOccurrenceOf ("difference ", false, false).getFloatValue();
        const auto repeat = audio.fromFirstOccurrenceOf ("(repeat ", false, false).getFloatValue();
        EXPECT_GT (difference, -80.0f) << audio;
        EXPECT_GT (difference, repeat + 20.0f) << audio;
    }
}
