#include "dsp/Dynamics.h"
#include "dsp/Envelope.h"
#include "dsp/Sievon.h"
#include "dsp/Transient.h"

#include "GraphHarness.h"
#include "SignalProbe.h"
#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>

namespace
{
using Graph = vlx::AudioGraph<2>;
template <typename Effect>
using MapperOf = graphharness::CopyMapper<typename Effect::ProcessorParameters, typename Effect::DspParameters>;

using TransientEffect = vlx::Transient::Effect<float, 2, 1>;
using FilterEffect = vlx::Sievon::Effect<float, 2, 1>;
using EnvelopeEffect = vlx::Envelope::Effect<float, 2, 1>;
using DynamicsEffect = vlx::Dynamics::Effect<float, 2, 1>;

// INPUT -> Transient -> LP filter -> Compressor (keyed by its envelope of the filter) -> OUTPUT,
// with the records the mappers write for an idle transient shaper, an open low-pass and
// "compressor_amount" 100.
struct CompressorChain
{
    CompressorChain()
    {
        transientMapper->next.amount = 0.0f;
        filterMapper->next.frequency = 20000.0f;
        filterMapper->next.lowHighMix = -100.0f;
        filterMapper->next.bandMix = -100.0f;
        envelopeMapper->next = { 1, 8.61f, 108.53f, 6.7f, 0.0f, 0.0f };
        dynamicsMapper->next = { -30.0f, 1.0f, 1.0f / 7.0f, 12.0f, 9.0f };

        Graph::connect (graph.mainInput, 0, transient, 0);
        Graph::connect (transient, 0, filter, 0);
        Graph::connect (filter, 0, envelope, 0);
        Graph::connect (filter, 0, compressor, 0);
        Graph::connect (envelope, 0, compressor, 1);
        Graph::connect (compressor, 0, graph.outputNode, 0);
    }

    std::shared_ptr<MapperOf<TransientEffect>> transientMapper = std::make_shared<MapperOf<TransientEffect>>();
    std::shared_ptr<MapperOf<FilterEffect>> filterMapper = std::make_shared<MapperOf<FilterEffect>>();
    std::shared_ptr<MapperOf<EnvelopeEffect>> envelopeMapper = std::make_shared<MapperOf<EnvelopeEffect>>();
    std::shared_ptr<MapperOf<DynamicsEffect>> dynamicsMapper = std::make_shared<MapperOf<DynamicsEffect>>();
    TransientEffect transient { "Transient", transientMapper };
    FilterEffect filter { "LP Filter Out", filterMapper };
    EnvelopeEffect envelope { "Compressor Env", envelopeMapper };
    DynamicsEffect compressor { "Compressor", dynamicsMapper };
    Graph graph;
};
} // namespace

TEST (DynamicsChain, CompressesAFullScaleSineInTheGraphWithoutAllocating)
{
    for (const float rate : { 44100.0f, 96000.0f })
    {
        CompressorChain chain;
        ASSERT_TRUE (chain.graph.prepare (rate));

        const auto n = static_cast<std::size_t> (rate * 1.5f);
        auto signal = signalprobe::sine (997.0, rate, (int) n);
        graphharness::Stereo buffer (n);
        buffer.left = signal;
        buffer.right = signal;

        const auto& mixedBlocks = graphharness::blockPatterns().back().sizes;
        int violations = -1;
        {
            NoAllocationScope scope;
            graphharness::runBlocks (chain.graph, buffer, mixedBlocks, (int) rate);
            violations = scope.violations();
        }
        EXPECT_EQ (violations, 0) << rate;

        // A sine's envelope lies between its peak (0 dB) and its RMS (-3 dB); the compressor
        // then applies -16.7 - 6/7 x (envelope dB): -16.7 to -14.1 dB.
        const double rms = signalprobe::toDb (signalprobe::rms (buffer.left, n - n / 4, n));
        EXPECT_GT (rms, -3.01 - 16.72) << rate;
        EXPECT_LT (rms, -3.01 - 14.13) << rate;
        EXPECT_EQ (chain.envelope.getName(), "Compressor Env");
    }
}
