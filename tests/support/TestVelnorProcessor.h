#pragma once

#include "processor/VelnorAudioProcessor.h"
#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "state/VelnorPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Redirects the Music, support and temporary folders into a fresh temporary folder for
// the fixture's lifetime, and removes it afterwards.
class RedirectedFolders
{
public:
    RedirectedFolders()
        // A unique name per instance: suites run as parallel processes, and two of them
        // picking the same "nonexistent" name at once would share and delete one folder.
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("velnor-processor-test-" + juce::Uuid().toString()))
    {
        root.createDirectory();
        music().createDirectory();
        support().createDirectory();
        temp().createDirectory();
        VelnorPaths::setOverride (VelnorPaths::Location::music, music());
        VelnorPaths::setOverride (VelnorPaths::Location::support, support());
        VelnorPaths::setOverride (VelnorPaths::Location::temp, temp());
    }

    ~RedirectedFolders()
    {
        VelnorPaths::setOverride (VelnorPaths::Location::music, {});
        VelnorPaths::setOverride (VelnorPaths::Location::support, {});
        VelnorPaths::setOverride (VelnorPaths::Location::temp, {});
        root.deleteRecursively();
    }

    juce::File music() const   { return root.getChildFile ("Music"); }
    juce::File support() const { return root.getChildFile ("Support"); }
    juce::File temp() const    { return root.getChildFile ("Temp"); }

    const juce::File root;
};

// A product on the base with three parameters of its own, wired as a product would be:
// global parameters first, then its own, in one framework parameter tree.
class TestVelnorProcessor : public VelnorAudioProcessor
{
public:
    static constexpr const char* name = "TestProduct";

    TestVelnorProcessor()
        : VelnorAudioProcessor (name, BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                                       .withOutput ("Output", juce::AudioChannelSet::stereo())),
          parameters (*this, nullptr, "PARAMETERS", createLayout())
    {
    }

    const juce::String getName() const override { return name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    VelnorParameterFloat* gain = nullptr;        // -60..12 dB, skewed
    VelnorParameterChoice* mode = nullptr;       // "A", "B", "C"
    VelnorParameterBool* enabled = nullptr;

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        addGlobalParameters (layout);

        auto g = std::make_unique<VelnorParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", -60.0f, 12.0f, 0.0f, "dB", 2.0f, false);
        auto m = std::make_unique<VelnorParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode", juce::StringArray { "A", "B", "C" }, 0);
        auto e = std::make_unique<VelnorParameterBool> (juce::ParameterID { "enabled", 1 }, "Enabled", true);
        gain = g.get();
        mode = m.get();
        enabled = e.get();
        layout.add (std::move (g), std::move (m), std::move (e));
        return layout;
    }

public:
    juce::AudioProcessorValueTreeState parameters;
};
