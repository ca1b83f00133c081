#pragma once

#include "dsp/ChannelMixer.h"
#include "processor/mappers/MapperSupport.h"

#include <cmath>

/** Mapper of the node "Width Mixer": "width" 100 % leaves the stereo image alone, 0 %
    folds both sides to 0.7071 x (left + right).
*/
template <int Channels, int Width>
class WidthMixParameters final : public vlx::ChannelMixer::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::ChannelMixer::EffectBase<float, Channels, Width>;
    using Record = vlx::ChannelMixer::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    VelnorParameterFloat* width = nullptr;

    void createParameters (const juce::String&) override
    {
        if (width == nullptr)
            width = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::width), "Width", 0.0f, 100.0f, 100.0f, "%", 1.0f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        const auto angle = static_cast<float> ((1.0 - (double) mapping::value (width) * 0.01) * juce::MathConstants<double>::pi / 4.0);
        const float c = std::cos (angle);
        const float s = std::sin (angle);
        mapping::setMatrix (out.matrix, c, s, s, c);
    }

private:
    MapperParameterStore store;
};
