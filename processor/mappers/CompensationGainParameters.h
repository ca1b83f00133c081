#pragma once

#include "dsp/Gain.h"
#include "processor/mappers/MapperSupport.h"

/** Mapper of the node "Compensation Gain" in the feedback path: takes the diode clipper's
    positive-drive output compensation and the compressor's make-up gain back out of the
    loop, so the repeats keep their level. Creates no parameter.
*/
template <int Channels, int Width>
class CompensationGainParameters final : public vlx::Gain::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::Gain::EffectBase<float, Channels, Width>;
    using Record = vlx::Gain::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;

    // Processor-owned, set by the processor.
    VelnorParameterBool* characterActive = nullptr;
    VelnorParameterChoice* clipperType = nullptr;
    VelnorParameterFloat* characterDrive = nullptr;
    VelnorParameterBool* dynamicsActive = nullptr;
    VelnorParameterFloat* compressorAmount = nullptr;

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        const float drive = clipperDriveDb (characterActive, clipperType, characterDrive);
        const float clipperPart = drive > 0.0f ? -0.5f * drive : 0.0f;
        const float compressorPart = isOn (dynamicsActive) ? -0.09f * value (compressorAmount) : 0.0f;

        out.gain = Record::Frame::Constant (decibelsToGain (clipperPart + compressorPart));
    }
};
