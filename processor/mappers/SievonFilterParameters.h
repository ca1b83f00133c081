#pragma once

#include "dsp/Sievon.h"
#include "processor/mappers/MapperSupport.h"
#include "processor/mappers/SievonFilterShape.h"

#include <algorithm>
#include <cmath>

/** Shared law of the six filter mappers. Each filter side (high-pass or low-pass) has three
    instances: 0 "Out" after the first echo, 1 "In" inside the feedback loop, 2 "Dry" on the
    processed dry path. The mode picks the instance that filters: RESO and COMBO act once
    (Out and Dry), SLOPE, NOTCH and SCOOP on every repeat (In); the others pass through.
*/
template <int Channels, int Width, int Instance, bool IsHighpass>
class SievonFilterParameters : public vlx::Sievon::ProcessorParameters<float, Channels, Width>
{
    static_assert (Instance >= 0 && Instance <= 2, "instances: 0 out, 1 in, 2 dry");

public:
    using Effect = vlx::Sievon::EffectBase<float, Channels, Width>;
    using Record = vlx::Sievon::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;

    // Processor-owned, set by the processor: the section switch, this side's mode and
    // shape, and both corner frequencies (an ordered pair, high-pass <= low-pass).
    VelnorParameterBool* filterActive = nullptr;
    VelnorParameterChoice* mode = nullptr;
    VelnorParameterFloat* shape = nullptr;
    VelnorParameterFloat* highpassFreq = nullptr;
    VelnorParameterFloat* lowpassFreq = nullptr;

    static constexpr bool actsIn (int filterMode) noexcept
    {
        const bool onceOnly = filterMode == SievonFilterShape::reso || filterMode == SievonFilterShape::combo;
        return Instance == 1 ? ! onceOnly : onceOnly;
    }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        const float hp = value (highpassFreq);
        const float lp = value (lowpassFreq);
        out.frequency = IsHighpass ? hp : lp;

        const int m = index (mode);

        if (! actsIn (m))
        {
            out.enabled = false;
            return;
        }

        out.enabled = isOn (filterActive);

        // Reciprocal of half the octaves between the corners; infinite when they meet
        // (the filter limits its Q).
        const float w = 2.0f / std::log2 (lp / hp);
        const auto setting = SievonFilterShape::settingFor (m, value (shape), w, IsHighpass);
        out.q = setting.q;
        out.lowHighMix = setting.lowHighMix;
        out.bandMix = setting.bandMix;
    }
};
