#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One tooltip window for all editors of the plug-in alive in the process. Each editor holds
// a share; the window goes with the last share. Message thread.
class SharedTooltipWindow
{
public:
    // The live window, or a new one (no parent component) when none is alive.
    static std::shared_ptr<juce::TooltipWindow> acquire();

    SharedTooltipWindow() = delete;
};
