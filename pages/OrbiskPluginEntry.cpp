#include "pages/OrbiskEditor.h"

// The plug-in factory's entry: one processor per plug-in instance, owned by the wrapper.
// The editor layer registers its editor before the first processor exists.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    OrbiskEditor::registerEditorFactory();
    return new OrbiskProcessor();
}
