#include "pages/main/OrbiskStemLink.h"

#include "processor/VelnorParameterFloat.h"

void OrbiskStemLink::mirror (const OrbiskDelayComponent& source, const juce::Array<OrbiskDelayComponent*>& targets)
{
    for (auto* target : targets)
    {
        bool changed = false;
        if (! target->linkedDraggedStem.sameKey (source.draggedStem))
        {
            target->linkedDraggedStem = source.draggedStem;
            changed = true;
        }
        if (! target->linkedHoveredStem.sameKey (source.hoveredStem))
        {
            target->linkedHoveredStem = source.hoveredStem;
            changed = true;
        }
        if (changed)
        {
            target->needsRedraw = true;
            target->repaint();
        }
    }
}

juce::Array<const juce::AudioProcessorParameter*> OrbiskStemLink::parametersOf (const OrbiskDelayComponent& source,
                                                                               const juce::AudioProcessorParameter* dry,
                                                                               const juce::AudioProcessorParameter* wet)
{
    const auto stem = source.draggedStem.isValid() ? source.draggedStem : source.hoveredStem;
    juce::Array<const juce::AudioProcessorParameter*> parameters;

    switch (stem.type)
    {
        case OrbiskDelayComponent::dryStem:
            parameters.add (dry);
            break;
        case OrbiskDelayComponent::firstEchoStem:
            parameters.add (source.firstEchoTime);
            parameters.add (wet);
            break;
        case OrbiskDelayComponent::repeatStem:
            parameters.add (source.repeatEchoTime);
            parameters.add (source.feedback);
            break;
        default:
            break;
    }

    return parameters;
}
