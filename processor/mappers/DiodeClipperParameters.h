#pragma once

#include "dsp/DiodeClip.h"
#include "processor/mappers/MapperSupport.h"

/** Mapper of "Diode Clipper" and "Diode Clipper Dry" (one record for both). With the
    character section off or clipper type NONE the clipper idles at -12 dB drive with the
    12 dB given back; the filter section sets its corners unless a side is in SCOOP mode.
*/
template <int Channels, int Width>
class DiodeClipperParameters final : public vlx::DiodeClip::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::DiodeClip::EffectBase<float, Channels, Width>;
    using Record = vlx::DiodeClip::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;

    static constexpr int scoopMode = 4;

    // Processor-owned, set by the processor.
    VelnorParameterBool* characterActive = nullptr;
    VelnorParameterFloat* characterDrive = nullptr;
    VelnorParameterBool* filterActive = nullptr;
    VelnorParameterFloat* highpassFreq = nullptr;
    VelnorParameterChoice* highpassMode = nullptr;
    VelnorParameterFloat* lowpassFreq = nullptr;
    VelnorParameterChoice* lowpassMode = nullptr;
    VelnorParameterChoice* clipperType = nullptr;

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        const float drive = clipperDriveDb (characterActive, clipperType, characterDrive);
        out.driveDb = drive;
        out.outputGainDb = drive > 0.0f ? -0.5f * drive : -drive;

        const bool filters = isOn (filterActive);
        out.highpassHz = filters && index (highpassMode) != scoopMode ? value (highpassFreq)
                                                                      : highpassFreq->getNormalisableRange().start;
        out.lowpassHz = filters && index (lowpassMode) != scoopMode ? value (lowpassFreq)
                                                                    : lowpassFreq->getNormalisableRange().end;

        out.clipperType = isOn (characterActive) ? static_cast<unsigned int> (index (clipperType)) : 0u;
    }
};
