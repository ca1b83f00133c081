#pragma once

#include "processor/mappers/LevelGainParameters.h"

// Mapper of the node "Output Gain": "outputlevel" in dB.
template <int Channels, int Width>
class OutputGainParameters final : public LevelGainParameters<Channels, Width>
{
public:
    OutputGainParameters() : LevelGainParameters<Channels, Width> (OrbiskParameterIds::outputLevel, "Output Level") {}
};
