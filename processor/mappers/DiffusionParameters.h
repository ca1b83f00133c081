#pragma once

#include "dsp/Drenchel.h"
#include "processor/EchoTimeExchange.h"
#include "processor/mappers/MapperSupport.h"

#include <algorithm>
#include <cmath>

/** Mapper of the node "Decay", the six-stage diffuser. Besides mix and decay it takes the
    alignment delay from EchoTimeExchange at every refresh: the diffuser delays its output
    by the shortest echo time (at most 150 ms) and both echo lines run that much shorter.
*/
template <int Channels, int Width>
class DiffusionParameters final : public vlx::Drenchel::ProcessorParameters<float, Channels, Width, 6, 2>
{
public:
    using Effect = vlx::Drenchel::EffectBase<float, Channels, Width, 6, 2>;
    using Record = vlx::Drenchel::DspParameters<float, Channels, Width, 6, 2>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    // Processor-owned, set by the processor.
    VelnorParameterChoice* delayType = nullptr;
    VelnorParameterBool* soundstageActive = nullptr;
    float minimumDelayMs = 4.0f;
    float sizeMs = 160.0f;

    VelnorParameterFloat* drenchelMix = nullptr;
    VelnorParameterFloat* drenchelFeedback = nullptr;

    // Processor-owned; without it no alignment takes place.
    EchoTimeExchange* exchange = nullptr;

    void createParameters (const juce::String&) override
    {
        if (drenchelMix != nullptr)
            return;

        drenchelMix = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::drenchelMix), "Reverb Mix", 0.0f, 100.0f, 0.0f, "%", 1.0f, false);
        drenchelFeedback = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::drenchelFeedback), "Reverb Decay",
                                                             0.0f, 100.0f, 85.0f, "%", 1.0f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        // Stage lengths spread between lo and hi along (i / 5)^3.33, pre-delays along (i / 5)^3.20.
        static constexpr float lineFractions[] = { 0.0f, 0.004698741f, 0.047272068f, 0.182432175f, 0.475584298f, 1.0f };
        static constexpr float preDelayFractions[] = { 0.0f, 0.005779054f, 0.053182982f, 0.194817171f, 0.489427567f, 1.0f };

        const float a = minimumDelayMs, b = sizeMs;
        const float lo = std::max (a, 0.179775f * b);
        const float hi = std::min (b, 0.320225f * b);
        const float preLo = std::max (2.0f * a, 0.008984081f * b);
        const float preHi = std::min (2.0f * b, 0.076415919f * b);

        for (size_t i = 0; i < 6; ++i)
        {
            out.lineLeftMs[i] = out.lineRightMs[i] = lo + (hi - lo) * lineFractions[i];
            out.stagePreDelayLeftMs[i] = out.stagePreDelayRightMs[i] = preLo + (preHi - preLo) * preDelayFractions[i];
        }

        out.mix = isOn (soundstageActive) ? value (drenchelMix) : 0.0f;
        out.preDelayMs = 0.0f;
        out.decay = 10.0f + 89.0f * std::sqrt (std::sqrt (value (drenchelFeedback) * 0.01f));

        out.size = 50.0f;
        out.modulation = 100.0f;
        out.lowFreq = 0.0f;
        out.highFreq = 20000.0f;
        out.color = 0.0f;
        out.wetLevel = 100.0f;
        out.decayCurve = 100.0f;
        out.scatter = index (delayType) == 3 ? 0.0f : 60.05f;

        out.alignDelayMs = exchange != nullptr ? exchange->consumeAlignment() : 0.0f;
    }

private:
    MapperParameterStore store;
};
