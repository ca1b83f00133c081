#pragma once

#include "dsp/Transient.h"
#include "processor/mappers/MapperSupport.h"

#include <algorithm>

/** Mapper of the node "Transient". Beyond +-100 % the amount works on by raising or
    lowering the slow envelope by up to 12 dB; the envelope times follow "transientlength"
    and are converted again only when it changes.
*/
template <int Channels, int Width>
class TransientParameters final : public vlx::Transient::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::Transient::EffectBase<float, Channels, Width>;
    using Record = vlx::Transient::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    // Processor-owned, set by the processor.
    VelnorParameterBool* dynamicsActive = nullptr;

    VelnorParameterFloat* transientAmount = nullptr;
    VelnorParameterFloat* transientLength = nullptr;
    bool firstRefresh = true;

    void createParameters (const juce::String&) override
    {
        if (transientAmount != nullptr)
            return;

        transientAmount = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::transientAmount), "Transient Level",
                                                            -200.0f, 200.0f, 0.0f, "%", 0.6f, true);
        transientLength = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::transientLength), "Transient Length",
                                                            5.0f, 800.0f, 100.0f, "mS ", 0.25f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        out.enabled = true;
        out.resetEnvelopes = false;
        out.outputGain = 1.0f;
        out.sharpness = 7.5f;
        out.rangeDb = 60.0f;

        const float amount = value (transientAmount);
        out.amount = std::clamp (isOn (dynamicsActive) ? amount : 0.0f, -100.0f, 100.0f);

        const float x = amount * 0.01f;
        out.slowLevelDb = (x - std::clamp (x, -1.0f, 1.0f)) * 12.0f;

        const float lengthMs = value (transientLength);

        if (firstRefresh || lengthMs != out.convertedLengthMs)
        {
            const float t = std::clamp (lengthMs * 0.001f, 0.005f, 0.8f);
            out.fastAttack = 0.0001f;
            out.fastRelease = std::max (t, 0.2f);
            out.slowAttack = t + 0.0001f;
            out.slowRelease = std::max (t, 0.2f);
            out.convertedLengthMs = lengthMs;
        }

        firstRefresh = false;
    }

private:
    MapperParameterStore store;
};
