#pragma once

#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "processor/VelnorParameterOrderedListFloat.h"

#include <memory>
#include <vector>

// Sets a plain value the way a host does (through its normalised value).
inline void setPlain (VelnorParameterFloat* p, float plain) { p->setValue (p->convertToNormalised (plain)); }
inline void setOn (VelnorParameterBool* p, bool on) { p->setValue (on ? 1.0f : 0.0f); }
inline void setIndex (VelnorParameterChoice* p, int index) { p->setValue (p->convertTo0to1 ((float) index)); }

// The processor-owned parameters that the mappers read, with the product's ids, ranges
// and defaults, so mappers can be tested without a processor.
struct ProcessorOwnedParameters
{
    template <typename P, typename... Args>
    P* make (Args&&... args)
    {
        owned.push_back (std::make_unique<P> (std::forward<Args> (args)...));
        return static_cast<P*> (owned.back().get());
    }

    static juce::ParameterID pid (const char* id) { return { id, 1 }; }

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> owned;

    VelnorParameterChoice* delayMode = make<VelnorParameterChoice> (pid ("delay_mode"), "Delay Grid",
                                                                    juce::StringArray { "NOTES", "STEPS", "MILLISECONDS" }, 0);
    VelnorParameterChoice* delayType = make<VelnorParameterChoice> (pid ("delay_type"), "Delay Behavior",
                                                                    juce::StringArray { "STANDARD", "PITCH WARP", "GRANULAR", "PING PONG" }, 0);
    VelnorParameterBool* channelLink = make<VelnorParameterBool> (pid ("channel_link"), "Channel Link", true);
    VelnorParameterBool* echoLink = make<VelnorParameterBool> (pid ("echo_link"), "Echo Link", false);
    VelnorParameterBool* feedbackLink = make<VelnorParameterBool> (pid ("feedback_link"), "Feedback Link", true);
    VelnorParameterBool* filterActive = make<VelnorParameterBool> (pid ("filter_section_active"), "Filter Active", true);
    VelnorParameterOrderedListFloat* highpassFreq = make<VelnorParameterOrderedListFloat> (pid ("highpass_filter_freq"), "HP Freq",
                                                                                          20.0f, 20000.0f, 20.0f, "Hz", 0.25f, nullptr);
    VelnorParameterOrderedListFloat* lowpassFreq = make<VelnorParameterOrderedListFloat> (pid ("lowpass_filter_freq"), "LP Freq",
                                                                                         20.0f, 20000.0f, 20000.0f, "Hz", 0.25f, highpassFreq);
    VelnorParameterChoice* highpassMode = make<VelnorParameterChoice> (pid ("highpass_filter_active"), "HP Mode",
                                                                       juce::StringArray { "SLOPE", "RESO", "NOTCH", "COMBO", "SCOOP" }, 0);
    VelnorParameterFloat* highpassShape = make<VelnorParameterFloat> (pid ("highpass_filter_shape"), "HP Shape", -100.0f, 100.0f, 0.0f, "%");
    VelnorParameterChoice* lowpassMode = make<VelnorParameterChoice> (pid ("lowpass_filter_active"), "LP Mode",
                                                                      juce::StringArray { "SLOPE", "RESO", "NOTCH", "COMBO", "SCOOP" }, 0);
    VelnorParameterFloat* lowpassShape = make<VelnorParameterFloat> (pid ("lowpass_filter_shape"), "LP Shape", -100.0f, 100.0f, 0.0f, "%");
    VelnorParameterChoice* clipperType = make<VelnorParameterChoice> (pid ("clipper_type"), "Character Type",
                                                                      juce::StringArray { "NONE", "HOT", "CRUNCH", "BITE", "WARM", "DARK", "DIRTY" }, 1);
    VelnorParameterBool* dynamicsActive = make<VelnorParameterBool> (pid ("dynamics_section_active"), "Dynamics Active", true);
    VelnorParameterFloat* compressorAmount = make<VelnorParameterFloat> (pid ("compressor_amount"), "Compression", 0.0f, 100.0f, 0.0f, "%");
    VelnorParameterBool* characterActive = make<VelnorParameterBool> (pid ("character_section_active"), "Character Active", true);
    VelnorParameterFloat* characterDrive = make<VelnorParameterFloat> (pid ("character_drive"), "Drive", 0.0f, 36.0f, 0.0f, "dB");
    VelnorParameterBool* soundstageActive = make<VelnorParameterBool> (pid ("soundstage_section_active"), "Soundstage Active", true);
    VelnorParameterFloat* spread = make<VelnorParameterFloat> (pid ("spread"), "Spread", -100.0f, 100.0f, 0.0f, "%", 0.35f, true);
    VelnorParameterFloat* modAmount = make<VelnorParameterFloat> (pid ("mod_amount"), "Chorus Amount", 0.0f, 100.0f, 0.0f, "%");
    VelnorParameterFloat* delayModAmount = make<VelnorParameterFloat> (pid ("delay_mod_amount"), "Mod Amount", 0.0f, 100.0f, 30.0f, "%");
    VelnorParameterFloat* modRate = make<VelnorParameterFloat> (pid ("mod_rate"), "Chorus Speed", 0.1f, 10.0f, 1.0f, "Hz", 0.33f);
    VelnorParameterFloat* grainSpray = make<VelnorParameterFloat> (pid ("grain_spray"), "Grain Spray", 0.0f, 100.0f, 30.0f, "%");
    VelnorParameterFloat* grainSize = make<VelnorParameterFloat> (pid ("grain_size"), "Grain Size", 10.0f, 1000.0f, 100.0f, "mS", 0.33f);
};
