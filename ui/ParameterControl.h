#pragma once

namespace juce { class AudioProcessorParameter; }

// Implemented by every widget bound to one parameter (sliders, toggle and radio buttons,
// combo boxes), so the editor can answer the host's control-identification request.
class ParameterControl
{
public:
    virtual ~ParameterControl() = default;
    virtual juce::AudioProcessorParameter* getControlledParameter() const = 0;
};
