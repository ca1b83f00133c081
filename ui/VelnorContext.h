#pragma once

class OrbiskProcessor;
class ManagedTimerSource;
class VelnorParameterBool;
class VelnorParameterFloat;
class MidiMappings;

namespace juce { class CriticalSection; }

// Shared objects a main page container hands to its page and sections. Nothing is owned;
// every pointer outlives the page that holds the context.
struct VelnorContext
{
    OrbiskProcessor* processor = nullptr;
    ManagedTimerSource* timerSource = nullptr;
    juce::CriticalSection* lock = nullptr;          // one per main page container
    VelnorParameterBool* showMeters = nullptr;
    VelnorParameterFloat* meterBrightness = nullptr;
    VelnorParameterFloat* uiScale = nullptr;
    void* spare = nullptr;                          // always null
    MidiMappings* midiMappings = nullptr;           // always null in this product
};
