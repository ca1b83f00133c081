#pragma once

#include "dsp/AudioEffect.h"

#include <cmath>
#include <memory>
#include <vector>

namespace vlx
{
/** Effect that keeps one Algorithm for every rate and re-tunes it on the audio thread when
    the rate it is asked for changes. `AlgorithmType` provides `tune (float rate)`, which must
    not allocate, and a default constructor that sets it up for 48 kHz.
*/
template <typename EffectBaseType, typename AlgorithmType>
class SingleAlgorithmEffect : public EffectBaseType
{
public:
    using EffectBaseType::EffectBaseType;

    // Builds a fresh Algorithm, marked for tuning; allocates.
    void prepareImpl (const std::vector<float>&, int, bool, float) override
    {
        algorithm = std::make_unique<AlgorithmType>();
        tunedRate = 0.0f;
    }

    void releaseImpl() override
    {
        EffectBaseType::releaseImpl();
        algorithm.reset();
    }

    void onTick() override
    {
        if (algorithm != nullptr)
            algorithm->onTick (this->dspParameters, this->dspMeters);
    }

    // Below this rate the 10 ms smoothing coefficients would take fastExp2 out of its range;
    // no host runs there, so the node stays silent instead.
    static constexpr float minimumSampleRate = 1000.0f;

    typename EffectBaseType::Algorithm* getAlgorithm (float sampleRate) override
    {
        if (algorithm == nullptr || ! (std::isfinite (sampleRate) && sampleRate >= minimumSampleRate))
            return nullptr;

        if (sampleRate != tunedRate)
        {
            algorithm->tune (sampleRate);
            tunedRate = sampleRate;
        }
        return algorithm.get();
    }

    AlgorithmType* getTypedAlgorithm() const noexcept { return algorithm.get(); }

private:
    std::unique_ptr<AlgorithmType> algorithm;
    float tunedRate = 0.0f; // 0: marked for tuning
};
} // namespace vlx
