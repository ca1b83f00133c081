#pragma once

#include "processor/mappers/SievonFilterParameters.h"

// Mapper of "HP Filter Out" (Instance 0), "HP Filter In" (1) and "HP Filter Dry" (2).
template <int Channels, int Width, int Instance>
class HighpassFilterParameters final : public SievonFilterParameters<Channels, Width, Instance, true>
{
};
