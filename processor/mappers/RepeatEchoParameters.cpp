#include "processor/mappers/RepeatEchoParameters.h"

template <int Channels, int Width>
void RepeatEchoParameters<Channels, Width>::updateDspParameters (Record& out, float, const BandList&)
{
    const bool linked = firstEcho != nullptr && mapping::isOn (echoLink);

    if (linked)
        this->fillRecord (out, *firstEcho);
    else
        this->fillRecord (out, *this);

    if (this->exchange == nullptr)
        return;

    using Frame = typename Record::Frame;
    out.delayCallback = [this] (Frame echoMs, float latencyMs) -> Frame
    {
        return this->exchange->reportRepeatEcho (echoMs, latencyMs);
    };
}

template class RepeatEchoParameters<2, 1>;
