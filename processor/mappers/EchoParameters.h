#pragma once

#include "dsp/Delay.h"
#include "processor/EchoTimeExchange.h"
#include "processor/mappers/MapperSupport.h"

/** Shared part of the two echo mappers: the delay behaviour, modulation and spread read
    from processor-owned parameters, and the echo's own four time parameters (beats and
    milliseconds, left and right). The delay-time callback goes through EchoTimeExchange.
*/
template <int Channels, int Width>
class EchoParameters : public vlx::Delay::ProcessorParameters<float, Channels, Width>
{
    static_assert (Channels == 2 && Width == 1, "the echoes run on stereo frames");

public:
    using Record = vlx::Delay::DspParameters<float, Channels, Width>;
    using Effect = vlx::Delay::EffectBase<float, Channels, Width>;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    // Processor-owned, set by the processor before the first refresh.
    VelnorParameterChoice* delayType = nullptr;
    VelnorParameterChoice* delayMode = nullptr;
    VelnorParameterBool* channelLink = nullptr;
    VelnorParameterBool* soundstageActive = nullptr;
    VelnorParameterFloat* spread = nullptr;
    VelnorParameterFloat* modAmount = nullptr;
    VelnorParameterFloat* delayModAmount = nullptr;
    VelnorParameterFloat* modRate = nullptr;
    VelnorParameterFloat* grainSpray = nullptr;
    VelnorParameterFloat* grainSize = nullptr;
    EchoTimeExchange* exchange = nullptr;

    // Created by createParameters; owned by the processor's list after addParameters.
    VelnorParameterFloat* beatsLeft = nullptr;
    VelnorParameterFloat* beatsRight = nullptr;
    VelnorParameterFloat* timeLeft = nullptr;
    VelnorParameterFloat* timeRight = nullptr;

    void createParameters (const juce::String& effectName) override;
    void addParameters (ParameterList& destination) override;

protected:
    // `idPrefix` "first_echo" gives "first_echo_beats_left"; `namePrefix` "First Echo"
    // gives "First Echo Beats L".
    EchoParameters (const char* idPrefix, const char* namePrefix);

    // Fills every field but the callback, taking the times from `timeSource` (this echo
    // or, with the echo link, the first echo) and the spread offsets from this echo.
    void fillRecord (Record& out, const EchoParameters& timeSource) const noexcept;

private:
    juce::String idPrefix, namePrefix;
    MapperParameterStore store;
};

extern template class EchoParameters<2, 1>;
