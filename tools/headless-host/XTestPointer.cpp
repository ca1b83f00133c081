#include "tools/headless-host/XTestPointer.h"

#include <dlfcn.h>

#include <cstdlib>

namespace orbisk::host
{
XTestPointer::XTestPointer()
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        error = "no display (DISPLAY is not set)";
        return;
    }

    x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    xtst = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr || xtst == nullptr)
    {
        error = "libX11.so.6 or libXtst.so.6 cannot be loaded";
        return;
    }

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    syncDisplay = reinterpret_cast<Sync> (dlsym (x11, "XSync"));
    auto queryExtension = reinterpret_cast<QueryExtension> (dlsym (xtst, "XTestQueryExtension"));
    fakeMotion = reinterpret_cast<FakeMotion> (dlsym (xtst, "XTestFakeMotionEvent"));
    fakeButton = reinterpret_cast<FakeButton> (dlsym (xtst, "XTestFakeButtonEvent"));

    if (openDisplay == nullptr || closeDisplay == nullptr || syncDisplay == nullptr || queryExtension == nullptr
        || fakeMotion == nullptr || fakeButton == nullptr)
    {
        error = "the X libraries lack the XTEST functions";
        return;
    }

    auto* connection = openDisplay (nullptr);

    if (connection == nullptr)
    {
        error = "cannot connect to the display";
        return;
    }

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (queryExtension (connection, &eventBase, &errorBase, &major, &minor) == 0)
    {
        closeDisplay (connection);
        error = "the X server has no XTEST extension";
        return;
    }

    display = connection;
}

XTestPointer::~XTestPointer()
{
    if (display != nullptr)
        closeDisplay (display);

    // JUCE holds handles of its own on libX11: these only drop this class's references.
    if (xtst != nullptr)
        dlclose (xtst);
    if (x11 != nullptr)
        dlclose (x11);
}

bool XTestPointer::sync (int result)
{
    // XSync waits until the server has handled the request, so the event is queued for its
    // window by the time the caller services its message loop.
    syncDisplay (display, 0);
    return result != 0;
}

bool XTestPointer::moveTo (juce::Point<int> screenPosition)
{
    if (display == nullptr)
        return false;

    // Screen -1: the screen the pointer is on.
    return sync (fakeMotion (display, -1, screenPosition.x, screenPosition.y, 0));
}

bool XTestPointer::press (int button)
{
    return display != nullptr && sync (fakeButton (display, static_cast<unsigned int> (button), 1, 0));
}

bool XTestPointer::release (int button)
{
    return display != nullptr && sync (fakeButton (display, static_cast<unsigned int> (button), 0, 0));
}
} // namespace orbisk::host
