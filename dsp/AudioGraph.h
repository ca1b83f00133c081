#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace juce
{
class RangedAudioParameter;
class Component;
} // namespace juce

namespace vlx
{
/** Pull-based graph of nodes with stereo-frame ports on a 128-frame cycle.

    The host code writes a block into `mainInput` and pulls `outputNode`, which pulls its
    upstream nodes recursively, in chunks that never cross a cycle boundary, so the graph
    adds no latency. A node reached again inside its own pull delivers its previous cycle
    (a feedback connection is exactly one cycle, 128 frames, late). A 50 ms timer ticks
    every node on the message thread for housekeeping.
*/
template <int NumChannels>
class AudioGraph : public juce::Timer
{
public:
    static_assert (NumChannels > 0);
    static constexpr int numChannels = NumChannels;

    // Frequency range in Hz that a node publishes downstream.
    struct Band
    {
        float low = 0.0f;
        float high = 0.0f;
    };

    using BandList = std::vector<Band>;

    // Makes `destination` hold the bands first .. last, copying only when they differ: from
    // chunk to chunk they almost never do, so a pull mostly compares (audio thread). True
    // when it copied.
    static bool copyBands (BandList& destination, typename BandList::const_iterator first,
                           typename BandList::const_iterator last) noexcept
    {
        const auto same = [] (const Band& a, const Band& b) { return a.low == b.low && a.high == b.high; };
        if (static_cast<std::ptrdiff_t> (destination.size()) == last - first
            && std::equal (first, last, destination.begin(), same))
            return false;
        destination.assign (first, last);
        return true;
    }

    static void setSingleBand (BandList& destination, Band band) noexcept
    {
        if (destination.size() == 1 && destination.front().low == band.low && destination.front().high == band.high)
            return;
        destination.assign (1, band);
    }
    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

    // Band lists keep this much capacity from prepare on, so copying them during a pull
    // never allocates.
    static constexpr int bandCapacity = 8;

    class NodeBase;
    struct PullOrder;

    // Upstream node and key (input port index * 2^32 + upstream output port index).
    using Connection = std::pair<NodeBase*, std::uint64_t>;

    /** Abstract node interface. The graph, the ports and the processor only talk to nodes
        through it; `Node` below implements the traversal, concrete nodes the `...Impl` parts.
    */
    class NodeBase
    {
    public:
        virtual ~NodeBase() = default;

        virtual juce::String getName() const = 0;
        virtual int getNumInputs() const = 0;
        virtual int getNumOutputs() const = 0;
        virtual int getInputWidth() const = 0;
        virtual int getOutputWidth() const = 0;

        // Builds buffers and per-rate state for this node and everything upstream; may allocate.
        // `flag` is handed on to prepareImpl unchanged and read by no node of this system.
        virtual void prepare (const std::vector<float>& sampleRates, int maxBlockSize, bool flag, float sampleRate) = 0;
        virtual void prepareImpl (const std::vector<float>& sampleRates, int maxBlockSize, bool flag, float sampleRate) = 0;
        virtual void reset (int numFrames) = 0;
        virtual void resetImpl() = 0;
        virtual void release() = 0;
        virtual void releaseImpl() = 0;
        // Audio thread: processes one chunk (frames startFrame .. startFrame + numFrames - 1 of the cycle).
        virtual void process (int sampleRate, int numFrames, int startFrame, void* context, int blockId, bool refresh) = 0;
        virtual void tick (int tickCount) = 0;
        virtual void onTick() = 0;
        virtual void processImpl (int sampleRate, int numFrames, int startFrame, void* context, bool refresh) = 0;
        virtual void collectParameters (ParameterList& destination) = 0;
        virtual void addParameters (ParameterList& destination) = 0;
        // Optional editor component for the node, owned by the caller; null when there is none.
        virtual juce::Component* createParameterPage (void* pageContext) = 0;
        virtual std::vector<Connection> getConnections() const = 0;
        // The bands this node publishes on its outputs, written into `destination` without
        // allocating while its capacity suffices (audio thread).
        virtual void getBands (float sampleRate, BandList& destination) const = 0;

        // Convenience copy of getBands (may allocate).
        BandList getBandList (float sampleRate) const
        {
            BandList result;
            getBands (sampleRate, result);
            return result;
        }

        // Appends this node and what it pulls to `order`, in the order a pull runs them
        // (prepare time; may allocate). A node kind that cannot say marks the order incomplete.
        virtual void appendPullOrder (PullOrder& order) { order.complete = false; }

        // Audio thread: this node's share of a pull that walks a PullOrder, everything it
        // reads upstream having run already. Without `withBands` the band lists are left as
        // they are. True when a band list of the node or of its input ports changed.
        virtual bool processInOrder (int /*sampleRate*/, int /*numFrames*/, int /*startFrame*/, void* /*context*/,
                                     int /*blockId*/, bool /*refresh*/, bool /*withBands*/)
        {
            return false;
        }

        // True when getBands hands on nothing but the bands this node's own pulls left it, or
        // a fixed list for the rate: a chunk that changed no node's or port's bands then
        // leaves every later chunk at the same rate nothing to change either.
        virtual bool bandsFollowPulls() const noexcept { return false; }
    };

    /** The nodes a pull of the output node runs, flattened once at prepare: walking `nodes`
        front to back does what the recursive pull does, chunk after chunk, without its
        guards. A node reached again inside its own pull is not repeated, so its consumer
        reads what it left in the previous cycle, as in the recursion.
    */
    struct PullOrder
    {
        std::vector<NodeBase*> nodes;
        // Nodes whose pull is in progress while the order is built.
        std::vector<const NodeBase*> open;
        // Every buffer the walk touches holds at least this many frames.
        int frames = std::numeric_limits<int>::max();
        bool complete = true;
        // Every node in the order, and every node feeding one, follows its pulls' bands.
        bool bandsFollowPulls = true;

        bool contains (const NodeBase* node) const noexcept
        {
            return std::find (nodes.begin(), nodes.end(), node) != nodes.end()
                   || std::find (open.begin(), open.end(), node) != open.end();
        }
    };

    //==============================================================================
    /** What both port kinds hold: the owner, the index, a cycle buffer and a band list. */
    template <typename T, int Width>
    class Port
    {
    public:
        using SampleType = T;
        using Frame = Eigen::Array<T, NumChannels, Width>;
        static constexpr int width = Width;

        Port (NodeBase* ownerNode, int portIndex) : owner (ownerNode), index (portIndex) {}
        virtual ~Port() = default;
        Port (Port&&) noexcept = default;
        Port& operator= (Port&&) noexcept = default;

        bool hasBuffer() const noexcept { return ! buffer.empty(); }
        int getBufferSize() const noexcept { return static_cast<int> (buffer.size()); }

        // Zero-filled buffer of numFrames frames, and room for the band lists; allocates.
        void allocate (int numFrames)
        {
            buffer.assign (static_cast<size_t> (std::max (numFrames, 0)), Frame::Zero());
            bands.reserve (bandCapacity);
        }

        void free()
        {
            std::vector<Frame>().swap (buffer);
        }

        NodeBase* owner = nullptr;
        int index = 0;
        std::vector<Frame> buffer;
        BandList bands;
    };

    /** Output port: what its owner produced, at the chunk's positions of the cycle; it keeps
        its contents from cycle to cycle (the memory of feedback connections).
    */
    template <typename T, int Width>
    class Output : public Port<T, Width>
    {
    public:
        using Port<T, Width>::Port;

        // Zeroes the first numFrames frames (fewer when the buffer is shorter).
        void clear (int numFrames) noexcept
        {
            const auto n = std::clamp (numFrames, 0, this->getBufferSize());
            std::fill_n (this->buffer.begin(), n, Port<T, Width>::Frame::Zero());
        }
    };

    //==============================================================================
    /** Input port: the sum of its upstream output ports at the chunk's positions. */
    template <typename T, int Width>
    class Input : public Port<T, Width>
    {
    public:
        using Frame = typename Port<T, Width>::Frame;
        using OutputPort = Output<T, Width>;
        using Port<T, Width>::Port;
        using Port<T, Width>::buffer;
        using Port<T, Width>::bands;

        // Appends an upstream port; connecting the same pair twice leaves one connection.
        // Message thread, before the first prepare; may allocate.
        void connect (OutputPort* upstream)
        {
            if (upstream == nullptr)
            {
                jassertfalse;
                return;
            }

            if (std::find (connections.begin(), connections.end(), upstream) == connections.end())
                connections.push_back (upstream);
        }

        // Audio thread: runs the upstream nodes and gathers their frames for this chunk.
        void pull (int sampleRate, int numFrames, int startFrame, void* context, int blockId, bool refresh)
        {
            if (numFrames <= 0 || startFrame < 0 || startFrame + numFrames > this->getBufferSize())
            {
                jassertfalse;
                return;
            }

            // Gathering after every upstream node has run reads what gathering after each
            // would: a node runs once per chunk and one still pulling has not written yet.
            for (auto* c : connections)
                c->owner->process (sampleRate, numFrames, startFrame, context, blockId, refresh);

            gather (sampleRate, numFrames, startFrame, true);
        }

        // Audio thread: the frames of the upstream ports for this chunk, which must lie inside
        // this port's buffer, and with `withBands` their bands; the upstream nodes have run.
        // True when this port's bands changed.
        bool gather (int sampleRate, int numFrames, int startFrame, bool withBands) noexcept
        {
            auto* destination = buffer.data() + startFrame;
            const auto rate = static_cast<float> (sampleRate);
            inPlace = nullptr;

            if (connections.size() == 1)
            {
                auto* c = connections.front();
                if (withBands)
                    c->owner->getBands (rate, c->bands);

                if (startFrame + numFrames > c->getBufferSize())
                    std::fill_n (destination, numFrames, Frame::Zero());
                else if (readsInPlace && c->owner != this->owner)
                    inPlace = c->buffer.data();
                else
                    std::copy_n (c->buffer.data() + startFrame, numFrames, destination);
            }
            else
            {
                // The first contribution is copied rather than added to zeros.
                bool written = false;

                for (auto* c : connections)
                {
                    if (withBands)
                        c->owner->getBands (rate, c->bands);

                    if (startFrame + numFrames <= c->getBufferSize())
                    {
                        const auto* source = c->buffer.data() + startFrame;
                        if (written)
                            for (int i = 0; i < numFrames; ++i)
                                destination[i] += source[i];
                        else
                            std::copy_n (source, numFrames, destination);
                        written = true;
                    }
                }

                if (! written)
                    std::fill_n (destination, numFrames, Frame::Zero());
            }

            if (! withBands)
                return false;

            const auto firstWithBands = std::find_if (connections.begin(), connections.end(),
                                                      [] (const OutputPort* c) { return ! c->bands.empty(); });
            if (firstWithBands != connections.end())
                return copyBands (bands, (*firstWithBands)->bands.begin(), (*firstWithBands)->bands.end());

            const bool changed = ! bands.empty();
            bands.clear();
            return changed;
        }

        // The frames of the last pull, from startFrame on: the upstream output itself when
        // this port reads in place, else this port's buffer.
        const Frame* frames (int startFrame) const noexcept
        {
            return (inPlace != nullptr ? inPlace : buffer.data()) + startFrame;
        }

        std::vector<OutputPort*> connections;

        // A port with one connection may read its upstream output in place instead of copying
        // it; its own buffer then keeps older frames. The owner sets this before the first pull
        // and reads through frames(), before anything upstream runs again.
        bool readsInPlace = false;

    private:
        const Frame* inPlace = nullptr;
    };

    //==============================================================================
    /** Node with numbered ports: implements the guarded recursive traversals (prepare,
        process, reset, release, tick, parameter collection) over its input connections.
    */
    template <typename InputPort, typename OutputPort>
    class Node : public NodeBase
    {
    public:
        using InputType = InputPort;
        using OutputType = OutputPort;
        using Frame = typename InputPort::Frame;
        static_assert (std::is_same_v<typename InputPort::Frame, typename OutputPort::Frame>,
                       "input and output ports of a node carry the same frames");

        explicit Node (int numInputPorts, int numOutputPorts = 1)
        {
            jassert (numInputPorts >= 0 && numOutputPorts >= 0);
            inputs.reserve (static_cast<size_t> (std::max (numInputPorts, 0)));
            outputs.reserve (static_cast<size_t> (std::max (numOutputPorts, 0)));

            for (int i = 0; i < numInputPorts; ++i)
                inputs.emplace_back (this, i);

            for (int i = 0; i < numOutputPorts; ++i)
                outputs.emplace_back (this, i);
        }

        ~Node() override = default;

        int getNumInputs() const override { return static_cast<int> (inputs.size()); }
        int getNumOutputs() const override { return static_cast<int> (outputs.size()); }
        int getInputWidth() const override { return InputPort::width; }
        int getOutputWidth() const override { return OutputPort::width; }

        void prepare (const std::vector<float>& sampleRates, int maxBlockSize, bool flag, float sampleRate) override
        {
            bands.reserve (bandCapacity);
            bands.assign (1, Band { 0.0f, sampleRate * 0.5f });

            if (prepared || busy)
                return;

            jassert (maxBlockSize > 0);
            const BusyScope scope (busy);
            prepareStarted = true;
            this->prepareImpl (sampleRates, maxBlockSize, flag, sampleRate);

            for (auto& in : inputs)
            {
                if (! in.hasBuffer())
                    in.allocate (maxBlockSize);

                for (auto* c : in.connections)
                    c->owner->prepare (sampleRates, maxBlockSize, flag, sampleRate);
            }

            for (auto& out : outputs)
                if (! out.hasBuffer())
                    out.allocate (maxBlockSize);

            preparedBlockSize = std::max (maxBlockSize, 0);
            lastBlockId = -1;
            prepared = true;
        }

        void reset (int numFrames) override
        {
            if (busy)
                return;

            const BusyScope scope (busy);
            this->resetImpl();

            for (auto& in : inputs)
            {
                for (auto* c : in.connections)
                {
                    c->clear (numFrames);
                    c->owner->reset (numFrames);
                }
            }
        }

        // Also reaches a node whose prepare failed half way, so nothing stays half built.
        void release() override
        {
            if (busy || ! (prepared || prepareStarted))
                return;

            const BusyScope scope (busy);
            this->releaseImpl();

            for (auto& in : inputs)
            {
                in.free();

                for (auto* c : in.connections)
                    c->owner->release();
            }

            for (auto& out : outputs)
                out.free();

            prepared = false;
            prepareStarted = false;
            preparedBlockSize = 0;
        }

        void process (int sampleRate, int numFrames, int startFrame, void* context, int blockId, bool refresh) override
        {
            if (lastBlockId == blockId || busy || ! prepared)
                return;

            if (numFrames <= 0 || startFrame < 0 || startFrame + numFrames > preparedBlockSize)
            {
                jassertfalse;
                return;
            }

            const BusyScope scope (busy);

            for (auto& in : inputs)
                in.pull (sampleRate, numFrames, startFrame, context, blockId, refresh);

            finishChunk (sampleRate, numFrames, startFrame, context, blockId, refresh, true);
        }

        // Mirrors process: a node already in the order or still pulling is not added again,
        // and an unprepared one not at all.
        void appendPullOrder (PullOrder& order) override
        {
            if (! prepared || order.contains (this))
                return;

            order.open.push_back (this);
            order.bandsFollowPulls = order.bandsFollowPulls && this->bandsFollowPulls();

            for (auto& in : inputs)
            {
                order.frames = std::min (order.frames, in.getBufferSize());

                for (auto* c : in.connections)
                {
                    order.frames = std::min (order.frames, c->getBufferSize());
                    order.bandsFollowPulls = order.bandsFollowPulls && c->owner->bandsFollowPulls();
                    c->owner->appendPullOrder (order);
                }
            }

            order.open.pop_back();
            order.frames = std::min (order.frames, preparedBlockSize);
            order.nodes.push_back (this);
        }

        bool processInOrder (int sampleRate, int numFrames, int startFrame, void* context, int blockId, bool refresh,
                             bool withBands) override
        {
            bool changed = false;
            for (auto& in : inputs)
                changed = in.gather (sampleRate, numFrames, startFrame, withBands) || changed;

            return finishChunk (sampleRate, numFrames, startFrame, context, blockId, refresh, withBands) || changed;
        }

        void tick (int tickCount) override
        {
            if (lastTick == tickCount || tickBusy)
                return;

            const BusyScope scope (tickBusy);

            for (auto& in : inputs)
                for (auto* c : in.connections)
                    c->owner->tick (tickCount);

            this->onTick();
            lastTick = tickCount;
        }

        void collectParameters (ParameterList& destination) override
        {
            if (parametersCollected || busy)
                return;

            {
                const BusyScope scope (busy);

                for (auto& in : inputs)
                    for (auto* c : in.connections)
                        c->owner->collectParameters (destination);

                this->addParameters (destination);
            }

            parametersCollected = true;
        }

        std::vector<Connection> getConnections() const override
        {
            std::vector<Connection> result;

            for (const auto& in : inputs)
                for (const auto* c : in.connections)
                    result.emplace_back (c->owner, (static_cast<std::uint64_t> (in.index) << 32)
                                                       + static_cast<std::uint64_t> (c->index));

            return result;
        }

        std::vector<InputPort> inputs;
        std::vector<OutputPort> outputs;
        BandList bands;
        bool parametersCollected = false;
        bool prepared = false;
        bool busy = false;
        int lastBlockId = -1;
        bool tickBusy = false;
        int lastTick = -1;
        // Set once prepareImpl has run, so a release also undoes a prepare that failed.
        bool prepareStarted = false;
        int preparedBlockSize = 0;

    private:
        // True when the node's bands changed.
        bool finishChunk (int sampleRate, int numFrames, int startFrame, void* context, int blockId, bool refresh,
                          bool withBands)
        {
            bool changed = false;

            if (withBands)
            {
                const auto firstWithBands = std::find_if (inputs.begin(), inputs.end(),
                                                          [] (const InputPort& in) { return ! in.bands.empty(); });
                if (firstWithBands == inputs.end())
                {
                    changed = ! bands.empty();
                    bands.clear();
                }
                else
                {
                    changed = copyBands (bands, firstWithBands->bands.begin(), firstWithBands->bands.end());
                }
            }

            this->processImpl (sampleRate, numFrames, startFrame, context, refresh);
            lastBlockId = blockId;
            return changed;
        }

        // Clears a guard flag also when an exception leaves the traversal.
        struct BusyScope
        {
            explicit BusyScope (bool& f) noexcept : flag (f) { flag = true; }
            ~BusyScope() { flag = false; }
            BusyScope (const BusyScope&) = delete;
            BusyScope& operator= (const BusyScope&) = delete;
            bool& flag;
        };

        JUCE_DECLARE_NON_COPYABLE (Node)
        JUCE_DECLARE_NON_MOVEABLE (Node)
    };

    using StereoInput = Input<float, 1>;
    using StereoOutput = Output<float, 1>;
    using StereoNode = Node<StereoInput, StereoOutput>;
    using Frame = typename StereoNode::Frame;

    //==============================================================================
    /** Base of the graph's own nodes, which have no state, parameters or page. */
    class EndpointNode : public StereoNode
    {
    public:
        using StereoNode::StereoNode;

        void prepareImpl (const std::vector<float>&, int, bool, float) override {}
        void resetImpl() override {}
        void releaseImpl() override {}
        void onTick() override {}
        void processImpl (int, int, int, void*, bool) override {}
        void addParameters (ParameterList&) override {}
        juce::Component* createParameterPage (void*) override { return nullptr; }
    };

    /** The graph's input nodes: the graph writes their output buffer; they process nothing. */
    class InputNode : public EndpointNode
    {
    public:
        InputNode() : EndpointNode (0, 1) {}

        juce::String getName() const override { return "INPUT"; }
        void process (int, int, int, void*, int, bool) override {}
        void appendPullOrder (PullOrder&) override {}
        bool bandsFollowPulls() const noexcept override { return true; }

        void getBands (float sampleRate, BandList& destination) const override
        {
            setSingleBand (destination, Band { 0.0f, sampleRate * 0.5f });
        }
    };

    /** The graph's output node: pulls its one input port; the result is that port's buffer. */
    class OutputNode : public EndpointNode
    {
    public:
        OutputNode() : EndpointNode (1, 0) {}

        juce::String getName() const override { return "OUTPUT"; }
        void getBands (float, BandList& destination) const override { destination.clear(); }
        bool bandsFollowPulls() const noexcept override { return true; }
    };

    //==============================================================================
    // Starts the 50 ms housekeeping timer (message thread).
    AudioGraph();
    ~AudioGraph() override;

    // Connects output port `outputIndex` of `from` to input port `inputIndex` of `to`.
    // Message thread, before the first prepare; may allocate.
    template <typename FromNode, typename ToNode>
    static void connect (FromNode& from, int outputIndex, ToNode& to, int inputIndex)
    {
        if (outputIndex < 0 || outputIndex >= from.getNumOutputs() || inputIndex < 0 || inputIndex >= to.getNumInputs())
        {
            jassertfalse;
            return;
        }

        to.inputs[static_cast<size_t> (inputIndex)].connect (&from.outputs[static_cast<size_t> (outputIndex)]);
    }

    /** Prepares every node upstream of `outputNode` for `sampleRate` (not the audio thread;
        allocates). Returns false, and leaves the graph unprepared (it then outputs silence),
        when the rate is not a finite positive number or a node failed to prepare (for
        instance memory ran out). Asked for another rate while prepared, the graph releases
        its nodes first; at the same rate it only rewinds the cycle positions.
    */
    [[nodiscard]] bool prepare (float sampleRate);

    /** Audio thread: runs one host block in place through the graph. `channels` holds
        max(numInputChannels, numOutputChannels) channels of numFrames samples. One input
        channel feeds both halves of every frame; with other than two output channels only
        channel 0 is written, with the mean of the frame. Allocates nothing; sets
        flush-to-zero for its duration. An unprepared graph writes silence.
    */
    void process (float* const* channels, int numFrames, int numInputChannels, int numOutputChannels,
                  int sampleRate, const juce::AudioPlayHead::PositionInfo& position);

    // Audio thread: clears every node's state and every output buffer reachable from
    // `outputNode` (the first 128 frames), so feedback paths start again from silence.
    void reset();

    // Frees every buffer and lets every node drop its per-rate state (not the audio thread).
    void release();

    // One housekeeping tick through every reachable node, with flush-to-zero on. Runs from
    // the timer and, while rendering offline, from the audio thread; a tick that finds a
    // prepare or release in progress (or another tick) is skipped rather than waiting.
    void tick();

    bool isPrepared() const noexcept { return outputNode.prepared; }
    float getPreparedSampleRate() const noexcept { return preparedSampleRate; }

    int inputBlockSize = 128;
    int outputBlockSize = 128;
    bool sideChainEnabled = false;
    InputNode mainInput;
    InputNode sideChainInput;
    OutputNode outputNode;
    int fillPosition = 0;
    int readPosition = 0;
    int blockCounter = 0;
    int tickCounter = 0;

private:
    void timerCallback() override;
    void writeSilence (float* const* channels, int numFrames, int numOutputChannels) noexcept;
    // Flattens the pull of the prepared output node (may allocate).
    void buildPullOrder();
    static void fillInputNode (InputNode& node, const float* const* channels, int firstChannel, int numInputChannels,
                               int sourceOffset, int destinationOffset, int numFrames) noexcept;

    static int nextCount (int count) noexcept
    {
        return count == std::numeric_limits<int>::max() ? 0 : count + 1;
    }

    float preparedSampleRate = 0.0f;
    // Built at prepare; used for every chunk it covers, the recursive pull for any other.
    PullOrder pullOrder;
    bool pullOrderReady = false;
    // Set after a walk at this rate changed no band list, when the order allows skipping.
    bool bandsSettled = false;
    int bandsSettledRate = 0;
    // Keeps ticks out while prepare or release rebuild the nodes; the tick only try-locks.
    std::mutex lifecycleMutex;

    JUCE_DECLARE_NON_COPYABLE (AudioGraph)
    JUCE_DECLARE_NON_MOVEABLE (AudioGraph)
};

//==============================================================================
template <int NumChannels>
AudioGraph<NumChannels>::AudioGraph()
{
    startTimer (50);
}

template <int NumChannels>
AudioGraph<NumChannels>::~AudioGraph()
{
    stopTimer();
}

template <int NumChannels>
bool AudioGraph<NumChannels>::prepare (float sampleRate)
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0f)
        return false;

    const std::lock_guard<std::mutex> lock (lifecycleMutex);

    if ((outputNode.prepared || outputNode.prepareStarted) && sampleRate != preparedSampleRate)
        outputNode.release();

    // The block counter keeps counting: nodes that stay prepared remember their last block id.
    fillPosition = 0;
    readPosition = 0;

    try
    {
        outputNode.prepare ({ sampleRate }, inputBlockSize, false, sampleRate);
    }
    catch (const std::exception&)
    {
        pullOrderReady = false;
        outputNode.release();
        preparedSampleRate = 0.0f;
        return false;
    }

    preparedSampleRate = outputNode.prepared ? sampleRate : 0.0f;
    buildPullOrder();
    return outputNode.prepared;
}

template <int NumChannels>
void AudioGraph<NumChannels>::buildPullOrder()
{
    pullOrderReady = false;
    bandsSettled = false;
    pullOrder = PullOrder {};

    if (! outputNode.prepared)
        return;

    outputNode.appendPullOrder (pullOrder);
    pullOrderReady = pullOrder.complete && ! pullOrder.nodes.empty() && pullOrder.nodes.back() == &outputNode;
}

template <int NumChannels>
void AudioGraph<NumChannels>::release()
{
    const std::lock_guard<std::mutex> lock (lifecycleMutex);
    pullOrderReady = false;
    outputNode.release();
    preparedSampleRate = 0.0f;
}

template <int NumChannels>
void AudioGraph<NumChannels>::reset()
{
    if (! outputNode.busy)
        outputNode.reset (inputBlockSize);
}

template <int NumChannels>
void AudioGraph<NumChannels>::tick()
{
    const std::unique_lock<std::mutex> lock (lifecycleMutex, std::try_to_lock);
    if (! lock.owns_lock())
        return;

    const juce::ScopedNoDenormals noDenormals;
    const auto count = tickCounter;
    tickCounter = nextCount (tickCounter);
    outputNode.tick (count);
}

template <int NumChannels>
void AudioGraph<NumChannels>::timerCallback()
{
    tick();
}

template <int NumChannels>
void AudioGraph<NumChannels>::writeSilence (float* const* channels, int numFrames, int numOutputChannels) noexcept
{
    if (channels == nullptr || numFrames <= 0)
        return;

    const auto written = numOutputChannels == NumChannels ? NumChannels : std::min (numOutputChannels, 1);
    for (int c = 0; c < written; ++c)
        if (channels[c] != nullptr)
            std::fill_n (channels[c], numFrames, 0.0f);
}

template <int NumChannels>
void AudioGraph<NumChannels>::fillInputNode (InputNode& node, const float* const* channels, int firstChannel,
                                             int numInputChannels, int sourceOffset, int destinationOffset,
                                             int numFrames) noexcept
{
    auto& out = node.outputs.front();
    if (destinationOffset + numFrames > out.getBufferSize())
        return;

    auto* destination = out.buffer.data() + destinationOffset;
    const auto available = numInputChannels - firstChannel;

    if (channels == nullptr || available <= 0)
    {
        std::fill_n (destination, numFrames, Frame::Zero());
        return;
    }

    for (int c = 0; c < NumChannels; ++c)
    {
        const auto* source = channels[firstChannel + std::min (available - 1, c)];

        if (source == nullptr)
        {
            for (int i = 0; i < numFrames; ++i)
                destination[i] (c) = 0.0f;
        }
        else
        {
            for (int i = 0; i < numFrames; ++i)
                destination[i] (c) = source[sourceOffset + i];
        }
    }
}

template <int NumChannels>
void AudioGraph<NumChannels>::process (float* const* channels, int numFrames, int numInputChannels,
                                       int numOutputChannels, int sampleRate,
                                       const juce::AudioPlayHead::PositionInfo& position)
{
    if (numFrames <= 0)
        return;

    if (! outputNode.prepared || sampleRate <= 0 || channels == nullptr)
    {
        writeSilence (channels, numFrames, numOutputChannels);
        return;
    }

    const juce::ScopedNoDenormals noDenormals;
    const auto rate = static_cast<double> (sampleRate);
    const auto timeInSamples = position.getTimeInSamples();
    const auto timeInSeconds = position.getTimeInSeconds();
    const auto bpm = position.getBpm();
    const auto ppq = position.getPpqPosition();
    auto chunkPosition = position;
    const auto& result = outputNode.inputs.front().buffer;

    for (int pos = 0; pos < numFrames;)
    {
        if (timeInSamples.hasValue())
            chunkPosition.setTimeInSamples (*timeInSamples + pos);
        if (timeInSeconds.hasValue())
            chunkPosition.setTimeInSeconds (*timeInSeconds + pos / rate);
        if (bpm.hasValue() && ppq.hasValue())
            chunkPosition.setPpqPosition (*ppq + pos * *bpm / 60.0 / rate);

        const auto chunk = std::max (1, std::min ({ inputBlockSize - fillPosition, numFrames - pos,
                                                    outputBlockSize - readPosition }));

        if (mainInput.prepared)
            fillInputNode (mainInput, channels, 0, numInputChannels, pos, fillPosition, chunk);
        if (sideChainEnabled && sideChainInput.prepared)
            fillInputNode (sideChainInput, channels, NumChannels, numInputChannels, pos, fillPosition, chunk);

        if (outputNode.lastBlockId != blockCounter && ! outputNode.busy)
        {
            const bool refresh = readPosition == 0;

            if (pullOrderReady && fillPosition + chunk <= pullOrder.frames)
            {
                const bool withBands = ! (bandsSettled && sampleRate == bandsSettledRate);
                bool bandsChanged = false;

                for (auto* node : pullOrder.nodes)
                    bandsChanged = node->processInOrder (sampleRate, chunk, fillPosition, &chunkPosition, blockCounter,
                                                         refresh, withBands)
                                   || bandsChanged;

                if (withBands)
                {
                    bandsSettled = pullOrder.bandsFollowPulls && ! bandsChanged;
                    bandsSettledRate = sampleRate;
                }
            }
            else
            {
                bandsSettled = false;
                outputNode.process (sampleRate, chunk, fillPosition, &chunkPosition, blockCounter, refresh);
            }
        }

        if (fillPosition + chunk <= static_cast<int> (result.size()))
        {
            const auto* frames = result.data() + fillPosition;

            if (numOutputChannels == NumChannels)
            {
                for (int c = 0; c < NumChannels; ++c)
                    if (auto* out = channels[c])
                        for (int i = 0; i < chunk; ++i)
                            out[pos + i] = frames[i] (c);
            }
            else if (numOutputChannels > 0 && channels[0] != nullptr)
            {
                constexpr float scale = 1.0f / static_cast<float> (NumChannels);
                for (int i = 0; i < chunk; ++i)
                    channels[0][pos + i] = frames[i].sum() * scale;
            }
        }

        fillPosition = (fillPosition + chunk) % inputBlockSize;
        readPosition = (readPosition + chunk) % outputBlockSize;
        pos += chunk;
        blockCounter = nextCount (blockCounter);
    }
}

extern template class AudioGraph<2>;

} // namespace vlx
