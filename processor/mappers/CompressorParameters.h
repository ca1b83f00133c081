#pragma once

#include "dsp/Dynamics.h"
#include "processor/mappers/MapperSupport.h"

/** Mapper of "Compressor" and "Compressor Dry" (one record for both): "compressor_amount"
    lowers the threshold to -30 dB and adds up to 9 dB make-up; with the dynamics section
    off only levels around 0 dB and above are caught.
*/
template <int Channels, int Width>
class CompressorParameters final : public vlx::Dynamics::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::Dynamics::EffectBase<float, Channels, Width>;
    using Record = vlx::Dynamics::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;

    // Processor-owned, set by the processor.
    VelnorParameterBool* dynamicsActive = nullptr;
    VelnorParameterFloat* compressorAmount = nullptr;

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        const float a = isOn (dynamicsActive) ? value (compressorAmount) * 0.01f : 0.0f;
        out.thresholdDb = -30.0f * a;
        out.lowerSlope = 1.0f;
        out.upperSlope = 0.142857149f; // 1:7
        out.kneeDb = 12.0f;
        out.makeupDb = 9.0f * a;
    }
};
