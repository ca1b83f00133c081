#pragma once

#include "dsp/Envelope.h"
#include "processor/mappers/MapperSupport.h"

// Mapper of "Compressor Env" and "Compressor Env Dry": fixed detector settings.
template <int Channels, int Width>
class CompressorEnvelopeParameters final : public vlx::Envelope::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::Envelope::EffectBase<float, Channels, Width>;
    using Record = vlx::Envelope::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        out.detectorType = 1;
        out.attackMs = 8.61f;
        out.releaseMs = 108.53f;
        out.exponent = 6.7f;
        out.stereoLinkPercent = 0.0f;
    }
};
