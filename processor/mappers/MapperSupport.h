#pragma once

#include "processor/OrbiskParameterIds.h"
#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"

#include <cmath>
#include <memory>
#include <vector>

// Common helpers of the parameter mappers: the parameters a mapper creates are held here
// until the processor takes them, and the mapper keeps plain pointers for reading.
class MapperParameterStore
{
public:
    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

    // Message thread, during construction; allocates.
    template <typename ParameterType, typename... Args>
    ParameterType* make (Args&&... args)
    {
        auto parameter = std::make_unique<ParameterType> (std::forward<Args> (args)...);
        auto* raw = parameter.get();
        pending.push_back (std::move (parameter));
        return raw;
    }

    // Hands every created parameter over, in creation order.
    void moveInto (ParameterList& destination)
    {
        for (auto& parameter : pending)
            destination.push_back (std::move (parameter));

        pending.clear();
    }

private:
    ParameterList pending;
};

namespace mapping
{
// 10^(dB / 20), as a power of two.
inline float decibelsToGain (float decibels) noexcept
{
    return std::exp2 (0.166096404f * decibels);
}

// Plain reads used at every refresh on the audio thread; lock-free.
inline float value (const VelnorParameterFloat* p) noexcept
{
    jassert (p != nullptr);
    return p->get();
}

inline bool isOn (const VelnorParameterBool* p) noexcept
{
    jassert (p != nullptr);
    return p->get();
}

inline int index (const VelnorParameterChoice* p) noexcept
{
    jassert (p != nullptr);
    return p->getIndex();
}

// Diode clipper drive in dB: the "character_drive" value less 12 while the character
// section is on with a clipper type other than NONE (index 0), else the idle -12 dB.
inline float clipperDriveDb (const VelnorParameterBool* characterActive, const VelnorParameterChoice* clipperType,
                             const VelnorParameterFloat* characterDrive) noexcept
{
    const bool clipping = isOn (characterActive) && index (clipperType) != 0;
    return clipping ? value (characterDrive) - 12.0f : -12.0f;
}

// Writes a 2 x 2 mixing matrix given column by column (m00, m10, m01, m11).
template <typename Matrix>
void setMatrix (Matrix& m, float m00, float m10, float m01, float m11) noexcept
{
    m (0, 0) = m00;
    m (1, 0) = m10;
    m (0, 1) = m01;
    m (1, 1) = m11;
}

inline juce::ParameterID id (const char* text) { return { text, 1 }; }
} // namespace mapping
