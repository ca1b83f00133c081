#include "dsp/ChannelMixer.h"
#include "dsp/Gain.h"
#include "dsp/Mix.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Cost of the graph's pull machinery: a chain of small effects with a feedback loop,
// shaped like the plug-in's graph (about thirty nodes), at several host block sizes.
namespace
{
using Graph = vlx::AudioGraph<2>;
using Frame = Graph::Frame;

template <typename Interface, typename Parameters>
class FixedMapper : public Interface
{
public:
    explicit FixedMapper (Parameters p) : parameters (p) {}
    void updateDspParameters (Parameters& destination, float, const Graph::BandList&) override { destination = parameters; }
    Parameters parameters;
};

struct BenchGraph
{
    using GainFx = vlx::Gain::Effect<float, 2, 1>;
    using MixerFx = vlx::ChannelMixer::Effect<float, 2, 1>;
    using MixFx = vlx::Mix::Effect<float, 2, 1, 2>;

    BenchGraph()
    {
        vlx::Gain::DspParameters<float, 2, 1> gain;
        gain.gain = Frame (0.9f, 0.9f);
        vlx::Mix::DspParameters<float, 2, 1, 2> mix;
        mix.gains = { Frame (1.0f, 1.0f), Frame (0.5f, 0.5f) };
        mix.dcBlock = true;

        auto gainMapper = std::make_shared<FixedMapper<vlx::Gain::ProcessorParameters<float, 2, 1>, decltype (gain)>> (gain);
        auto mixerMapper = std::make_shared<FixedMapper<vlx::ChannelMixer::ProcessorParameters<float, 2, 1>,
                                                        vlx::ChannelMixer::DspParameters<float, 2, 1>>> (
            vlx::ChannelMixer::DspParameters<float, 2, 1>());
        auto mixMapper = std::make_shared<FixedMapper<vlx::Mix::ProcessorParameters<float, 2, 1, 2>, decltype (mix)>> (mix);

        Graph::StereoNode* previous = &graph.mainInput;
        for (int i = 0; i < 10; ++i)
        {
            auto& g = *gains.emplace_back (std::make_unique<GainFx> ("Gain", gainMapper));
            auto& m = *mixes.emplace_back (std::make_unique<MixFx> ("Mix", mixMapper));
            auto& c = *mixers.emplace_back (std::make_unique<MixerFx> ("Mixer", mixerMapper));
            Graph::connect (*previous, 0, g, 0);
            Graph::connect (g, 0, m, 0);
            Graph::connect (c, 0, m, 1); // feedback: the mixer reads back its own path one cycle late
            Graph::connect (m, 0, c, 0);
            previous = &c;
        }
        Graph::connect (*previous, 0, graph.outputNode, 0);
        prepared = graph.prepare (48000.0f);
    }

    Graph graph;
    bool prepared = false;
    std::vector<std::unique_ptr<GainFx>> gains;
    std::vector<std::unique_ptr<MixFx>> mixes;
    std::vector<std::unique_ptr<MixerFx>> mixers;
};

void pullGraph (benchmark::State& state)
{
    BenchGraph bench;
    if (! bench.prepared)
    {
        state.SkipWithError ("graph not prepared");
        return;
    }

    const auto blockSize = static_cast<int> (state.range (0));
    std::vector<float> left (static_cast<size_t> (blockSize), 0.1f), right (left);
    float* channels[] = { left.data(), right.data() };
    const juce::AudioPlayHead::PositionInfo position;

    for (auto _ : state)
    {
        bench.graph.process (channels, blockSize, 2, 2, 48000, position);
        benchmark::DoNotOptimize (left.data());
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["frames/s"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                     benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (pullGraph)->Arg (1)->Arg (32)->Arg (128)->Arg (513);
