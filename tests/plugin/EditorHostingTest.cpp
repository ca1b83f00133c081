#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The host tool in a child process, so that the plug-in's own framework copy starts,
// opens its windows and unloads exactly as in a DAW.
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
} // namespace

// Twenty times in a row the editor opens through the VST3 view in a window of the host,
// resizes itself when its UI scale changes, and closes, while another thread processes
// audio; no crash, no X error, no leak reported, and resident memory stays put.
TEST (EditorHosting, OpensResizesAndClosesTwentyTimesWhileAudioRuns)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        if (std::getenv ("CI") != nullptr)
            FAIL() << "no display, and CI is set: start Xvfb and export DISPLAY";
        GTEST_SKIP() << "no display";
    }

    constexpr int cycles = 20;
    juce::String output;
    ASSERT_EQ (runHost ({ "--plugin", orbisk::test::bundlePath().getFullPathName(), "--editor", "100",
                          "--editor-cycles", juce::String (cycles), "--editor-audio" }, output, 120000), 0) << output;

    const auto lines = juce::StringArray::fromLines (output);
    int closed = 0;

    for (const auto& line : lines)
    {
        if (! line.startsWith ("editor    cycle "))
            continue;

        ++closed;
        // Odd cycles ask for scale 1.25, even ones for 0.75; the window follows the view.
        const auto expected = (closed % 2 == 0) ? "resized to 750 x 612" : "resized to 1250 x 1021";
        EXPECT_TRUE (line.contains ("opened 1000 x 817")) << line;
        EXPECT_TRUE (line.contains (expected)) << line;
        EXPECT_TRUE (line.endsWith ("closed")) << line;
    }

    EXPECT_EQ (closed, cycles) << output;

    for (const auto* trouble : { "Leaked objects", "X Error", "BadAtom", "BadWindow", "Assertion" })
        EXPECT_FALSE (output.contains (trouble)) << trouble << " in:\n" << output;

    const auto blocks = output.upToFirstOccurrenceOf (" audio blocks processed", false, false)
                            .fromLastOccurrenceOf ("editor    ", false, false).getIntValue();
    EXPECT_GT (blocks, 0) << output;

    // Resident memory after the last cycle against after the first, in KiB.
    const auto memory = output.fromFirstOccurrenceOf ("memory    resident after the first cycle ", false, false);
    const auto first = memory.upToFirstOccurrenceOf (" KiB", false, false).getLargeIntValue();
    const auto last = memory.fromFirstOccurrenceOf ("after the last ", false, false).getLargeIntValue();
    ASSERT_GT (first, 0) << output;
    std::cout << "[ info ] resident memory " << first << " KiB after the first cycle, " << last << " KiB after cycle " << cycles << "\n";
    EXPECT_LT (last - first, 16 * 1024) << "memory grew by " << (last - first) << " KiB over " << cycles - 1 << " cycles";
}
