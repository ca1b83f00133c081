#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace orbisk::host
{
// Under an X server without a window manager (Xvfb in CI) the atoms that a window manager
// would create do not exist, and JUCE only looks them up: showing a window then fails
// with BadAtom. This creates them from a connection of its own that stays open for the
// life of the process, since the server forgets its atoms when its last client leaves.
// Must run before JUCE opens its display. libX11 is loaded at run time, as JUCE loads it,
// so nothing links against it; without a display or the library it does nothing.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (library == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using Flush = int (*) (void*);

        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
        auto flush = reinterpret_cast<Flush> (dlsym (library, "XFlush"));

        if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr)
            return;

        display = openDisplay (nullptr);

        if (display == nullptr)
            return;

        // Every atom that JUCE 7.0.5 looks up without creating.
        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                                  "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                                  "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                  "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "KWM_WIN_DECORATION", "_WIN_HINTS" })
            internAtom (display, name, 0);

        flush (display);
    }

    // The connection stays open until the process ends: closing it would let the server
    // drop the atoms while JUCE still uses them.
    ~WindowManagerAtoms() = default;

    bool isActive() const noexcept { return display != nullptr; }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* library = nullptr;
    void* display = nullptr;
};
} // namespace orbisk::host
