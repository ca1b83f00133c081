#pragma once

// Fixed identifiers shared by the processor, the preset store and the editor. They key
// host projects, preset files and messages, so they never change.
namespace VelnorIds
{
// Global parameters, in host order.
inline constexpr const char* active          = "active";
inline constexpr const char* useOGL          = "useOGL";
inline constexpr const char* showMeters      = "showmeters";
inline constexpr const char* meterBrightness = "meterbrightness";
inline constexpr const char* colorScheme     = "colorscheme";
inline constexpr const char* uiScale         = "uiscale";

// Legacy key of states written before "useOGL" existed.
inline constexpr const char* legacyMeters    = "meters";

// Processor state key beside PresetKeys::pluginId.
inline constexpr const char* pluginVersion   = "plugin_version";

// Host state keys beside PresetKeys::processorState, midiMappings and legacyPluginId.
inline constexpr const char* presetName      = "preset_name";
inline constexpr const char* sidechain       = "schn";
inline constexpr const char* properties      = "prop";
inline constexpr const char* dawMappings     = "dawm";

// Action messages sent by the processor.
inline constexpr const char* processorStateRestored = "processor_state_restored";
inline constexpr const char* colorSchemeChanged     = "color_scheme_changed";
inline constexpr const char* uiScaleChanged         = "ui_scale_changed";

// Action messages posted on the preset manager's broadcaster.
inline constexpr const char* refreshPreset   = "refresh_preset";
inline constexpr const char* resetSlots      = "reset_slots";

// Settings file keys that name the version service's endpoints (base addresses).
inline constexpr const char* versionServicePrimary  = "version_service_primary";
inline constexpr const char* versionServiceFallback = "version_service_fallback";
} // namespace VelnorIds
