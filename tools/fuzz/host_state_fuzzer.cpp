// Feeds arbitrary bytes to the host-state reader of the product processor, then checks that
// whatever state resulted saves and reads back to itself.

#include "FuzzSupport.h"

#include "state/HostStateBlock.h"
#include "state/StateJsonWriter.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
juce::var parseBlock (const juce::MemoryBlock& block)
{
    juce::String error;
    return HostStateBlock::read (block.getData(), static_cast<int> (block.getSize()), error);
}

// Plain values may move by a rounding step when they pass through a skewed range again.
bool sameState (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    if (a == b)
        return true;

    auto stateA = parseBlock (a), stateB = parseBlock (b);
    auto* objectA = stateA.getProperty ("processor_state", {}).getDynamicObject();
    auto* objectB = stateB.getProperty ("processor_state", {}).getDynamicObject();

    if (objectA == nullptr || objectB == nullptr)
        return false;

    const auto& valuesA = objectA->getProperties();
    const auto& valuesB = objectB->getProperties();

    if (valuesA.size() != valuesB.size())
        return false;

    for (int i = 0; i < valuesA.size(); ++i)
    {
        if (valuesA.getName (i) != valuesB.getName (i))
            return false;

        const auto& x = valuesA.getValueAt (i);
        const auto& y = valuesB.getValueAt (i);

        if (x.isDouble() && y.isDouble())
        {
            const auto u = static_cast<double> (x), v = static_cast<double> (y);
            if (std::abs (u - v) > 1.0e-5 * std::max (1.0, std::abs (u)))
                return false;
        }
        else if (x != y)
        {
            return false;
        }
    }

    objectA->removeProperty ("processor_state");
    objectB->removeProperty ("processor_state");
    return StateJsonWriter::toText (stateA) == StateJsonWriter::toText (stateB);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (INT_MAX))
        return 0;

    auto& processor = FuzzSupport::get().processor();
    processor.setStateInformation (data, static_cast<int> (size));

    // One restore may normalise a state (with "buss" on, every restore forces the dry levels
    // down, including a dry level that an earlier restore reset to its default); from then on
    // saving and restoring must be a fixed point.
    juce::MemoryBlock normalised, first, second;
    processor.getStateInformation (normalised);
    processor.setStateInformation (normalised.getData(), static_cast<int> (normalised.getSize()));
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    processor.getStateInformation (second);

    if (! sameState (first, second))
    {
        std::fprintf (stderr, "state does not read back to itself:\n%.*s\n----\n%.*s\n",
                      static_cast<int> (first.getSize()), static_cast<const char*> (first.getData()),
                      static_cast<int> (second.getSize()), static_cast<const char*> (second.getData()));
        std::abort();
    }

    FuzzSupport::dispatchPendingMessages();
    return 0;
}
