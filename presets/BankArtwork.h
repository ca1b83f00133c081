#pragma once

#include <juce_graphics/juce_graphics.h>

// Reads a bank's picture from the user's preset folders, which anyone may fill. Only files
// below a size cap are read, and only PNG, JPEG or GIF data whose header states dimensions
// within the pixel cap is decoded, so a hostile file never makes the decoder allocate more
// than the cap allows.
struct BankArtwork
{
    static constexpr juce::int64 maxFileBytes = 8 * 1024 * 1024;
    static constexpr int maxSide = 8192;
    static constexpr juce::int64 maxPixels = 4096 * 4096;

    // "artwork.png" when it decodes, else "artwork.jpg", else a null image.
    static juce::Image findInFolder (const juce::File& bankFolder);

    // The decoded picture, or a null image when the file is missing, too large, of an
    // unknown format, larger than the pixel cap or damaged.
    static juce::Image load (const juce::File& file);

    // The dimensions stated by a PNG, GIF or JPEG header; false when data is none of those
    // or the header is cut short.
    static bool readDimensions (const void* data, size_t size, int& width, int& height);

    static bool isWithinPixelCap (int width, int height);
};
