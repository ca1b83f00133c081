#pragma once

#include "dsp/Mix.h"
#include "processor/mappers/MapperSupport.h"

/** Mapper of the node "Main Mix": input 0 the clean dry signal, input 1 the wet signal,
    input 2 the processed dry path. "dry_fx" moves the dry level from input 0 to input 2;
    a level at -99 dB or below is silence.
*/
template <int Channels, int Width, int NumInputs>
class WetDryMixParameters final : public vlx::Mix::ProcessorParameters<float, Channels, Width, NumInputs>
{
    static_assert (NumInputs == 3, "clean dry, wet and processed dry");

public:
    using Effect = vlx::Mix::EffectBase<float, Channels, Width, NumInputs>;
    using Record = vlx::Mix::DspParameters<float, Channels, Width, NumInputs>;
    using Frame = typename Record::Frame;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    static constexpr float silentBelowDb = -99.0f;

    VelnorParameterFloat* dry = nullptr;
    VelnorParameterFloat* wet = nullptr;
    VelnorParameterFloat* dryFx = nullptr;

    void createParameters (const juce::String&) override
    {
        if (dry != nullptr)
            return;

        dry = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::dry), "Dry", -100.0f, 0.0f, 0.0f, "dB", 2.5f, false);
        wet = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::wet), "Wet", -100.0f, 0.0f, 0.0f, "dB", 2.5f, false);
        dryFx = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::dryFx), "Dry FX", 0.0f, 100.0f, 0.0f, "%", 1.0f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        const float f = value (dryFx) * 0.01f;
        const float dryDb = value (dry);
        const float wetDb = value (wet);
        const float dryGain = dryDb <= silentBelowDb ? 0.0f : decibelsToGain (dryDb);
        const float wetGain = wetDb <= silentBelowDb ? 0.0f : decibelsToGain (wetDb);

        out.gains[0] = Frame::Constant (dryGain * (1.0f - f));
        out.gains[1] = Frame::Constant (wetGain);
        out.gains[2] = Frame::Constant (dryGain * f);
    }

private:
    MapperParameterStore store;
};
