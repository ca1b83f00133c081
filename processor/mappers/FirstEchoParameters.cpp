#include "processor/mappers/FirstEchoParameters.h"

template <int Channels, int Width>
void FirstEchoParameters<Channels, Width>::updateDspParameters (Record& out, float, const BandList&)
{
    this->fillRecord (out, *this);

    if (this->exchange == nullptr)
        return;

    using Frame = typename Record::Frame;
    out.delayCallback = [this] (Frame echoMs, float latencyMs) -> Frame
    {
        return this->exchange->reportFirstEcho (echoMs, latencyMs);
    };
}

template class FirstEchoParameters<2, 1>;
