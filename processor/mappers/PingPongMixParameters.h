#pragma once

#include "dsp/ChannelMixer.h"
#include "processor/mappers/MapperSupport.h"

/** Mapper of the node "Ping Pong Mixer": in the ping-pong behaviour both outputs carry
    left + right, panned by "ping_pong_pan" (-100 % all right); otherwise the identity.
*/
template <int Channels, int Width>
class PingPongMixParameters final : public vlx::ChannelMixer::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::ChannelMixer::EffectBase<float, Channels, Width>;
    using Record = vlx::ChannelMixer::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    // Processor-owned, set by the processor.
    VelnorParameterChoice* delayType = nullptr;

    VelnorParameterFloat* pingPongPan = nullptr;

    void createParameters (const juce::String&) override
    {
        if (pingPongPan == nullptr)
            pingPongPan = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::pingPongPan), "Ping Pong Pan",
                                                            -100.0f, 100.0f, -100.0f, "%", 1.0f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        if (index (delayType) != 3)
        {
            setMatrix (out.matrix, 1.0f, 0.0f, 0.0f, 1.0f);
            return;
        }

        const float p = value (pingPongPan) * 0.005f;
        const float a = 0.5f + p;
        const float b = 0.5f - p;
        setMatrix (out.matrix, a, b, a, b);
    }

private:
    MapperParameterStore store;
};
