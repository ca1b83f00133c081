#pragma once

#include "dsp/ChannelMixer.h"
#include "processor/mappers/MapperSupport.h"

#include <cmath>

/** Mapper of the node "XFeed": a rotation by up to -90 degrees ("crossmix_angle" 100 %),
    or, in the ping-pong behaviour, a swap of left and right on every pass.
*/
template <int Channels, int Width>
class CrossMixParameters final : public vlx::ChannelMixer::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::ChannelMixer::EffectBase<float, Channels, Width>;
    using Record = vlx::ChannelMixer::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    // Processor-owned, set by the processor.
    VelnorParameterBool* soundstageActive = nullptr;
    VelnorParameterChoice* delayType = nullptr;

    VelnorParameterFloat* crossmixAngle = nullptr;

    void createParameters (const juce::String&) override
    {
        if (crossmixAngle == nullptr)
            crossmixAngle = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::crossmixAngle), "XFeed Amount",
                                                              0.0f, 100.0f, 0.0f, "%", 1.0f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        if (index (delayType) == 3)
        {
            setMatrix (out.matrix, 0.0f, 1.0f, 1.0f, 0.0f);
            return;
        }

        const double amount = isOn (soundstageActive) ? (double) value (crossmixAngle) : 0.0;
        const auto angle = static_cast<float> (-juce::MathConstants<double>::pi / 200.0 * amount);
        const float c = std::cos (angle);
        const float s = std::sin (angle);
        setMatrix (out.matrix, c, -s, s, c);
    }

private:
    MapperParameterStore store;
};
