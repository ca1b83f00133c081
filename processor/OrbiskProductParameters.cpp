#include "processor/OrbiskProductParameters.h"

#include "processor/OrbiskParameterTable.h"

#include <algorithm>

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
    : mixLock (make<VelnorParameterBool> ("mix_lock")),
      echoLock (make<VelnorParameterBool> ("echo_lock")),
      toneLock (make<VelnorParameterBool> ("tone_lock")),
      buss (make<VelnorParameterBool> ("buss")),
      delayMode (make<VelnorParameterChoice> ("delay_mode")),
      delayNumSteps (make<VelnorParameterChoice> ("delay_num_steps")),
      tempoSync (make<VelnorParameterBool> ("tempo_sync")),
      manualTempo (make<VelnorParameterFloat> ("manual_tempo")),
      delaySnap (make<VelnorParameterChoice> ("delay_snap")),
      delayType (make<VelnorParameterChoice> ("delay_type")),
      channelLink (make<VelnorParameterBool> ("channel_link")),
      echoLink (make<VelnorParameterBool> ("echo_link")),
      feedbackLink (make<VelnorParameterBool> ("feedback_link")),
      filterSectionActive (make<VelnorParameterBool> ("filter_section_active")),
      highpassFilterFreq (make<VelnorParameterOrderedListFloat> ("highpass_filter_freq")),
      lowpassFilterFreq (make<VelnorParameterOrderedListFloat> ("lowpass_filter_freq", highpassFilterFreq)),
      highpassFilterMode (make<VelnorParameterChoice> ("highpass_filter_active")),
      highpassFilterShape (make<VelnorParameterFloat> ("highpass_filter_shape")),
      lowpassFilterMode (make<VelnorParameterChoice> ("lowpass_filter_active")),
      lowpassFilterShape (make<VelnorParameterFloat> ("lowpass_filter_shape")),
      clipperType (make<VelnorParameterChoice> ("clipper_type")),
      dynamicsSectionActive (make<VelnorParameterBool> ("dynamics_section_active")),
      compressorAmount (make<VelnorParameterFloat> ("compressor_amount")),
      characterSectionActive (make<VelnorParameterBool> ("character_section_active")),
      characterDrive (make<VelnorParameterFloat> ("character_drive")),
      soundstageSectionActive (make<VelnorParameterBool> ("soundstage_section_active")),
      spread (make<VelnorParameterFloat> ("spread")),
      modAmount (make<VelnorParameterFloat> ("mod_amount")),
      delayModAmount (make<VelnorParameterFloat> ("delay_mod_amount")),
      modRate (make<VelnorParameterFloat> ("mod_rate")),
      grainSpray (make<VelnorParameterFloat> ("grain_spray")),
      grainSize (make<VelnorParameterFloat> ("grain_size")),
      clear (make<VelnorParameterBool> ("clear"))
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
