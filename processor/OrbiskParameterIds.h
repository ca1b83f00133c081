#pragma once

#include "state/VelnorIds.h"

// Ids of the product's parameters, in host order after the global ones. They key host projects
// and preset files, so their strings never change; code names them through these constants so
// that a misspelt id fails to compile.
namespace OrbiskParameterIds
{
// Global parameters every plug-in of the family has.
inline constexpr const char* active                  = VelnorIds::active;
inline constexpr const char* uiScale                 = VelnorIds::uiScale;

inline constexpr const char* mixLock                 = "mix_lock";
inline constexpr const char* echoLock                = "echo_lock";
inline constexpr const char* toneLock                = "tone_lock";
inline constexpr const char* buss                    = "buss";
inline constexpr const char* clear                   = "clear";
inline constexpr const char* delayMode               = "delay_mode";
inline constexpr const char* delayNumSteps           = "delay_num_steps";
inline constexpr const char* tempoSync               = "tempo_sync";
inline constexpr const char* manualTempo             = "manual_tempo";
inline constexpr const char* delaySnap               = "delay_snap";
inline constexpr const char* delayType               = "delay_type";
inline constexpr const char* inputLevel              = "inputlevel";
inline constexpr const char* outputLevel             = "outputlevel";
inline constexpr const char* dry                     = "dry";
inline constexpr const char* wet                     = "wet";
inline constexpr const char* dryFx                   = "dry_fx";
inline constexpr const char* feedbackLeft            = "feedback_left";
inline constexpr const char* feedbackRight           = "feedback_right";
inline constexpr const char* width                   = "width";
inline constexpr const char* feedbackLink            = "feedback_link";
inline constexpr const char* firstEchoBeatsLeft      = "first_echo_beats_left";
inline constexpr const char* firstEchoBeatsRight     = "first_echo_beats_right";
inline constexpr const char* firstEchoTimeLeft       = "first_echo_time_left";
inline constexpr const char* firstEchoTimeRight      = "first_echo_time_right";
inline constexpr const char* repeatEchoBeatsLeft     = "repeat_echo_beats_left";
inline constexpr const char* repeatEchoBeatsRight    = "repeat_echo_beats_right";
inline constexpr const char* repeatEchoTimeLeft      = "repeat_echo_time_left";
inline constexpr const char* repeatEchoTimeRight     = "repeat_echo_time_right";
inline constexpr const char* channelLink             = "channel_link";
inline constexpr const char* echoLink                = "echo_link";
inline constexpr const char* filterSectionActive     = "filter_section_active";
inline constexpr const char* highpassFilterFreq      = "highpass_filter_freq";
inline constexpr const char* lowpassFilterFreq       = "lowpass_filter_freq";
// A choice of the filter's mode; the id string predates the modes.
inline constexpr const char* highpassFilterMode      = "highpass_filter_active";
inline constexpr const char* highpassFilterShape     = "highpass_filter_shape";
// A choice of the filter's mode; the id string predates the modes.
inline constexpr const char* lowpassFilterMode       = "lowpass_filter_active";
inline constexpr const char* lowpassFilterShape      = "lowpass_filter_shape";
inline constexpr const char* dynamicsSectionActive   = "dynamics_section_active";
inline constexpr const char* transientAmount         = "transientamount";
inline constexpr const char* transientLength         = "transientlength";
inline constexpr const char* compressorAmount        = "compressor_amount";
inline constexpr const char* duckerAmount            = "ducker_amount";
inline constexpr const char* duckerGate              = "ducker_gate";
inline constexpr const char* duckerSpeed             = "ducker_speed";
inline constexpr const char* characterSectionActive  = "character_section_active";
inline constexpr const char* characterDrive          = "character_drive";
inline constexpr const char* clipperType             = "clipper_type";
inline constexpr const char* noiseAmount             = "Noiseamount";
inline constexpr const char* noiseType               = "Noisetype";
inline constexpr const char* soundstageSectionActive = "soundstage_section_active";
inline constexpr const char* spread                  = "spread";
inline constexpr const char* crossmixAngle           = "crossmix_angle";
inline constexpr const char* pingPongPan             = "ping_pong_pan";
inline constexpr const char* modAmount               = "mod_amount";
inline constexpr const char* delayModAmount          = "delay_mod_amount";
inline constexpr const char* modRate                 = "mod_rate";
inline constexpr const char* grainSpray              = "grain_spray";
inline constexpr const char* grainSize               = "grain_size";
inline constexpr const char* drenchelMix             = "drenchel_mix";
inline constexpr const char* drenchelFeedback        = "drenchel_feedback";

// Keys of states written by older versions, converted into the filters on restore.
inline constexpr const char* legacyFilterCentre      = "filter_center_freq";
inline constexpr const char* legacyFilterWidth       = "filter_width";
} // namespace OrbiskParameterIds
