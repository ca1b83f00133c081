#pragma once

#include "dsp/Asperity.h"
#include "processor/mappers/MapperSupport.h"

#include <algorithm>

/** Mapper of "Noise" and "Noise Dry" (one record for both): "Noiseamount" while the
    character section is on, and a recipe of ingredients per "Noisetype".
*/
template <int Channels, int Width>
class GritParameters final : public vlx::Asperity::ProcessorParameters<float, Channels, Width>
{
public:
    using Effect = vlx::Asperity::EffectBase<float, Channels, Width>;
    using Record = vlx::Asperity::DspParameters<float, Channels, Width>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    // Processor-owned, set by the processor.
    VelnorParameterBool* characterActive = nullptr;

    VelnorParameterFloat* noiseAmount = nullptr;
    VelnorParameterChoice* noiseType = nullptr;

    // Both nodes ask; the parameters are made once.
    void createParameters (const juce::String&) override
    {
        if (noiseAmount != nullptr && noiseType != nullptr)
            return;

        noiseAmount = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::noiseAmount), "Noise Amount",
                                                        0.0f, 100.0f, 0.0f, "%", 1.0f, false);
        noiseType = store.make<VelnorParameterChoice> (mapping::id (OrbiskParameterIds::noiseType), "Noise Type",
                                                       juce::StringArray { "GRIT", "GRIME", "BIT", "HISS" }, 0);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        out.amountPercent = isOn (characterActive) ? value (noiseAmount) : 0.0f;
        out.bitDepth = 6.0f;
        out.amountScale = 1.0f;
        out.reservedA = 0.0f;
        out.reservedB = 0.0f;

        struct Recipe { float filterHz, modNoise, hiss, saturation, crush; };
        static constexpr Recipe recipes[] = {
            { 666.0f, 100.0f, 0.0f, 0.0f, 0.0f },   // GRIT
            { 3000.0f, 30.0f, 0.0f, 100.0f, 0.0f }, // GRIME
            { 3000.0f, 0.0f, 0.0f, 0.0f, 100.0f },  // BIT
            { 3000.0f, 15.0f, 100.0f, 0.0f, 0.0f }, // HISS
        };

        const auto& recipe = recipes[std::clamp (index (noiseType), 0, 3)];
        out.noiseFilterHz = recipe.filterHz;
        out.modNoisePercent = recipe.modNoise;
        out.hissPercent = recipe.hiss;
        out.saturationPercent = recipe.saturation;
        out.crushPercent = recipe.crush;
    }

private:
    MapperParameterStore store;
};
