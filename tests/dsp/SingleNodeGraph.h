#pragma once

#include "GraphHarness.h"
#include "support/NoAllocationScope.h"

#include <vector>

// One effect node between the graph's input and output, for node-level checks: the node's
// naming, fade and per-rate tuning, and that a pull allocates nothing.
struct SingleNodeGraph
{
    template <typename Node>
    explicit SingleNodeGraph (Node& node)
    {
        graphharness::Graph::connect (graph.mainInput, 0, node, 0);
        graphharness::Graph::connect (node, 0, graph.outputNode, 0);
    }

    // Runs `buffer` through in place in mixed host blocks; returns the allocations counted.
    int runCountingAllocations (graphharness::Stereo& buffer, int sampleRate)
    {
        NoAllocationScope scope;
        graphharness::runBlocks (graph, buffer, pattern, sampleRate);
        return scope.violations();
    }

    graphharness::Graph graph;
    std::vector<int> pattern { 128, 37, 300, 7 };
};
