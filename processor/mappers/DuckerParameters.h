#pragma once

#include "dsp/Dynamics.h"
#include "processor/mappers/MapperSupport.h"

/** Mapper of the node "Ducker", keyed from the input: "ducker_amount" lowers the curve
    above -40..-50 dB, "ducker_gate" adds a downward expander below it (up to 1:2).
    With the dynamics section off the curve is the identity.
*/
template <int Channels, int Width>
class DuckerParameters final : public vlx::Dynamics::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::Dynamics::EffectBase<float, Channels, Width>;
    using Record = vlx::Dynamics::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    // Processor-owned, set by the processor.
    VelnorParameterBool* dynamicsActive = nullptr;

    VelnorParameterFloat* duckerAmount = nullptr;
    VelnorParameterFloat* duckerGate = nullptr;

    void createParameters (const juce::String&) override
    {
        if (duckerAmount != nullptr)
            return;

        duckerAmount = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::duckerAmount), "Ducking", 0.0f, 100.0f, 0.0f, "%", 1.0f, false);
        duckerGate = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::duckerGate), "Gate", 0.0f, 100.0f, 0.0f, "%", 1.0f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        const bool active = isOn (dynamicsActive);
        const float a = active ? value (duckerAmount) * 0.01f : 0.0f;
        out.thresholdDb = -40.0f - 10.0f * a;
        out.lowerSlope = active ? 1.0f + value (duckerGate) * 0.01f : 1.0f;
        out.upperSlope = 1.0f - 0.75f * a;
        out.kneeDb = 12.0f;
        out.makeupDb = 0.0f;
    }

private:
    MapperParameterStore store;
};
