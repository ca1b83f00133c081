#pragma once

#include "dsp/Gain.h"
#include "processor/mappers/MapperSupport.h"

/** A gain node driven by one level parameter of its own (-24..24 dB). Base of the input
    and output level mappers, which differ only in the parameter they create.
*/
template <int Channels, int Width>
class LevelGainParameters : public vlx::Gain::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::Gain::EffectBase<float, Channels, Width>;
    using Record = vlx::Gain::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    VelnorParameterFloat* level = nullptr;

    void createParameters (const juce::String&) override
    {
        if (level == nullptr)
            level = store.template make<VelnorParameterFloat> (mapping::id (parameterId), parameterName,
                                                               -24.0f, 24.0f, 0.0f, "dB", 1.0f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        out.gain = Record::Frame::Constant (mapping::decibelsToGain (mapping::value (level)));
    }

protected:
    LevelGainParameters (const char* id, const char* name) : parameterId (id), parameterName (name) {}

private:
    const char* parameterId;
    const char* parameterName;
    MapperParameterStore store;
};
