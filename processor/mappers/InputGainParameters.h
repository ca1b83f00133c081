#pragma once

#include "processor/mappers/LevelGainParameters.h"

// Mapper of the node "Input Gain": "inputlevel" in dB.
template <int Channels, int Width>
class InputGainParameters final : public LevelGainParameters<Channels, Width>
{
public:
    InputGainParameters() : LevelGainParameters<Channels, Width> (OrbiskParameterIds::inputLevel, "Input Level") {}
};
