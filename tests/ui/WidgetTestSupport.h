#pragma once

#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterFloat.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A bare processor that only owns parameters, so they get indices as in the plug-in.
class ParameterHost : public juce::AudioProcessor
{
public:
    template <typename Parameter>
    Parameter* add (std::unique_ptr<Parameter> parameter)
    {
        auto* raw = parameter.get();
        addParameter (parameter.release());
        return raw;
    }

    const juce::String getName() const override { return "host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Records what a host would hear from a parameter.
struct ParameterProbe : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float v) override { values.push_back (v); }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    std::vector<float> values;
    int begins = 0;
    int ends = 0;
};

inline std::unique_ptr<VelnorParameterFloat> makeUiScale (float value)
{
    return std::make_unique<VelnorParameterFloat> (juce::ParameterID { "uiscale", 1 }, "UI Scale", 0.5f, 4.0f, value);
}

// Paints a component (and its children) into a fresh transparent image.
inline juce::Image paintToImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

inline juce::MouseEvent makeMouseEvent (juce::Component& c, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, { x, y }, now, 1, false);
}
