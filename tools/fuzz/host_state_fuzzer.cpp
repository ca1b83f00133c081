// Feeds arbitrary bytes to the host-state reader of the product processor, then checks that
// whatever state resulted saves and reads back to itself.
//
// One processor serves the whole process. After every input it is brought back to the
// state of a fresh instance, and the fuzzer checks that the reset is complete: the state
// written afterwards equals the fresh state byte for byte. Every input therefore starts from
// the same state, and a fault is reported with the input that caused it.

#include "FuzzSupport.h"

#include "presets/VelnorPresetManager.h"
#include "state/HostStateBlock.h"
#include "state/JsonHelpers.h"
#include "state/StateJsonWriter.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
juce::var parseBlock (const juce::MemoryBlock& block)
{
    juce::String error;
    return HostStateBlock::read (block.getData(), static_cast<int> (block.getSize()), error);
}

[[noreturn]] void fault (const char* what, const juce::MemoryBlock& expected, const juce::MemoryBlock& actual)
{
    std::fprintf (stderr, "%s:\n%.*s\n----\n%.*s\n", what,
                  static_cast<int> (expected.getSize()), static_cast<const char*> (expected.getData()),
                  static_cast<int> (actual.getSize()), static_cast<const char*> (actual.getData()));
    std::abort();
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

bool sameFilter (const PresetFilter& a, const PresetFilter& b)
{
    return a.prefix == b.prefix && a.includeSubfolders == b.includeSubfolders && a.phrase == b.phrase
        && a.category == b.category && a.author == b.author && a.tags == b.tags && a.favouritesOnly == b.favouritesOnly;
}

class HostStateTarget
{
public:
    explicit HostStateTarget (OrbiskProcessor& p) : processor (p)
    {
        FuzzSupport::dispatchPendingMessages();
        processor.getStateInformation (freshBlock);
        freshFilter = processor.getPresetManager().getFilter();
        freshProperties = processor.stateProperties.getAllProperties();

        for (auto* parameter : processor.getParameters())
            freshValues.emplace_back (parameter, parameter->getValue());

        // The fresh state with an empty preset name: a restored name is only ever replaced,
        // and an empty one writes no name.
        freshState = parseBlock (freshBlock);
        auto state = cloneJsonObject (freshState);
        if (auto* object = state.getDynamicObject())
            object->setProperty ("preset_name", juce::String());
        else
            fault ("the fresh state does not read back", freshBlock, {});

        HostStateBlock::write (state, resetBlock);
        fullReset();
    }

    void test (const void* data, int size)
    {
        processor.setStateInformation (data, size);

        juce::MemoryBlock normalised;
        processor.getStateInformation (normalised);

        // Refused, or the fresh state again: nothing to check and nothing to undo.
        if (normalised == freshBlock)
        {
            FuzzSupport::endInput();
            return;
        }

        // One restore may normalise a state (with "buss" on, every restore forces the dry
        // levels down, including a dry level that an earlier restore reset to its default);
        // from then on saving and restoring must be a fixed point. A restore depends only on
        // the block and the state it starts from, so when restoring the normalised block
        // gives it back unchanged, the fixed point is reached already.
        juce::MemoryBlock first;
        restore (normalised);
        processor.getStateInformation (first);

        if (first != normalised)
        {
            juce::MemoryBlock second;
            restore (first);
            processor.getStateInformation (second);

            if (! sameState (first, second))
                fault ("state does not read back to itself", first, second);
        }

        reset();
        FuzzSupport::endInput();
    }

private:
    void restore (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // Puts back what a restore changes, touching only what differs from a fresh instance;
    // a full host restore of the fresh state takes over when that is not complete.
    void reset()
    {
        {
            const juce::ScopedLock lock (processor.getStateLock());

            for (const auto& [parameter, value] : freshValues)
                if (parameter->getValue() != value)
                    parameter->setValueNotifyingHost (value);

            if (processor.stateProperties.getAllProperties() != freshProperties)
            {
                processor.stateProperties.clear();
                for (int i = 0; i < freshProperties.size(); ++i)
                    processor.stateProperties.setValue (freshProperties.getAllKeys()[i], freshProperties.getAllValues()[i]);
            }

            processor.getPresetManager().setRestoredPresetName ({});
        }

        resetFilter();
        FuzzSupport::dispatchPendingMessages();

        if (! writesFreshState())
            fullReset();
    }

    void fullReset()
    {
        restore (resetBlock);
        resetFilter();
        FuzzSupport::dispatchPendingMessages();

        if (! writesFreshState())
            fault ("the reset does not give the fresh state", freshBlock, written);
    }

    // A restored state replaces the preset filter only when it carries one; the fresh state
    // may not, so the filter is put back here.
    void resetFilter()
    {
        auto& manager = processor.getPresetManager();
        if (! sameFilter (manager.getFilter(), freshFilter))
        {
            const juce::ScopedLock lock (processor.getStateLock());
            manager.setFilter (freshFilter);
        }
    }

    bool writesFreshState()
    {
        processor.getStateInformation (written);
        return written == freshBlock;
    }

    OrbiskProcessor& processor;
    juce::MemoryBlock freshBlock, resetBlock, written;
    juce::var freshState;   // keeps the identifiers of every key of the fresh state pooled
    PresetFilter freshFilter;
    juce::StringPairArray freshProperties;
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> freshValues;
};

HostStateTarget* target = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    target = new HostStateTarget (FuzzSupport::get().processor());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (INT_MAX))
        return 0;

    target->test (data, static_cast<int> (size));
    return 0;
}
