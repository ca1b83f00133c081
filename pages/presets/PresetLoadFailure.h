#pragma once

#include "presets/Preset.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The warning shown when a chosen preset cannot be loaded (its file removed or damaged since
// the last scan), attached to the component it was chosen from.
void showPresetLoadFailure (const Preset& preset, const juce::String& reason, juce::Component* associatedComponent);
