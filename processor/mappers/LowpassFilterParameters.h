#pragma once

#include "processor/mappers/SievonFilterParameters.h"

// Mapper of "LP Filter Out" (Instance 0), "LP Filter In" (1) and "LP Filter Dry" (2).
template <int Channels, int Width, int Instance>
class LowpassFilterParameters final : public SievonFilterParameters<Channels, Width, Instance, false>
{
};
