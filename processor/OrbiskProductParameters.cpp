#include "processor/OrbiskProductParameters.h"

#include "processor/OrbiskParameterIds.h"
#include "processor/OrbiskParameterTable.h"

#include <algorithm>

namespace Ids = OrbiskParameterIds;

template <typename ParameterType>
ParameterType* OrbiskProductParameters::make (const char* id, VelnorParameterOrderedListFloat* lowerNeighbour)
{
    const auto* row = OrbiskParameterTable::find (id);
    jassert (row != nullptr);

    const juce::ParameterID parameterId { id, 1 };
    std::unique_ptr<ParameterType> parameter;

    if constexpr (std::is_same_v<ParameterType, VelnorParameterBool>)
    {
        jassert (row->kind == OrbiskParameterKind::toggle);
        parameter = std::make_unique<ParameterType> (parameterId, row->name, row->defaultValue >= 0.5f);
    }
    else if constexpr (std::is_same_v<ParameterType, VelnorParameterChoice>)
    {
        jassert (row->kind == OrbiskParameterKind::choice);
        parameter = std::make_unique<ParameterType> (parameterId, row->name, row->choices(),
                                                     static_cast<int> (row->defaultValue));
    }
    else if constexpr (std::is_same_v<ParameterType, VelnorParameterFloat>)
    {
        jassert (row->kind == OrbiskParameterKind::number);
        parameter = std::make_unique<ParameterType> (parameterId, row->name, row->minimum, row->maximum,
                                                     row->defaultValue, row->unit, row->skew, row->symmetricSkew);
    }
    else
    {
        static_assert (std::is_same_v<ParameterType, VelnorParameterOrderedListFloat>);
        jassert (row->kind == OrbiskParameterKind::orderedNumber);
        parameter = std::make_unique<ParameterType> (parameterId, row->name, row->minimum, row->maximum,
                                                     row->defaultValue, row->unit, row->skew, lowerNeighbour);
    }

    auto* raw = parameter.get();
    pendingParameters.push_back (std::move (parameter));
    return raw;
}

OrbiskProductParameters::OrbiskProductParameters()
    : mixLock (make<VelnorParameterBool> (Ids::mixLock)),
      echoLock (make<VelnorParameterBool> (Ids::echoLock)),
      toneLock (make<VelnorParameterBool> (Ids::toneLock)),
      buss (make<VelnorParameterBool> (Ids::buss)),
      delayMode (make<VelnorParameterChoice> (Ids::delayMode)),
      delayNumSteps (make<VelnorParameterChoice> (Ids::delayNumSteps)),
      tempoSync (make<VelnorParameterBool> (Ids::tempoSync)),
      manualTempo (make<VelnorParameterFloat> (Ids::manualTempo)),
      delaySnap (make<VelnorParameterChoice> (Ids::delaySnap)),
      delayType (make<VelnorParameterChoice> (Ids::delayType)),
      channelLink (make<VelnorParameterBool> (Ids::channelLink)),
      echoLink (make<VelnorParameterBool> (Ids::echoLink)),
      feedbackLink (make<VelnorParameterBool> (Ids::feedbackLink)),
      filterSectionActive (make<VelnorParameterBool> (Ids::filterSectionActive)),
      highpassFilterFreq (make<VelnorParameterOrderedListFloat> (Ids::highpassFilterFreq)),
      lowpassFilterFreq (make<VelnorParameterOrderedListFloat> (Ids::lowpassFilterFreq, highpassFilterFreq)),
      highpassFilterMode (make<VelnorParameterChoice> (Ids::highpassFilterMode)),
      highpassFilterShape (make<VelnorParameterFloat> (Ids::highpassFilterShape)),
      lowpassFilterMode (make<VelnorParameterChoice> (Ids::lowpassFilterMode)),
      lowpassFilterShape (make<VelnorParameterFloat> (Ids::lowpassFilterShape)),
      clipperType (make<VelnorParameterChoice> (Ids::clipperType)),
      dynamicsSectionActive (make<VelnorParameterBool> (Ids::dynamicsSectionActive)),
      compressorAmount (make<VelnorParameterFloat> (Ids::compressorAmount)),
      characterSectionActive (make<VelnorParameterBool> (Ids::characterSectionActive)),
      characterDrive (make<VelnorParameterFloat> (Ids::characterDrive)),
      soundstageSectionActive (make<VelnorParameterBool> (Ids::soundstageSectionActive)),
      spread (make<VelnorParameterFloat> (Ids::spread)),
      modAmount (make<VelnorParameterFloat> (Ids::modAmount)),
      delayModAmount (make<VelnorParameterFloat> (Ids::delayModAmount)),
      modRate (make<VelnorParameterFloat> (Ids::modRate)),
      grainSpray (make<VelnorParameterFloat> (Ids::grainSpray)),
      grainSize (make<VelnorParameterFloat> (Ids::grainSize)),
      clear (make<VelnorParameterBool> (Ids::clear))
{
}

OrbiskProductParameters::~OrbiskProductParameters() = default;

void OrbiskProductParameters::addInHostOrder (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                              vlx::AudioGraph<2>::ParameterList& mapperParameters)
{
    const auto take = [&layout] (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& from, const char* id)
    {
        const auto it = std::find_if (from.begin(), from.end(),
                                      [id] (const auto& p) { return p->getParameterID() == id; });
        if (it == from.end())
            return false;

        layout.add (std::move (*it));
        from.erase (it);
        return true;
    };

    for (const auto* row = OrbiskParameterTable::begin(); row != OrbiskParameterTable::end(); ++row)
    {
        if (row->kind == OrbiskParameterKind::legacyKey)
            continue;

        const bool taken = take (row->kind == OrbiskParameterKind::mapped ? mapperParameters : pendingParameters, row->id);
        jassert (taken);
        juce::ignoreUnused (taken);
    }

    // Every parameter made here or by a mapper has its row.
    jassert (pendingParameters.empty() && mapperParameters.empty());
}
