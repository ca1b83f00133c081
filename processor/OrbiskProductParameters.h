#pragma once

#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "processor/VelnorParameterOrderedListFloat.h"

#include "dsp/AudioGraph.h"

#include <memory>
#include <vector>

/** The parameters the product's processor owns, made from the parameter table; they are
    held here until the layout hands them to the framework, which owns them from then on.
*/
class OrbiskProductParameters
{
    // Filled by the pointers' initialisers below, so declared before them; empty once the
    // layout has taken them.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> pendingParameters;

public:
    OrbiskProductParameters();
    virtual ~OrbiskProductParameters();

    // Adds the product's parameters to the layout in the table's host order: the ones made
    // here and the ones the mappers made (taken out of `mapperParameters`).
    void addInHostOrder (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                         vlx::AudioGraph<2>::ParameterList& mapperParameters);

    // Non-owning; valid for the processor's whole life.
    VelnorParameterBool* mixLock;
    VelnorParameterBool* echoLock;
    VelnorParameterBool* toneLock;
    VelnorParameterBool* buss;
    VelnorParameterChoice* delayMode;
    VelnorParameterChoice* delayNumSteps;
    VelnorParameterBool* tempoSync;
    VelnorParameterFloat* manualTempo;
    VelnorParameterChoice* delaySnap;
    VelnorParameterChoice* delayType;
    VelnorParameterBool* channelLink;
    VelnorParameterBool* echoLink;
    VelnorParameterBool* feedbackLink;
    VelnorParameterBool* filterSectionActive;
    VelnorParameterOrderedListFloat* highpassFilterFreq;
    VelnorParameterOrderedListFloat* lowpassFilterFreq;
    VelnorParameterChoice* highpassFilterMode;
    VelnorParameterFloat* highpassFilterShape;
    VelnorParameterChoice* lowpassFilterMode;
    VelnorParameterFloat* lowpassFilterShape;
    VelnorParameterChoice* clipperType;
    VelnorParameterBool* dynamicsSectionActive;
    VelnorParameterFloat* compressorAmount;
    VelnorParameterBool* characterSectionActive;
    VelnorParameterFloat* characterDrive;
    VelnorParameterBool* soundstageSectionActive;
    VelnorParameterFloat* spread;
    VelnorParameterFloat* modAmount;
    VelnorParameterFloat* delayModAmount;
    VelnorParameterFloat* modRate;
    VelnorParameterFloat* grainSpray;
    VelnorParameterFloat* grainSize;
    VelnorParameterBool* clear;

private:
    // Made from the table row with this id; its type must match the row's kind.
    template <typename ParameterType>
    ParameterType* make (const char* id, VelnorParameterOrderedListFloat* lowerNeighbour = nullptr);

    JUCE_DECLARE_NON_COPYABLE (OrbiskProductParameters)
};
