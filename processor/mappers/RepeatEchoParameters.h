#pragma once

#include "processor/mappers/FirstEchoParameters.h"

/** Mapper of the node "Repeat Echo" in the feedback loop. With "echo_link" on it takes
    the first echo's times; its spread offsets always come from its own parameters.
*/
template <int Channels, int Width>
class RepeatEchoParameters final : public EchoParameters<Channels, Width>
{
public:
    using Record = typename EchoParameters<Channels, Width>::Record;
    using BandList = typename EchoParameters<Channels, Width>::BandList;

    RepeatEchoParameters() : EchoParameters<Channels, Width> ("repeat_echo", "Repeat Echo") {}

    // Set by the processor: the first echo's mapper (built first) and "echo_link".
    FirstEchoParameters<Channels, Width>* firstEcho = nullptr;
    VelnorParameterBool* echoLink = nullptr;

    // Audio thread: no allocation, no lock.
    void updateDspParameters (Record& out, float sampleRate, const BandList& bands) override;
};

extern template class RepeatEchoParameters<2, 1>;
