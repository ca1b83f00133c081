#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbisk::snapshot
{
// What the X server shows of a component that is on screen: the screen area under its
// bounds (clipped to the screen), read back from the root window, so that whatever drew
// it (the software renderer or an OpenGL context) is captured as the user sees it.
// Returns an invalid image without a display. libX11 is loaded at run time.
juce::Image captureScreenArea (juce::Rectangle<int> screenBounds);
} // namespace orbisk::snapshot
