#pragma once

#include "dsp/Mix.h"
#include "processor/mappers/MapperSupport.h"

/** Mapper of the node "Feedback Mixer": input 0 (first echo path) at unity, input 1 (the
    repeat echo) at the feedback amounts, 100 % being unity loop gain; DC blocker on.
*/
template <int Channels, int Width>
class FeedbackMixerParameters final : public vlx::Mix::ProcessorParameters<float, Channels, Width, 2>
{
    static_assert (Channels == 2, "left and right feedback");

public:
    using Effect = vlx::Mix::EffectBase<float, Channels, Width, 2>;
    using Record = vlx::Mix::DspParameters<float, Channels, Width, 2>;
    using Frame = typename Record::Frame;
    using BandList = typename Effect::BandList;
    using ParameterList = typename Effect::ParameterList;

    // Processor-owned, set by the processor.
    VelnorParameterBool* feedbackLink = nullptr;

    VelnorParameterFloat* feedbackLeft = nullptr;
    VelnorParameterFloat* feedbackRight = nullptr;

    void createParameters (const juce::String&) override
    {
        if (feedbackLeft != nullptr)
            return;

        feedbackLeft = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::feedbackLeft), "Feedback L",
                                                         0.0f, 200.0f, 0.0f, " %", 0.5f, false);
        feedbackRight = store.make<VelnorParameterFloat> (mapping::id (OrbiskParameterIds::feedbackRight), "Feedback R",
                                                          0.0f, 200.0f, 0.0f, " %", 0.5f, false);
    }

    void addParameters (ParameterList& destination) override { store.moveInto (destination); }

    void updateDspParameters (Record& out, float, const BandList&) override
    {
        using namespace mapping;

        const float left = value (feedbackLeft);
        const float right = isOn (feedbackLink) ? left : value (feedbackRight);

        out.gains[0] = Frame::Ones();
        out.gains[1] = Frame (left * 0.01f, right * 0.01f);
        out.dcBlock = true;
    }

private:
    MapperParameterStore store;
};
