#include "dsp/DisplayChannelDB.h"

#include <cmath>

DisplayChannelDB::DisplayChannelDB (int ringSize)
    : DisplayChannelBase<DisplayChannelDB> (ringSize)
{
    reset();
}

float DisplayChannelDB::toDisplay (float linear) const noexcept
{
    const float magnitude = std::abs (linear);
    // Written so that NaN also lands on the floor.
    if (! (magnitude > floorLevel))
        return floorDb;
    return 20.0f * std::log10 (magnitude);
}
