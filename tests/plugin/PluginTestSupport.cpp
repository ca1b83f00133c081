#include "tests/plugin/PluginTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace orbisk::test
{
namespace
{
// Points every folder the plug-in may write to into a temporary folder before any test
// loads the bundle, and removes it after the run. The bundle reads these variables itself.
// One instance stays loaded throughout, as in a DAW session: otherwise the plug-in's own
// JUCE shuts down with every last instance and connects to the display again for the next.
class PluginSandbox final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orbisk-plugin-tests-" + juce::Uuid().toString());

        const std::pair<const char*, const char*> locations[] {
            { "ORBISK_MUSIC_DIR", "music" },
            { "ORBISK_SUPPORT_DIR", "support" },
            { "ORBISK_TEMP_DIR", "temp" },
        };

        for (const auto& [variable, name] : locations)
        {
            const auto sub = folder.getChildFile (name);
            ASSERT_TRUE (sub.createDirectory()) << sub.getFullPathName();
            ::setenv (variable, sub.getFullPathName().toRawUTF8(), 1);
        }

        juce::String error;
        resident = HeadlessHost::load (bundlePath(), error);
        ASSERT_NE (resident, nullptr) << error;
    }

    void TearDown() override
    {
        resident.reset();

        for (const auto* variable : { "ORBISK_MUSIC_DIR", "ORBISK_SUPPORT_DIR", "ORBISK_TEMP_DIR" })
            ::unsetenv (variable);

        folder.deleteRecursively();
    }

    juce::File folder;
    std::unique_ptr<HeadlessHost> resident;
};

PluginSandbox* const sandbox = static_cast<PluginSandbox*> (::testing::AddGlobalTestEnvironment (new PluginSandbox));
} // namespace

juce::File bundlePath()
{
    return juce::File (juce::String (std::filesystem::weakly_canonical (ORBISK_VST3_BUNDLE).string()));
}

juce::File bundleBinary()
{
    // Contents/<architecture>-linux/<name>.so
    const auto found = bundlePath().getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
    return found.isEmpty() ? juce::File() : found.getFirst();
}

juce::File sandboxFolder()
{
    return sandbox->folder;
}

std::unique_ptr<HeadlessHost> loadPlugin()
{
    if (sandbox->folder == juce::File() || ! sandbox->folder.isDirectory())
    {
        ADD_FAILURE() << "the plug-in sandbox is not set up";
        return nullptr;
    }

    juce::String error;
    auto host = HeadlessHost::load (bundlePath(), error);

    if (host == nullptr)
        ADD_FAILURE() << "cannot load " << bundlePath().getFullPathName() << ": " << error;

    return host;
}

std::unique_ptr<HeadlessHost> loadPrepared (const ProcessSetup& setup)
{
    auto host = loadPlugin();

    if (host == nullptr)
        return nullptr;

    juce::String error;

    if (! host->prepare (setup, &error))
    {
        ADD_FAILURE() << "cannot prepare (" << describe (setup) << "): " << error;
        return nullptr;
    }

    return host;
}

ProcessSetup makeSetup (double sampleRate, int maxBlockSize, int numInputs, int numOutputs)
{
    ProcessSetup setup;
    setup.sampleRate = sampleRate;
    setup.maxBlockSize = maxBlockSize;
    setup.numInputs = numInputs;
    setup.numOutputs = numOutputs;
    return setup;
}

juce::String describe (const ProcessSetup& setup)
{
    return juce::String (setup.sampleRate) + " Hz, max block " + juce::String (setup.maxBlockSize) + ", "
           + juce::String (setup.numInputs) + " in / " + juce::String (setup.numOutputs) + " out"
           + (setup.offline ? ", offline" : "");
}

juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, int position, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    if (juce::isPositiveAndBelow (position, numSamples))
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, position, amplitude);

    return buffer;
}

juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A tone per channel under a little noise: -12 dBFS peak at most.
        const auto frequency = 220.0 * (ch + 1) + 17.0;
        auto* x = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            x[i] = 0.2f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate))
                   + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
    }

    return buffer;
}

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int num)
{
    juce::AudioBuffer<float> part (buffer.getNumChannels(), num);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        part.copyFrom (ch, 0, buffer, ch, start, num);

    return part;
}

juce::AudioBuffer<float> renderImpulse (HeadlessHost& host, int numSamples, int blockSize, int position, float amplitude)
{
    const auto numInputs = juce::jmax (1, host.getInstance().getTotalNumInputChannels());
    return host.render (makeImpulse (numInputs, numSamples, position, amplitude), blockSize);
}

std::vector<int> randomBlockSizes (juce::int64 seed, int count, int maxSize)
{
    juce::Random random (seed);
    std::vector<int> sizes;

    for (int i = 0; i < count; ++i)
    {
        // The extremes are where off-by-one faults live, so they come up often.
        switch (random.nextInt (6))
        {
            case 0:  sizes.push_back (1); break;
            case 1:  sizes.push_back (maxSize); break;
            default: sizes.push_back (1 + random.nextInt (maxSize)); break;
        }
    }

    return sizes;
}

::testing::AssertionResult bitIdentical (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    if (expected.getNumChannels() != actual.getNumChannels() || expected.getNumSamples() != actual.getNumSamples())
        return ::testing::AssertionFailure() << "shape " << actual.getNumChannels() << "x" << actual.getNumSamples()
                                             << ", expected " << expected.getNumChannels() << "x" << expected.getNumSamples();

    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (std::memcmp (expected.getReadPointer (ch, i), actual.getReadPointer (ch, i), sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << i << ": "
                                                     << actual.getSample (ch, i) << ", expected "
                                                     << expected.getSample (ch, i);

    return ::testing::AssertionSuccess();
}
} // namespace orbisk::test
