#include "tests/plugin/PluginTestSupport.h"

#include "tools/headless-host/WavFiles.h"

using namespace orbisk::test;

namespace
{
// Runs a program to its end; its exit code, or -1 when it cannot start or does not end.
int run (juce::StringArray args, juce::String& output)
{
    juce::ChildProcess process;
    if (! process.start (args))
        return -1;
    output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (120000))
        return -1;
    return static_cast<int> (process.getExitCode());
}
} // namespace

// How a user gets the plug-in into a host: the install puts the bundle into the folder
// named as prefix, and a host loads it from there.
TEST (BundleInstall, PutsALoadableBundleIntoTheNamedFolder)
{
    const auto prefix = sandboxFolder().getChildFile ("install prefix");
    juce::String output;

    ASSERT_EQ (run ({ ORBISK_CMAKE_COMMAND, "--install", ORBISK_BUILD_DIR, "--prefix", prefix.getFullPathName() }, output), 0)
        << output;

    const auto installed = prefix.getChildFile ("Orbisk.vst3");
    const auto binary = installed.getChildFile ("Contents").getChildFile (bundleBinary().getParentDirectory().getFileName())
                            .getChildFile (bundleBinary().getFileName());
    ASSERT_TRUE (binary.existsAsFile()) << output;
    EXPECT_TRUE (binary.hasIdenticalContentTo (bundleBinary()));

    const auto rendered = prefix.getChildFile ("demo.wav");
    ASSERT_EQ (run ({ ORBISK_HOST_EXECUTABLE, "--plugin", installed.getFullPathName(), "--demo", "--out", rendered.getFullPathName() },
                    output), 0) << output;
    EXPECT_TRUE (output.contains ("peak")) << output;

    juce::String error;
    const auto wav = orbisk::host::readWav (rendered, error);
    ASSERT_TRUE (wav.has_value()) << error;
    EXPECT_GT (wav->samples.getNumSamples(), 0);
}
