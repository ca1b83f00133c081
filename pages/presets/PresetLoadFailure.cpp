#include "pages/presets/PresetLoadFailure.h"

void showPresetLoadFailure (const Preset& preset, const juce::String& reason, juce::Component* associatedComponent)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle ("Preset not loaded")
                       .withMessage ("\"" + preset.getName() + "\" could not be loaded: " + reason)
                       .withButton ("OK")
                       .withAssociatedComponent (associatedComponent);
    juce::AlertWindow::showAsync (options, nullptr);
}
