#pragma once

#include "dsp/Envelope.h"
#include "processor/mappers/MapperSupport.h"

#include <cmath>

/** Mapper of the node "Ducker Env": "ducker_speed" sets the release from 200 ms (0 %)
    to 25 ms (100 %), halving every 33.3 %.
*/
template <int Channels, int Width>
class DuckerEnvelopeParameters final : public vlx::Envelope::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::Envelope::EffectBase<float, Channels, Width>;
    using Record = vlx::Envelope::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    VelnorParameterFloat* duckerSpeed = nullptr;

    void createParameters (const juce::String&) override
    {
        if (duckerSpeed == nullptr)
            duckerSpeed = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::duckerSpeed), "Ducking Speed",
                                                            0.0f, 100.0f, 100.0f, "%", 1.0f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        out.detectorType = 10;
        out.attackMs = 25.0f;
        out.releaseMs = 25.0f * std::exp2 (3.0f - 0.03f * mapping::value (duckerSpeed));
        out.exponent = 1.0f;
        out.filterFrequency = 100.0f;
        out.stereoLinkPercent = 0.0f;
    }

private:
    MapperParameterStore store;
};
