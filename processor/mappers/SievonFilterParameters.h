#pragma once

#include "dsp/Sievon.h"
#include "processor/mappers/MapperSupport.h"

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

    enum Mode { slope = 0, reso, notch, combo, scoop };

    // Processor-owned, set by the processor: the section switch, this side's mode and
    // shape, and both corner frequencies (an ordered pair, high-pass <= low-pass).
    VelnorParameterBool* filterActive = nullptr;
    VelnorParameterChoice* mode = nullptr;
    VelnorParameterFloat* shape = nullptr;
    VelnorParameterFloat* highpassFreq = nullptr;
    VelnorParameterFloat* lowpassFreq = nullptr;

    static constexpr bool actsIn (int filterMode) noexcept
    {
        const bool onceOnly = filterMode == reso || filterMode == combo;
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

        const float s = value (shape);
        // Reciprocal of half the octaves between the corners; infinite when they meet
        // (the filter limits its Q).
        const float w = 2.0f / std::log2 (lp / hp);
        const float sideSign = IsHighpass ? 1.0f : -1.0f;

        switch (m)
        {
            case slope:
                out.q = std::min (w, 1.0f);
                out.lowHighMix = sideSign * (50.0f + 0.5f * s);
                out.bandMix = -50.0f - 0.5f * s;
                break;

            case reso:
                out.q = s > 0.0f ? 0.707f + 0.07293f * s : 0.707f + 0.00507f * s;
                out.lowHighMix = sideSign * 100.0f;
                out.bandMix = -100.0f;
                break;

            case notch:
                out.q = std::max (w, 0.5f);
                out.lowHighMix = 0.0f;
                out.bandMix = -50.0f - 0.5f * s;
                break;

            case combo:
                out.q = s > 0.0f ? 0.701f + 0.03299f * s : 0.701f;
                out.lowHighMix = sideSign * (s < 0.0f ? 100.0f + s : 100.0f);
                out.bandMix = -100.0f;
                break;

            default: // scoop
                out.q = 0.707f;
                out.lowHighMix = 0.0f;
                out.bandMix = -50.0f - 0.5f * s;
                break;
        }
    }
};
