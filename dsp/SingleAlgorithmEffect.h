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
template <typename EffectBaseType, typename AlgorithmType, EffectKindName kindName, int numInputs = 1>
class SingleAlgorithmEffect : public OwnedAlgorithmEffect<EffectBaseType, AlgorithmType, kindName, numInputs>
{
public:
    using SingleAlgorithmEffect::OwnedAlgorithmEffect::OwnedAlgorithmEffect;

    // Builds a fresh Algorithm, marked for tuning; allocates.
    void prepareImpl (const std::vector<float>&, int, bool, float) override
    {
        this->algorithm = std::make_unique<AlgorithmType>();
        tunedRate = 0.0f;
    }

    // Below this rate the 10 ms smoothing coefficients would take fastExp2 out of its range;
    // no host runs there, so the node stays silent instead.
    static constexpr float minimumSampleRate = 1000.0f;

    typename EffectBaseType::Algorithm* getAlgorithm (float sampleRate) override
    {
        if (this->algorithm == nullptr || ! (std::isfinite (sampleRate) && sampleRate >= minimumSampleRate))
            return nullptr;

        if (sampleRate != tunedRate)
        {
            this->algorithm->tune (sampleRate);
            tunedRate = sampleRate;
        }
        return this->algorithm.get();
    }

private:
    float tunedRate = 0.0f; // 0: marked for tuning
};
} // namespace vlx
