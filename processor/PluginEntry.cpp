#include "processor/OrbiskProcessor.h"

// The plug-in factory's entry: one processor per plug-in instance, owned by the wrapper.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrbiskProcessor();
}
