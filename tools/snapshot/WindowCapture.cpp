#include "tools/snapshot/WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

namespace orbisk::snapshot
{
juce::Image captureScreenArea (juce::Rectangle<int> screenBounds)
{
    void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return {};

    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using DefaultRoot = Window (*) (Display*);
    using DisplaySize = int (*) (Display*, int);
    using DefaultScreenOf = int (*) (Display*);
    using GetImage = XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));
    auto defaultRoot = reinterpret_cast<DefaultRoot> (dlsym (library, "XDefaultRootWindow"));
    auto displayWidth = reinterpret_cast<DisplaySize> (dlsym (library, "XDisplayWidth"));
    auto displayHeight = reinterpret_cast<DisplaySize> (dlsym (library, "XDisplayHeight"));
    auto defaultScreen = reinterpret_cast<DefaultScreenOf> (dlsym (library, "XDefaultScreen"));
    auto getImage = reinterpret_cast<GetImage> (dlsym (library, "XGetImage"));

    juce::Image result;

    if (openDisplay != nullptr && closeDisplay != nullptr && defaultRoot != nullptr && displayWidth != nullptr
        && displayHeight != nullptr && defaultScreen != nullptr && getImage != nullptr)
    {
        if (auto* display = openDisplay (nullptr))
        {
            const auto screen = defaultScreen (display);
            const auto area = screenBounds.getIntersection ({ 0, 0, displayWidth (display, screen), displayHeight (display, screen) });

            if (! area.isEmpty())
            {
                if (auto* image = getImage (display, defaultRoot (display), area.getX(), area.getY(),
                                            static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()),
                                            AllPlanes, ZPixmap))
                {
                    result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
                    juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

                    // 24-bit true colour, as the test display runs.
                    for (int y = 0; y < area.getHeight(); ++y)
                        for (int x = 0; x < area.getWidth(); ++x)
                        {
                            const auto value = image->f.get_pixel (image, x, y);
                            pixels.setPixelColour (x, y, juce::Colour (static_cast<juce::uint8> ((value & image->red_mask) >> 16),
                                                                       static_cast<juce::uint8> ((value & image->green_mask) >> 8),
                                                                       static_cast<juce::uint8> (value & image->blue_mask)));
                        }

                    image->f.destroy_image (image);
                }
            }

            closeDisplay (display);
        }
    }

    dlclose (library);
    return result;
}
} // namespace orbisk::snapshot
