#pragma once

#include "dsp/DisplayChannelBase.h"

// One metered channel's display state in decibels, with a -144 dB floor: levels at or
// below the floor (silence included) read -144, never minus infinity.
class DisplayChannelDB : public DisplayChannelBase<DisplayChannelDB>
{
public:
    static constexpr float floorLevel = 6.3095761e-8f;
    static constexpr float floorDb = -144.0f;

    // Allocates the ring; construct off the audio thread.
    explicit DisplayChannelDB (int ringSize = 1);

    float toDisplay (float linear) const noexcept;
};
