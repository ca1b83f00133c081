#pragma once

#include "dsp/SlowDrive.h"
#include "processor/mappers/MapperSupport.h"

/** Mapper of the node "Slow Drive": fixed settings, with a soft curve while a clipper
    type is active and a hard one (90 %) otherwise.
*/
template <int Channels, int Width>
class SlowDriveParameters final : public vlx::SlowDrive::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::SlowDrive::EffectBase<float, Channels, Width>;
    using Record = vlx::SlowDrive::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;

    // Processor-owned, set by the processor.
    VelnorParameterBool* characterActive = nullptr;
    VelnorParameterChoice* clipperType = nullptr;

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        const bool clipping = isOn (characterActive) && index (clipperType) != 0;
        out.driveDb = 3.0f;
        out.hardnessPercent = clipping ? 0.0f : 90.0f;
        out.rmsLevelDb = 0.0f;
        out.rmsAttackMs = 60.0f;
        out.rmsReleaseMs = 100.0f;
        out.highpassHz = 50.0f;
        out.headroomDb = 9.0f;
        out.outputGain = 0.707945764f; // -3 dB
    }
};
