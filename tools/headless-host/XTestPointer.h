#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orbisk::host
{
// The pointer of the X server, moved and clicked through the XTEST extension as if a user
// held the mouse: the server delivers the events to whatever window lies under the pointer,
// the plug-in's own embedded window included, with the implicit grab of a real press.
// libX11 and libXtst are loaded at run time, as JUCE loads libX11, so nothing links against
// them. Its own connection, so the events never depend on either copy of JUCE.
class XTestPointer
{
public:
    XTestPointer();
    ~XTestPointer();

    // False with a reason when there is no display, no library or no XTEST extension.
    bool isReady() const noexcept               { return display != nullptr; }
    const juce::String& getError() const noexcept { return error; }

    // Screen pixels of the default screen. Each call reaches the server before it returns.
    bool moveTo (juce::Point<int> screenPosition);
    bool press (int button = 1);
    bool release (int button = 1);

    XTestPointer (const XTestPointer&) = delete;
    XTestPointer& operator= (const XTestPointer&) = delete;

private:
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using Sync = int (*) (void*, int);
    using QueryExtension = int (*) (void*, int*, int*, int*, int*);
    using FakeMotion = int (*) (void*, int, int, int, unsigned long);
    using FakeButton = int (*) (void*, unsigned int, int, unsigned long);

    bool sync (int result);

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Sync syncDisplay = nullptr;
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
    juce::String error;
};
} // namespace orbisk::host
