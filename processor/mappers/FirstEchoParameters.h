#pragma once

#include "processor/mappers/EchoParameters.h"

/** Mapper of the node "First Echo": its own times, and a callback that reports them to
    EchoTimeExchange and takes back the line times of the latest diffusion refresh.
*/
template <int Channels, int Width>
class FirstEchoParameters final : public EchoParameters<Channels, Width>
{
public:
    using Record = typename EchoParameters<Channels, Width>::Record;
    using BandList = typename EchoParameters<Channels, Width>::BandList;

    FirstEchoParameters() : EchoParameters<Channels, Width> ("first_echo", "First Echo") {}

    // Audio thread: no allocation (the callback holds one pointer, inside the function
    // object's own storage) and no lock.
    void updateDspParameters (Record& out, float sampleRate, const BandList& bands) override;
};

extern template class FirstEchoParameters<2, 1>;
